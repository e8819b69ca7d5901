#pragma once

#include "WindowFrame.h"

#include <QWidget>
#include <QWindow>

// The toolkit's own answers, for the seam's files: where the platform draws a window's frame
// itself, or has its compositor draw it, the toolkit knows the frame as soon as the window exists.
namespace WindowFrame::Toolkit {

inline QMargins Frame(QWindow *window)
{
    return window ? window->frameMargins() : QMargins();
}

inline Qt::WindowFlags BoxFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

// Where the window system puts a window's client area where it is asked to.
inline void Place(QWidget &window, const QRect &client)
{
    window.setGeometry(client);
    window.windowHandle()->setGeometry(client);
}

} // namespace WindowFrame::Toolkit
