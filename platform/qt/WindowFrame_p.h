#pragma once

#include "WindowFrame.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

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

// How long a manager is given to settle after a change to a window, before what it has made of
// the window is read.
constexpr int SettleMs = 1000;

// Where the toolkit learns every change of a window's state from the platform.
inline void WatchRestores(QWidget &window, std::function<void(QMargins)> restored)
{
    auto maximized = std::make_shared<bool>(window.isMaximized());
    QObject::connect(window.windowHandle(), &QWindow::windowStateChanged, &window,
                     [&window, maximized, restored = std::move(restored)](Qt::WindowState state) {
                         if (*maximized && state == Qt::WindowNoState) {
                             QTimer::singleShot(SettleMs, &window, [&window, restored] {
                                 restored(Frame(window.windowHandle()));
                             });
                         }
                         *maximized = state == Qt::WindowMaximized;
                     });
}

} // namespace WindowFrame::Toolkit
