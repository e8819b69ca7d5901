#pragma once

#include "Text.h"

// The title every message box carries: the executable's file name cut at its first dot, every
// character after the first one lower-cased ("/games/GAME.EXE" gives "Game").
String ApplicationTitleFor(const String &executablePath);

// The running program's title. Where the program is no file (a browser), the name it was
// started under stands for it.
String ApplicationTitle();
