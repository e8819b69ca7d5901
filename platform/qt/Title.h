#pragma once

#include <QString>

// The title every message box carries: the executable's file name cut at its first dot, every
// character after the first one lower-cased ("/games/GAME.EXE" gives "Game").
QString ApplicationTitleFor(const QString &executablePath);

// The running program's title. Where the program is no file, the name it was started under
// stands for it.
QString ApplicationTitle();
