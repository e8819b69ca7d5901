#pragma once

#include "Controls.h"

// For the implementations: runs a handler of the game's; an exception that escapes it goes to
// the application, which shows it once the event is over. The exception is handed over only once
// the handler's frames are gone: where the error box is shown at once (the page), it may suspend
// what is left of the call. Returns whether the handler ran through. Never throws.
bool Guarded(const TNotifyEvent &event) noexcept;
