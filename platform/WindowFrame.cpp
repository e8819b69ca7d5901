#include "WindowFrame.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if PROJECT1_HAVE_XCB && QT_CONFIG(xcb)
#include <xcb/xcb.h>

namespace {

// A manager that has not answered by then never will: the window is shown unframed.
constexpr int AnswerTimeoutMs = 1000;
constexpr int PollIntervalMs = 2;

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t *Connection()
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<uint32_t> Property(xcb_connection_t *connection, xcb_window_t window,
                               xcb_atom_t property, xcb_atom_t type)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

bool Supported(xcb_connection_t *connection, const char *name)
{
    const xcb_atom_t wanted = Atom(connection, name);
    for (uint32_t atom : Property(connection, Root(connection), Atom(connection, "_NET_SUPPORTED"),
                                  XCB_ATOM_ATOM)) {
        if (atom == wanted)
            return true;
    }
    return false;
}

} // namespace

bool WindowFrame::ManagerPresent()
{
    xcb_connection_t *connection = Connection();
    if (!connection)
        return true;
    // EWMH: the root names a window of the manager's, which names itself, while the manager runs.
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<uint32_t> named =
        Property(connection, Root(connection), check, XCB_ATOM_WINDOW);
    return !named.empty() && Property(connection, named[0], check, XCB_ATOM_WINDOW) == named;
}

QMargins WindowFrame::ExpectedFrame(QWindow *window)
{
    if (!window)
        return {};
    // Elsewhere the platform knows the frame it draws, or that its window will have, at once.
    xcb_connection_t *connection = Connection();
    if (!connection)
        return window->frameMargins();
    if (!ManagerPresent() || !Supported(connection, "_NET_REQUEST_FRAME_EXTENTS"))
        return {};

    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, Root(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(connection);

    // The answer is a property on the window; Qt's own event reader takes the notification, so
    // the property itself is read until it appears.
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    do {
        const std::vector<uint32_t> frame = Property(connection, id, extents, XCB_ATOM_CARDINAL);
        if (frame.size() == 4) {
            return QMargins(static_cast<int>(frame[0]), static_cast<int>(frame[2]),
                            static_cast<int>(frame[1]), static_cast<int>(frame[3]));
        }
        QThread::msleep(PollIntervalMs);
    } while (!deadline.hasExpired());
    return {};
}

#else

// Built without X11: every platform left draws its own frame, or has its compositor do it.
bool WindowFrame::ManagerPresent()
{
    return true;
}

QMargins WindowFrame::ExpectedFrame(QWindow *window)
{
    return window ? window->frameMargins() : QMargins();
}

#endif
