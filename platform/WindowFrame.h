#pragma once

#include <QMargins>

class QWindow;

// What only the window system knows of a top-level window's frame, in one place. On X11 the
// window manager is asked through EWMH, and where no manager runs or answers there is no frame;
// any other platform reports the frame it draws itself.
namespace WindowFrame {

// Whether a window manager runs that frames, maximizes and activates windows. True wherever
// that cannot be asked: every other platform has its compositor do it.
bool ManagerPresent();

// The frame the manager will draw around window, asked before the window is mapped, so that its
// geometry can be set once, right, before the manager first sees it.
QMargins ExpectedFrame(QWindow *window);

} // namespace WindowFrame
