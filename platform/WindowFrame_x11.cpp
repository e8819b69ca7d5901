#include "WindowFrame_p.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

namespace {

// A manager that has not been round by then is taken not to answer: its frame is learnt once
// the window is mapped.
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

// The whole of a property of 32-bit values: a manager's list of what it supports runs long.
std::vector<uint32_t> Property(xcb_connection_t *connection, xcb_window_t window,
                               xcb_atom_t property, xcb_atom_t type)
{
    constexpr uint32_t AllOfIt = std::numeric_limits<uint32_t>::max() / 4;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, AllOfIt), nullptr));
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

// The frame the manager has published on the window, if it has.
std::optional<QMargins> PublishedFrame(xcb_connection_t *connection, xcb_window_t window)
{
    const std::vector<uint32_t> frame =
        Property(connection, window, Atom(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (frame.size() != 4)
        return std::nullopt;
    return QMargins(static_cast<int>(frame[0]), static_cast<int>(frame[2]),
                    static_cast<int>(frame[1]), static_cast<int>(frame[3]));
}

// The frame a reparenting manager has put the window in, read from the window tree: the
// window's ancestor just below the root is the manager's frame, as ICCCM has it. For managers
// that do not publish the frame. No margins where the window is not reparented; nothing while
// the frame is not yet around the window.
std::optional<QMargins> FrameInTree(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_window_t root = Root(connection);
    xcb_window_t frame = window;
    for (;;) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            break;
        frame = tree->parent;
    }
    if (frame == window)
        return QMargins();
    const Reply<xcb_get_geometry_reply_t> outer(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, frame), nullptr));
    const Reply<xcb_get_geometry_reply_t> inner(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    if (!outer || !inner || !at)
        return std::nullopt;
    // A window's position is that of its border's outer corner; its size leaves the border out.
    const QRect frameBounds(outer->x, outer->y, outer->width + 2 * outer->border_width,
                            outer->height + 2 * outer->border_width);
    const QRect client(at->dst_x, at->dst_y, inner->width, inner->height);
    if (!frameBounds.contains(client))
        return std::nullopt;
    return QMargins(client.left() - frameBounds.left(), client.top() - frameBounds.top(),
                    frameBounds.right() - client.right(), frameBounds.bottom() - client.bottom());
}

bool Mapped(xcb_connection_t *connection, xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

Qt::WindowFlags WindowFrame::BoxFlags()
{
    return Toolkit::BoxFlags();
}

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

// A manager that does not publish the frames it draws may place a frame, not its client, where
// the client is asked to be once it is mapped, whatever the window's gravity says. Asked for the
// frame's position with the gravity that says so, every manager puts the frame there.
void WindowFrame::Place(QWidget &window, const QRect &client, QMargins frame)
{
    Toolkit::Place(window, client);
    xcb_connection_t *connection = Connection();
    if (connection && !frame.isNull() && !Supported(connection, "_NET_FRAME_EXTENTS"))
        window.windowHandle()->setFramePosition(client.topLeft() -
                                                QPoint(frame.left(), frame.top()));
}

std::optional<QMargins> WindowFrame::ExpectedFrame(QWindow *window)
{
    if (!window)
        return QMargins();
    // Elsewhere the platform knows the frame it draws, or that its window will have, at once.
    xcb_connection_t *connection = Connection();
    if (!connection)
        return Toolkit::Frame(window);
    if (!ManagerPresent())
        return QMargins();
    // Such a manager tells the frame only once the window is mapped: it is not waited for.
    if (!Supported(connection, "_NET_REQUEST_FRAME_EXTENTS"))
        return std::nullopt;

    const auto id = static_cast<xcb_window_t>(window->winId());
    const Reply<xcb_get_geometry_reply_t> before(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!before)
        return std::nullopt;
    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, Root(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&request));
    // Some managers list the request and never answer it. A manager handles what it is sent in
    // order, and carries out a configure request of a window it does not manage yet: once it has
    // carried out one sent after the question, it has answered, or never will.
    const uint32_t nudged = before->width + 1u;
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_WIDTH, &nudged);
    xcb_flush(connection);

    // The answer is a property on the window; Qt's own event reader takes the notifications, so
    // the window itself is read until the manager has been there.
    std::optional<QMargins> frame;
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    do {
        frame = PublishedFrame(connection, id);
        const Reply<xcb_get_geometry_reply_t> now(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
        if (frame || !now || now->width != before->width)
            break;
        QThread::msleep(PollIntervalMs);
    } while (!deadline.hasExpired());
    if (!frame)
        frame = PublishedFrame(connection, id);
    const uint32_t width = before->width;
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_WIDTH, &width);
    xcb_flush(connection);
    return frame;
}

namespace {

// Waits for the manager to publish a window's frame, as a change of the window's property that
// Qt's event reader passes by here. A manager that publishes none has framed the window by the
// time it maps it, or moves it in its frame, and the frame is read from the window tree then.
class FrameWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    FrameWatch(xcb_window_t window, QObject *context, std::function<void(QMargins)> known)
        : QObject(context), m_window(window), m_extents(Atom(Connection(), "_NET_FRAME_EXTENTS")),
          m_published(Supported(Connection(), "_NET_FRAME_EXTENTS")), m_known(std::move(known))
    {
        qApp->installNativeEventFilter(this);
    }
    ~FrameWatch() override { qApp->removeNativeEventFilter(this); }

    // After the filter is in place, so that a frame published in between is not missed.
    void CheckNow()
    {
        if (m_published) {
            if (const std::optional<QMargins> frame = PublishedFrame(Connection(), m_window))
                Tell(*frame);
        } else if (Mapped(Connection(), m_window)) {
            TellFromTree();
        }
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || m_told)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & ~0x80;
        if (m_published && kind == XCB_PROPERTY_NOTIFY) {
            const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
            if (change->window == m_window && change->state == XCB_PROPERTY_NEW_VALUE &&
                change->atom == m_extents) {
                if (const std::optional<QMargins> frame = PublishedFrame(Connection(), m_window))
                    Tell(*frame);
            }
        } else if (!m_published && kind == XCB_MAP_NOTIFY) {
            if (static_cast<const xcb_map_notify_event_t *>(message)->window == m_window)
                TellFromTree();
        } else if (!m_published && kind == XCB_CONFIGURE_NOTIFY) {
            if (static_cast<const xcb_configure_notify_event_t *>(message)->window == m_window &&
                Mapped(Connection(), m_window))
                TellFromTree();
        }
        return false;
    }

private:
    // Outside the event reader: what is told may move the window.
    void Tell(QMargins frame)
    {
        m_told = true;
        QMetaObject::invokeMethod(
            this,
            [this, frame] {
                m_known(frame);
                deleteLater();
            },
            Qt::QueuedConnection);
    }

    void TellFromTree()
    {
        if (const std::optional<QMargins> frame = FrameInTree(Connection(), m_window))
            Tell(*frame);
    }

    xcb_window_t m_window = 0;
    xcb_atom_t m_extents = XCB_ATOM_NONE;
    bool m_published = false;
    std::function<void(QMargins)> m_known;
    bool m_told = false;
};

} // namespace

void WindowFrame::FrameKnown(QWindow *window, QObject *context, std::function<void(QMargins)> known)
{
    if (!window || !context)
        return;
    if (!Connection()) {
        known(Toolkit::Frame(window));
        return;
    }
    if (!ManagerPresent()) {
        known(QMargins());
        return;
    }
    auto *watch =
        new FrameWatch(static_cast<xcb_window_t>(window->winId()), context, std::move(known));
    watch->CheckNow();
}
