#include "Scientific.h"

#include <charconv>

// The C++ library's conversion rounds correctly and knows no locale.
std::string Scientific(double magnitude, int digits)
{
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, digits);
    return std::string(text, result.ptr);
}
