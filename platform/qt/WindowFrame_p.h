#pragma once

#include "WindowFrame.h"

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

// Where the toolkit learns every change of a window's state from the platform.
inline void WatchFirstRestore(QWidget &window, std::function<void()> restored)
{
    auto watch = std::make_shared<QMetaObject::Connection>();
    auto maximized = std::make_shared<bool>(window.isMaximized());
    *watch =
        QObject::connect(window.windowHandle(), &QWindow::windowStateChanged, &window,
                         [watch, maximized, restored = std::move(restored)](Qt::WindowState state) {
                             if (*maximized && state == Qt::WindowNoState) {
                                 // Kept past the disconnection, which destroys this lambda.
                                 const std::function<void()> call = restored;
                                 QObject::disconnect(*watch);
                                 call();
                                 return;
                             }
                             *maximized = state == Qt::WindowMaximized;
                         });
}

} // namespace WindowFrame::Toolkit
