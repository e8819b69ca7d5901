#pragma once

#include <string>
#include <utility>

// Text as a game holds it: UTF-8, whatever the toolkit behind the layer keeps. A literal in the
// sources is UTF-8 already, so it converts without a call.
class String
{
public:
    String() = default;
    String(const char *utf8) : m_utf8(utf8) {}
    String(std::string utf8) : m_utf8(std::move(utf8)) {}

    const std::string &Utf8() const { return m_utf8; }
    bool IsEmpty() const { return m_utf8.empty(); }

    String &operator+=(const String &tail)
    {
        m_utf8 += tail.m_utf8;
        return *this;
    }
    friend String operator+(String head, const String &tail) { return head += tail; }
    friend bool operator==(const String &, const String &) = default;

private:
    std::string m_utf8;
};

// General format with 15 significant digits: plain digits up to 10^15, exponent form beyond.
// Always '.' as the decimal separator and no digit grouping, whatever the user's locale.
String FloatToStr(double value);
