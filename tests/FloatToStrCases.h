/*
 * Pairs doubles with the exact text expected for them, clustered around the points where rounding
 * or the choice of notation changes the result.
 */
#pragma once

#include <limits>

// How the layer writes a number, as the farewell shows the count: one table for every
// implementation's tests.
struct FloatToStrCase
{
    const char *Name;
    double Value;
    const char *Text;
};

// Notation follows the value rounded to fifteen significant digits: 999999999999999.9 rounds up to
// 1E15 and so takes the exponent, while 999999999999999.0 stays plain. At the small end 0.00001 is
// still fixed and 0.0000099 becomes 9.9E-6.
inline constexpr FloatToStrCase FloatToStrCases[] = {
    {"zero", 0.0, "0"},
    {"one", 1.0, "1"},
    {"seventy", 70.0, "70"},
    {"negative", -42.0, "-42"},
    {"round thousand", 1000.0, "1000"},
    {"fifteen digits", 123456789012345.0, "123456789012345"},
    {"largest before exponent", 999999999999999.0, "999999999999999"},
    {"ten to the fifteenth", 1e15, "1E15"},
    {"sixteen digits rounded", 1234567890123456.0, "1.23456789012346E15"},
    {"two to the fifty-third", 9007199254740992.0, "9.00719925474099E15"},
    {"rounds up into exponent", 999999999999999.9, "1E15"},
    {"fraction", 1.5, "1.5"},
    {"fifteen significant", 0.1 + 0.2, "0.3"},
    {"smallest fixed", 0.00001, "0.00001"},
    {"below fixed", 0.0000099, "9.9E-6"},
    {"negative exponent form", -2.5e20, "-2.5E20"},
    {"not a number", std::numeric_limits<double>::quiet_NaN(), "NAN"},
    {"infinity", std::numeric_limits<double>::infinity(), "INF"},
    {"minus infinity", -std::numeric_limits<double>::infinity(), "-INF"},
};
