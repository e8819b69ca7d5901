#pragma once

// The layer's text is UTF-8; Windows' is UTF-16. Converted where the two meet.

#include "Text.h"

#include <string>

std::wstring Wide(const String &text);
String Utf8(const std::wstring &text);
