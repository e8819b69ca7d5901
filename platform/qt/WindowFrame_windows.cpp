#include "WindowFrame_p.h"

#include <QWindow>

#include <windows.h>

// On Windows a window's outer bounds are its window rectangle, which takes in the resize borders
// that Windows 10 and 11 draw invisible; Qt's own frame margins leave those out. The frame is the
// window rectangle less the client area, known as soon as the native window exists.
// Windows' own message boxes have a fixed dialog frame, and no icon in the caption: Qt gives a
// window that frame for the fixed-size dialog hint, and the modal dialog frame, which leaves
// the icon out, where the system menu is not asked for. Windows keeps the menu all the same
// (Alt+Space, Alt+F4), with the close button alone.
Qt::WindowFlags WindowFrame::BoxFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
           Qt::MSWindowsFixedSizeDialogHint;
}

bool WindowFrame::BoxDrawsCaption()
{
    return false;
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
    if (!window)
        return QMargins();
    const auto handle = reinterpret_cast<HWND>(window->winId());
    RECT outer = {};
    RECT client = {};
    if (!GetWindowRect(handle, &outer) || !GetClientRect(handle, &client))
        return Toolkit::Frame(window);
    MapWindowPoints(handle, nullptr, reinterpret_cast<POINT *>(&client), 2);
    // In device pixels; Qt places windows in device-independent ones.
    const qreal ratio = window->devicePixelRatio();
    const auto scaled = [ratio](LONG pixels) { return qRound(static_cast<qreal>(pixels) / ratio); };
    return QMargins(scaled(client.left - outer.left), scaled(client.top - outer.top),
                    scaled(outer.right - client.right), scaled(outer.bottom - client.bottom));
}

void WindowFrame::FrameKnown(QWindow *window, QObject *, std::function<void(QMargins)> known)
{
    known(ExpectedFrame(window).value_or(QMargins()));
}

void WindowFrame::ShowMaximized(QWidget &window, std::function<void(QMargins)> restored)
{
    Toolkit::WatchRestores(window, std::move(restored));
}
