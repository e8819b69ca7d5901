// The requests and replies behind Xcb_x11.h, each as the X protocol has it.
#include "Xcb_x11.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <limits>

xcb_connection_t *Xcb::Connection()
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Xcb::Root(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t Xcb::Atom(xcb_connection_t *connection, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<std::vector<uint32_t>> Xcb::PropertyIfAny(xcb_connection_t *connection,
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

std::vector<uint32_t> Xcb::Property(xcb_connection_t *connection, xcb_window_t window,
                                    xcb_atom_t property, xcb_atom_t type)
{
    return PropertyIfAny(connection, window, property, type).value_or(std::vector<uint32_t>());
}

void Xcb::AskManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type,
                     const std::array<uint32_t, 5> &data)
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

bool Xcb::Supported(xcb_connection_t *connection, const char *name)
{
    const xcb_atom_t wanted = Atom(connection, name);
    for (uint32_t atom : Property(connection, Root(connection), Atom(connection, "_NET_SUPPORTED"),
                                  XCB_ATOM_ATOM)) {
        if (atom == wanted)
            return true;
    }
    return false;
}

std::optional<QMargins> Xcb::PublishedFrame(xcb_connection_t *connection, xcb_window_t window)
{
    const std::vector<uint32_t> frame =
        Property(connection, window, Atom(connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (frame.size() != 4)
        return std::nullopt;
    return QMargins(static_cast<int>(frame[0]), static_cast<int>(frame[2]),
                    static_cast<int>(frame[1]), static_cast<int>(frame[3]));
}

std::optional<QRect> Xcb::ClientBounds(xcb_connection_t *connection, xcb_window_t window)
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

std::optional<QMargins> Xcb::FrameInTree(xcb_connection_t *connection, xcb_window_t window)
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

bool Xcb::Mapped(xcb_connection_t *connection, xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<uint32_t> Xcb::Width(xcb_connection_t *connection, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry)
        return std::nullopt;
    return geometry->width;
}

void Xcb::SetWidth(xcb_connection_t *connection, xcb_window_t window, uint32_t width)
{
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH, &width);
    xcb_flush(connection);
}

Xcb::WindowEvents::WindowEvents(xcb_window_t window, QObject *context)
    : QObject(context), m_window(window)
{
    qApp->installNativeEventFilter(this);
}

Xcb::WindowEvents::~WindowEvents()
{
    qApp->removeNativeEventFilter(this);
}

bool Xcb::WindowEvents::nativeEventFilter(const QByteArray &type, void *message, qintptr *)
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
