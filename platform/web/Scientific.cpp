#include "Scientific.h"

#include <cstdio>

// The browser's C library rounds exactly and knows no locale but the C one. (Its C++ library
// has no std::to_chars for doubles.)
std::string Scientific(double magnitude, int digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*e", digits, magnitude);
    return text;
}
