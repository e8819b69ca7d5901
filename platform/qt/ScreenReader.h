#pragma once

#include <QString>

// What a screen reader is told of a message box. On desktops the accessibility layer tells it
// itself, from the box: nothing more to do. A browser's page has no such layer for what is drawn
// in it, and speaks the text from a region of its own. One file for each, chosen by the build.
namespace ScreenReader {

// A box saying text has opened, and has the keys.
void BoxShown(const QString &text);

// The box has closed.
void BoxClosed();

} // namespace ScreenReader
