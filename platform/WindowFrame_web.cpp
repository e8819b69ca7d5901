#include "WindowFrame_p.h"

// In a browser the page is the screen, and the toolkit draws every window's caption bar in it,
// with minimize and maximize buttons whatever the flags ask for: a box draws its own.
bool WindowFrame::BoxDrawsCaption()
{
    return true;
}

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
