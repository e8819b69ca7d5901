#include "WindowFrame.h"

#include <QWindow>

// Where the platform draws the frame itself, or has its compositor do it (Windows, Wayland), it
// knows the frame a created window will have at once, and a manager is always there.
Qt::WindowFlags WindowFrame::BoxFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

bool WindowFrame::ManagerPresent()
{
    return true;
}

std::optional<QMargins> WindowFrame::ExpectedFrame(QWindow *window)
{
    return window ? window->frameMargins() : QMargins();
}

void WindowFrame::FrameKnown(QWindow *window, QObject *, std::function<void(QMargins)> known)
{
    known(window ? window->frameMargins() : QMargins());
}
