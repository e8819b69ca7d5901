// The window frame on X11, by the rules window managers follow (EWMH, and ICCCM for those that
// publish nothing): placing a window's client where it is asked to be in its frame, learning that
// frame before the window is mapped or once it is, and seeing a window shown maximized through
// whatever its manager makes of it. What is read from and sent to the X server is in Xcb_x11.h.
#include "WindowFrame_p.h"
#include "Xcb_x11.h"

#include <QDeadlineTimer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The frame around a window as the manager has made it: as it publishes it, where it does, else
// as the window tree shows it once the window is mapped. Nothing while it is not yet known.
std::optional<QMargins> CurrentFrame(xcb_connection_t *connection, xcb_window_t window,
                                     bool published)
{
    if (published)
        return Xcb::PublishedFrame(connection, window);
    return Xcb::Mapped(connection, window) ? Xcb::FrameInTree(connection, window) : std::nullopt;
}

// What the manager does to one window, as its events pass by, and a look at the window once the
// manager has had the time to settle after them: the window's events are read late while the
// machine is busy, so a look reads what holds then.
class WindowWatch : public Xcb::WindowEvents
{
public:
    WindowWatch(xcb_window_t window, QObject *context)
        : WindowEvents(window, context),
          m_published(Xcb::Supported(Xcb::Connection(), "_NET_FRAME_EXTENTS")),
          m_extents(Xcb::Atom(Xcb::Connection(), "_NET_FRAME_EXTENTS"))
    {
    }

protected:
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
        return CurrentFrame(Xcb::Connection(), m_window, m_published);
    }

    // Whether the manager publishes frames; where it does not, the window tree shows them.
    const bool m_published;
    const xcb_atom_t m_extents;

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
    xcb_connection_t *connection = Xcb::Connection();
    if (!connection)
        return true;
    // EWMH: the root names a window of the manager's, which names itself, while the manager runs.
    const xcb_atom_t check = Xcb::Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<uint32_t> named =
        Xcb::Property(connection, Xcb::Root(connection), check, XCB_ATOM_WINDOW);
    return !named.empty() && Xcb::Property(connection, named[0], check, XCB_ATOM_WINDOW) == named;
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
    xcb_connection_t *connection = Xcb::Connection();
    if (!connection || frame.isNull())
        return;
    // Shown is as good as mapped here: a window is placed before it is shown, or once the
    // manager has told its frame.
    if (window.isVisible() || !Xcb::Supported(connection, "_NET_FRAME_EXTENTS"))
        window.windowHandle()->setFramePosition(client.topLeft() -
                                                QPoint(frame.left(), frame.top()));
    if (window.isVisible()) {
        // The latest placement is the one to check.
        const QString name = QStringLiteral("PlaceCheck");
        qDeleteAll(window.findChildren<QObject *>(name, Qt::FindDirectChildrenOnly));
        new PlaceCheck(window, client, frame);
    }
}

namespace {

// A manager that has not been round by then is taken not to answer: its frame is learnt once
// the window is mapped.
constexpr int AnswerTimeoutMs = 1000;
constexpr int PollIntervalMs = 2;

} // namespace

std::optional<QMargins> WindowFrame::ExpectedFrame(QWindow *window)
{
    if (!window)
        return QMargins();
    // Elsewhere the platform knows the frame it draws, or that its window will have, at once.
    xcb_connection_t *connection = Xcb::Connection();
    if (!connection)
        return Toolkit::Frame(window);
    if (!ManagerPresent())
        return QMargins();
    // Such a manager tells the frame only once the window is mapped: it is not waited for.
    if (!Xcb::Supported(connection, "_NET_REQUEST_FRAME_EXTENTS"))
        return std::nullopt;

    const auto id = static_cast<xcb_window_t>(window->winId());
    const std::optional<uint32_t> width = Xcb::Width(connection, id);
    if (!width)
        return std::nullopt;
    Xcb::AskManager(connection, id, Xcb::Atom(connection, "_NET_REQUEST_FRAME_EXTENTS"));
    // Some managers list the request and never answer it. A manager handles what it is sent in
    // order, and carries out a configure request of a window it does not manage yet: once it has
    // carried out one sent after the question, it has answered, or never will.
    Xcb::SetWidth(connection, id, *width + 1u);

    // The answer is a property on the window; Qt's own event reader takes the notifications, so
    // the window itself is read until the manager has been there.
    std::optional<QMargins> frame;
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    do {
        frame = Xcb::PublishedFrame(connection, id);
        const std::optional<uint32_t> now = Xcb::Width(connection, id);
        if (frame || !now || *now != *width)
            break;
        QThread::msleep(PollIntervalMs);
    } while (!deadline.hasExpired());
    if (!frame)
        frame = Xcb::PublishedFrame(connection, id);
    Xcb::SetWidth(connection, id, *width);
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
    if (!Xcb::Connection()) {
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
          m_state(Xcb::Atom(Xcb::Connection(), "_NET_WM_STATE")),
          m_horizontal(Xcb::Atom(Xcb::Connection(), "_NET_WM_STATE_MAXIMIZED_HORZ")),
          m_vertical(Xcb::Atom(Xcb::Connection(), "_NET_WM_STATE_MAXIMIZED_VERT")),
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
                Xcb::PropertyIfAny(Xcb::Connection(), m_window, m_state, XCB_ATOM_ATOM)) {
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
        const std::optional<QRect> client = Xcb::ClientBounds(Xcb::Connection(), m_window);
        const QScreen *screen = m_widget.screen();
        return client && frame && screen &&
               client->marginsAdded(*frame).contains(NativeWorkArea(*screen));
    }

    void AskAgain()
    {
        constexpr uint32_t Add = 1;
        constexpr uint32_t FromAnApplication = 1;
        Xcb::AskManager(Xcb::Connection(), m_window, m_state,
                        {Add, m_horizontal, m_vertical, FromAnApplication});
        xcb_flush(Xcb::Connection());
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
    if (!Xcb::Connection()) {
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
