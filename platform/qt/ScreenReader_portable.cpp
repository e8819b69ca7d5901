#include "ScreenReader.h"

// The box is an alert of the accessibility layer, which tells screen readers of it.
void ScreenReader::BoxShown(const QString &) {}

void ScreenReader::BoxClosed() {}
