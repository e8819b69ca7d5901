/*
 * Stops Qt's main event loop, which then returns exitCode.
 */
#include "ProcessEnd.h"

#include <QCoreApplication>

void ProcessEnd::Quit(int exitCode)
{
    // Returns to its caller first; without a running loop, nothing happens.
    QCoreApplication::exit(exitCode);
}
