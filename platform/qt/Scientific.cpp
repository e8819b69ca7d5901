#include "Scientific.h"

#include <QByteArray>

// Qt's number formatting ignores the C locale, which Qt sets from the environment, and rounds
// correctly everywhere (some standard libraries have no std::to_chars for doubles).
std::string Scientific(double magnitude, int digits)
{
    return QByteArray::number(magnitude, 'e', digits).toStdString();
}
