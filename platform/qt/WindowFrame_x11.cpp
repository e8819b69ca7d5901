#include "WindowFrame_p.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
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

// The whole of a property of 32-bit values, where the window has the property at all: a
// manager's list of what it supports runs long.
std::optional<std::vector<uint32_t>> PropertyIfAny(xcb_connection_t *connection,
                                                   xcb_window_t window, xcb_atom_t property,
                                                   xcb_atom_t type)
{
    constexpr uint32_t AllOfIt = std::numeric_limits<uint32_t>::max() / 4;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, AllOfIt), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    if (reply->format != 32)
        return std::vector<uint32_t>();
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

std::vector<uint32_t> Property(xcb_connection_t *connection, xcb_window_t window,
                               xcb_atom_t property, xcb_atom_t type)
{
    return PropertyIfAny(connection, window, property, type).value_or(std::vector<uint32_t>());
}

// A request about a window, sent to the manager as EWMH has it sent.
void AskManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type,
                const std::array<uint32_t, 5> &data = {})
{
    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = type;
    std::copy(data.begin(), data.end(), request.data.data32);
    xcb_send_event(connection, 0, Root(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&request));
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

// The client area of a window in root coordinates.
std::optional<QRect> ClientBounds(xcb_connection_t *connection, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> inner(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, Root(connection), 0, 0),
        nullptr));
    if (!inner || !at)
        return std::nullopt;
    return QRect(at->dst_x, at->dst_y, inner->width, inner->height);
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
    const std::optional<QRect> client = ClientBounds(connection, window);
    if (!outer || !client)
        return std::nullopt;
    // A window's position is that of its border's outer corner; its size leaves the border out.
    const QRect frameBounds(outer->x, outer->y, outer->width + 2 * outer->border_width,
                            outer->height + 2 * outer->border_width);
    if (!frameBounds.contains(*client))
        return std::nullopt;
    return QMargins(client->left() - frameBounds.left(), client->top() - frameBounds.top(),
                    frameBounds.right() - client->right(), frameBounds.bottom() - client->bottom());
}

bool Mapped(xcb_connection_t *connection, xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The frame around a window as the manager has made it: as it publishes it, where it does, else
// as the window tree shows it once the window is mapped. Nothing while it is not yet known.
std::optional<QMargins> CurrentFrame(xcb_connection_t *connection, xcb_window_t window,
                                     bool published)
{
    if (published)
        return PublishedFrame(connection, window);
    return Mapped(connection, window) ? FrameInTree(connection, window) : std::nullopt;
}

// What the manager does to one window, as Qt's event reader passes the window's events by here,
// and a look at the window once the manager has had the time to settle after them: the window's
// events are read late while the machine is busy, so a look reads what holds then.
class WindowWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    WindowWatch(xcb_window_t window, QObject *context)
        : QObject(context), m_window(window),
          m_published(Supported(Connection(), "_NET_FRAME_EXTENTS")),
          m_extents(Atom(Connection(), "_NET_FRAME_EXTENTS"))
    {
        qApp->installNativeEventFilter(this);
    }
    ~WindowWatch() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & ~0x80) {
        case XCB_MAP_NOTIFY:
            if (static_cast<const xcb_map_notify_event_t *>(message)->window == m_window) {
                m_mapped = true;
                Changed(XCB_ATOM_NONE);
            }
            break;
        case XCB_CONFIGURE_NOTIFY:
            if (static_cast<const xcb_configure_notify_event_t *>(message)->window == m_window)
                Changed(XCB_ATOM_NONE);
            break;
        // A deleted property, too, which the toolkit does not take for a change.
        case XCB_PROPERTY_NOTIFY: {
            const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
            if (change->window == m_window)
                Changed(change->atom);
            break;
        }
        default:
            break;
        }
        return false;
    }

protected:
    // The window was mapped or moved (property: none), or one of its properties changed.
    virtual void Changed(xcb_atom_t property) = 0;
    virtual void Look() {}

    void LookSoon()
    {
        if (!m_lookPending) {
            m_lookPending = true;
            QTimer::singleShot(WindowFrame::Toolkit::SettleMs, this, [this] {
                m_lookPending = false;
                Look();
            });
        }
    }

    std::optional<QMargins> Frame() const
    {
        return CurrentFrame(Connection(), m_window, m_published);
    }

    const xcb_window_t m_window;
    // Whether the manager publishes frames; where it does not, the window tree shows them.
    const bool m_published;
    const xcb_atom_t m_extents;
    bool m_mapped = false;

private:
    bool m_lookPending = false;
};

// Where a manager puts a mapped window's frame elsewhere than it was asked to, at the size asked
// (fvwm3 takes the frame's place for the client's when a window is moved and resized at once),
// the window is moved by the difference, once, when the manager has settled. Not where the frame
// has changed meanwhile: whoever placed the window by the old one places it again.
class PlaceCheck : public WindowWatch
{
public:
    PlaceCheck(QWidget &window, const QRect &client, QMargins frame)
        : WindowWatch(static_cast<xcb_window_t>(window.winId()), &window), m_widget(window),
          m_client(client), m_frame(frame)
    {
        setObjectName(QStringLiteral("PlaceCheck"));
        LookSoon();
    }

protected:
    void Changed(xcb_atom_t property) override
    {
        if (property == XCB_ATOM_NONE)
            LookSoon();
    }

    void Look() override
    {
        const QRect landed = m_widget.geometry();
        if (Frame() == m_frame && landed.size() == m_client.size() &&
            landed.topLeft() != m_client.topLeft()) {
            const QPoint asked = m_client.topLeft() - QPoint(m_frame.left(), m_frame.top());
            m_widget.windowHandle()->setFramePosition(asked -
                                                      (landed.topLeft() - m_client.topLeft()));
        }
        deleteLater();
    }

private:
    QWidget &m_widget;
    const QRect m_client;
    const QMargins m_frame;
};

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

// Before a window is mapped, a manager that publishes its frame puts the client where it is
// asked to, with the gravity that says so. One that publishes none may place a frame, not its
// client, there once it is mapped, whatever the window's gravity says; and a mapped window's
// client may be put off by the frame's border. Asked for the frame's position with the gravity
// that says so, nearly every manager puts the frame there; where one does not, the window is
// moved by what it did.
void WindowFrame::Place(QWidget &window, const QRect &client, QMargins frame)
{
    Toolkit::Place(window, client);
    xcb_connection_t *connection = Connection();
    if (!connection || frame.isNull())
        return;
    // Shown is as good as mapped here: a window is placed before it is shown, or once the
    // manager has told its frame.
    if (window.isVisible() || !Supported(connection, "_NET_FRAME_EXTENTS"))
        window.windowHandle()->setFramePosition(client.topLeft() -
                                                QPoint(frame.left(), frame.top()));
    if (window.isVisible()) {
        // The latest placement is the one to check.
        const QString name = QStringLiteral("PlaceCheck");
        qDeleteAll(window.findChildren<QObject *>(name, Qt::FindDirectChildrenOnly));
        new PlaceCheck(window, client, frame);
    }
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
    AskManager(connection, id, Atom(connection, "_NET_REQUEST_FRAME_EXTENTS"));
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

// Tells the frame the manager has put a window in, as soon as it has, and again whenever it gives
// the window another one.
class FrameWatch : public WindowWatch
{
public:
    FrameWatch(xcb_window_t window, QObject *context, std::function<void(QMargins)> known)
        : WindowWatch(window, context), m_known(std::move(known))
    {
    }

    // After the filter is in place, so that a frame published in between is not missed.
    void CheckNow() { TellIfNew(); }

protected:
    void Changed(xcb_atom_t property) override
    {
        if (m_published ? property == m_extents : property == XCB_ATOM_NONE)
            TellIfNew();
    }

private:
    // Outside the event reader: what is told may move the window.
    void TellIfNew()
    {
        const std::optional<QMargins> frame = Frame();
        if (!frame || frame == m_told)
            return;
        m_told = frame;
        QMetaObject::invokeMethod(
            this, [this, frame] { m_known(*frame); }, Qt::QueuedConnection);
    }

    std::function<void(QMargins)> m_known;
    std::optional<QMargins> m_told;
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

namespace {

// The work area of the monitor that shows the window, in the window system's own pixels.
QRect NativeWorkArea(const QScreen &screen)
{
    const qreal ratio = screen.devicePixelRatio();
    const QPoint origin = screen.geometry().topLeft();
    const QRect area = screen.availableGeometry();
    return QRect(origin + (area.topLeft() - origin) * ratio, area.size() * ratio);
}

// Follows what the manager makes of a window shown maximized, for as long as the window lives:
// from its word on the window (_NET_WM_STATE) where it gives one, from where it puts the window's
// frame where it never does. A manager that leaves the window unmaximized, one way or both, before
// it has ever maximized it, is asked again; where it still does, the window fills the work area
// itself, as with no manager. A window that was maximized and is no longer has been restored.
class MaximizeWatch : public WindowWatch
{
public:
    MaximizeWatch(QWidget &window, std::function<void(QMargins)> restored)
        : WindowWatch(static_cast<xcb_window_t>(window.winId()), &window), m_widget(window),
          m_state(Atom(Connection(), "_NET_WM_STATE")),
          m_horizontal(Atom(Connection(), "_NET_WM_STATE_MAXIMIZED_HORZ")),
          m_vertical(Atom(Connection(), "_NET_WM_STATE_MAXIMIZED_VERT")),
          m_restored(std::move(restored))
    {
    }

protected:
    void Changed(xcb_atom_t property) override
    {
        if (!m_mapped ||
            (property != XCB_ATOM_NONE && property != m_state && property != m_extents))
            return;
        // Seen at once, not only once settled: a player may restore the window before then.
        if (Now().Maximized())
            m_everMaximized = true;
        LookSoon();
    }

    void Look() override
    {
        const State now = Now();
        if (now.Maximized()) {
            // By the manager or by the window itself; kept filling the work area in whatever
            // frame it is given.
            m_everMaximized = true;
            m_restoredIn.reset();
            if (now.Ways == 2)
                m_filledBySelf = false;
            else if (m_filledBySelf && now.Frame != m_filledIn)
                FillWorkArea(now.Frame);
            return;
        }
        if (now.Ways == 1 || !m_everMaximized) {
            if (m_refused == 0)
                AskAgain();
            else if (m_refused == 1)
                FillWorkArea(now.Frame);
            ++m_refused;
            return;
        }
        // Restored, by the player or as the manager does it: placed by the frame it has now, and
        // again by each new one.
        m_filledBySelf = false;
        const QMargins restoredIn = now.Frame.value_or(QMargins());
        if (m_restoredIn != restoredIn) {
            m_restoredIn = restoredIn;
            m_restored(restoredIn);
        }
    }

private:
    // What the manager says of the window, and has made of it.
    struct State
    {
        // The ways it says the window is maximized in, where it says anything of its state.
        std::optional<long> Ways;
        std::optional<QMargins> Frame;
        bool FillsWorkArea = false;
        bool FilledBySelf = false;

        // As the manager says, both ways; or as the window fills the work area where the manager
        // says nothing of it, or the window fills it itself.
        bool Maximized() const
        {
            return Ways == 2 || ((!Ways || (Ways == 0 && FilledBySelf)) && FillsWorkArea);
        }
    };

    State Now() const
    {
        State now;
        if (const std::optional<std::vector<uint32_t>> said =
                PropertyIfAny(Connection(), m_window, m_state, XCB_ATOM_ATOM)) {
            now.Ways = std::count(said->begin(), said->end(), m_horizontal) +
                       std::count(said->begin(), said->end(), m_vertical);
        }
        now.Frame = Frame();
        now.FillsWorkArea = FillsWorkArea(now.Frame);
        now.FilledBySelf = m_filledBySelf;
        return now;
    }

    bool FillsWorkArea(const std::optional<QMargins> &frame) const
    {
        const std::optional<QRect> client = ClientBounds(Connection(), m_window);
        const QScreen *screen = m_widget.screen();
        return client && frame && screen &&
               client->marginsAdded(*frame).contains(NativeWorkArea(*screen));
    }

    void AskAgain()
    {
        constexpr uint32_t Add = 1;
        constexpr uint32_t FromAnApplication = 1;
        AskManager(Connection(), m_window, m_state,
                   {Add, m_horizontal, m_vertical, FromAnApplication});
        xcb_flush(Connection());
        LookSoon();
    }

    void FillWorkArea(const std::optional<QMargins> &frame)
    {
        m_filledBySelf = true;
        m_filledIn = frame.value_or(QMargins());
        if (const QScreen *screen = m_widget.screen())
            WindowFrame::Place(m_widget, screen->availableGeometry() - m_filledIn, m_filledIn);
        LookSoon();
    }

    QWidget &m_widget;
    const xcb_atom_t m_state;
    const xcb_atom_t m_horizontal;
    const xcb_atom_t m_vertical;
    std::function<void(QMargins)> m_restored;
    bool m_everMaximized = false;
    // How often the manager was seen to leave the window unmaximized where it was to be maximized.
    int m_refused = 0;
    // Where the window fills the work area itself, the frame it did so in.
    bool m_filledBySelf = false;
    QMargins m_filledIn;
    // While the window is restored, the frame it was placed by.
    std::optional<QMargins> m_restoredIn;
};

} // namespace

void WindowFrame::ShowMaximized(QWidget &window, std::function<void(QMargins)> restored)
{
    if (!Connection()) {
        Toolkit::WatchRestores(window, std::move(restored));
        return;
    }
    // With no manager to maximize the window, it covers the work area itself.
    if (!ManagerPresent()) {
        if (const QScreen *shown = window.screen())
            window.setGeometry(shown->availableGeometry());
        return;
    }
    new MaximizeWatch(window, std::move(restored));
}
