#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QRect>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

// The X server as the window frame's rules on X11 need it, on the toolkit's own connection:
// atoms, property reads, where a window is and what frames it, requests to the manager, and a
// window's events as the toolkit's event reader passes them by. What a manager's word means is
// left to those rules. Every read waits for the server's reply.
namespace Xcb {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

// The toolkit's connection; none where the program does not run on X11.
xcb_connection_t *Connection();

xcb_window_t Root(xcb_connection_t *connection);

xcb_atom_t Atom(xcb_connection_t *connection, const char *name);

// The whole of a property of 32-bit values, where the window has the property at all: a
// manager's list of what it supports runs long.
std::optional<std::vector<uint32_t>> PropertyIfAny(xcb_connection_t *connection,
                                                   xcb_window_t window, xcb_atom_t property,
                                                   xcb_atom_t type);

std::vector<uint32_t> Property(xcb_connection_t *connection, xcb_window_t window,
                               xcb_atom_t property, xcb_atom_t type);

// A request about a window, sent to the manager as EWMH has it sent. Not flushed.
void AskManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type,
                const std::array<uint32_t, 5> &data = {});

// Whether the manager lists name among what it supports.
bool Supported(xcb_connection_t *connection, const char *name);

// The frame the manager has published on the window, if it has.
std::optional<QMargins> PublishedFrame(xcb_connection_t *connection, xcb_window_t window);

// The client area of a window in root coordinates.
std::optional<QRect> ClientBounds(xcb_connection_t *connection, xcb_window_t window);

// The frame a reparenting manager has put the window in, read from the window tree: the
// window's ancestor just below the root is the manager's frame, as ICCCM has it. For managers
// that do not publish the frame. No margins where the window is not reparented; nothing while
// the frame is not yet around the window.
std::optional<QMargins> FrameInTree(xcb_connection_t *connection, xcb_window_t window);

bool Mapped(xcb_connection_t *connection, xcb_window_t window);

// The window's width as the server has it now, without its border.
std::optional<uint32_t> Width(xcb_connection_t *connection, xcb_window_t window);

// Asks for the window to be that wide, sent at once.
void SetWidth(xcb_connection_t *connection, xcb_window_t window, uint32_t width);

// What happens to one window, as the toolkit's event reader passes the window's events by here.
class WindowEvents : public QObject, public QAbstractNativeEventFilter
{
public:
    WindowEvents(xcb_window_t window, QObject *context);
    ~WindowEvents() override;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override;

protected:
    // The window was mapped or moved (property: none), or one of its properties changed.
    virtual void Changed(xcb_atom_t property) = 0;

    const xcb_window_t m_window;
    bool m_mapped = false;
};

} // namespace Xcb
