#pragma once

namespace Screen {

// The density form definitions and the layer's own sizes are designed at.
inline constexpr int DesignedPixelsPerInch = 96;

// The density forms are scaled to: the primary screen's logical density unless set (tests pin
// it); 0 unsets.
int PixelsPerInch();
void SetPixelsPerInch(int pixelsPerInch);

} // namespace Screen
