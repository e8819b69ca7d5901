#include "ProcessEnd.h"

#include <QCoreApplication>

#include <emscripten.h>

// The loop's end returns nowhere: the page runs on, and is told the exit code.
void ProcessEnd::Quit(int exitCode)
{
    QCoreApplication::exit(exitCode);
    // clang-format off
    EM_ASM({
        if (Module.gameEnded)
            Module.gameEnded($0);
    }, exitCode);
    // clang-format on
}
