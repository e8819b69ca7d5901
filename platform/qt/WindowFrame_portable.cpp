#include "WindowFrame_p.h"

// Where the platform draws the frame itself, or has its compositor do it, it knows the frame a
// created window will have at once, and a manager is always there.
Qt::WindowFlags WindowFrame::BoxFlags()
{
    return Toolkit::BoxFlags();
}

void WindowFrame::Place(QWidget &window, const QRect &client, QMargins)
{
    Toolkit::Place(window, client);
}

bool WindowFrame::ManagerPresent()
{
    return true;
}

std::optional<QMargins> WindowFrame::ExpectedFrame(QWindow *window)
{
    return Toolkit::Frame(window);
}

void WindowFrame::FrameKnown(QWindow *window, QObject *, std::function<void(QMargins)> known)
{
    known(Toolkit::Frame(window));
}

void WindowFrame::ShowMaximized(QWidget &window, std::function<void(QMargins)> restored)
{
    Toolkit::WatchRestores(window, std::move(restored));
}
