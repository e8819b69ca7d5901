#pragma once

namespace Screen {

// The density forms are scaled to: the primary screen's logical density unless set (tests pin
// it); 0 unsets.
int PixelsPerInch();
void SetPixelsPerInch(int pixelsPerInch);

} // namespace Screen
