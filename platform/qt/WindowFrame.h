#pragma once

#include <QMargins>
#include <Qt>

#include <functional>
#include <optional>

class QObject;
class QRect;
class QWidget;
class QWindow;

// What only the window system knows of a top-level window's frame, in one place. On X11 the
// window manager is asked through EWMH: some managers answer before the window is mapped, some
// only publish the frame once it is, and where no manager runs there is no frame. Every other
// platform knows the frame it draws itself, or has its compositor draw.
namespace WindowFrame {

// Whether a window manager runs that frames, maximizes and activates windows. True wherever
// that cannot be asked: every other platform has its compositor do it.
bool ManagerPresent();

// The frame the manager will draw around window, asked before the window is mapped, so that its
// geometry can be set once, right, before the manager first sees it. Empty when the manager does
// not tell before mapping; FrameKnown then tells it afterwards.
std::optional<QMargins> ExpectedFrame(QWindow *window);

// The flags of a message box: a caption with a close button alone, and a frame that does not
// resize, as the platform's own message boxes have.
Qt::WindowFlags BoxFlags();

// Whether a message box draws its caption bar itself: where the toolkit draws the frames, it
// would give the box minimize and maximize buttons, whatever its flags ask for.
bool BoxDrawsCaption();

// Puts the top-level window's client area at client, in the frame known to be around it, so that
// the frame lands where the client was put in it.
void Place(QWidget &window, const QRect &client, QMargins frame);

// Calls known with the frame around window as soon as the manager has published it, at once if
// it has already, and again whenever the manager gives the window another frame; never after
// context is gone.
void FrameKnown(QWindow *window, QObject *context, std::function<void(QMargins)> known);

// Sees to it that the created top-level window, about to be shown maximized, is: where no manager
// maximizes it, it fills the work area itself. Calls restored with the frame the window then has
// each time it is restored, once the manager has settled, and again whenever the manager gives
// the restored window another frame; never after the window is gone.
void ShowMaximized(QWidget &window, std::function<void(QMargins)> restored);

} // namespace WindowFrame
