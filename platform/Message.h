#pragma once

#include "Text.h"

// A modal box with the application title as caption, the text wrapped at half the screen's
// width, no icon and one OK button; OK, Enter, Escape and the close button all dismiss it.
// It sits in the centre of the screen and returns once dismissed.
void ShowMessage(const String &text);

// The same box with an error icon: how the application reports an exception that escaped a
// handler.
void ShowErrorMessage(const String &text);
