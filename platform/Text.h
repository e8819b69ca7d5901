#pragma once

#include <QString>

using String = QString;

// General format with 15 significant digits: plain digits up to 10^15, exponent form beyond.
// Always '.' as the decimal separator and no digit grouping, whatever the user's locale.
String FloatToStr(double value);
