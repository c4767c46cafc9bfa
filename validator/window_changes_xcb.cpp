#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <vector>

#include "validator/window_changes.h"

namespace {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&free)>;

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// This client hears of the root window's children, beside what the
// toolkit asked of the root window itself.
void HearTopLevelWindows(xcb_connection_t* connection) {
  const xcb_window_t root = Root(connection);
  const Owned<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr), &free);
  const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  if (attributes && attributes->your_event_mask == mask) return;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);
}

// The window's ancestor among the root window's children.
xcb_window_t TopLevel(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_window_t root = Root(connection);
  for (;;) {
    const Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr),
                                             &free);
    if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE) return window;
    window = tree->parent;
  }
}

QRect Outline(int x, int y, int width, int height, int border) {
  return QRect(x, y, width + 2 * border, height + 2 * border);
}

// Where a child of the root window lies, border included; empty when it
// is gone.
QRect Geometry(xcb_connection_t* connection, xcb_window_t window) {
  const Owned<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &free);
  return geometry ? Outline(geometry->x, geometry->y, geometry->width, geometry->height, geometry->border_width)
                  : QRect();
}

// Whether the window is shown; true also when that cannot be told (gone).
bool MayShow(xcb_connection_t* connection, xcb_window_t window) {
  const Owned<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &free);
  return !attributes || attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Whether a window at that place (empty: unknown) may show over the place.
bool MayCover(xcb_connection_t* connection, xcb_window_t window, const QRect& at, const QRect& place) {
  if (!at.isEmpty() && !at.intersects(place)) return false;
  return at.isEmpty() || MayShow(connection, window);
}

// Whether a window stacked above the frame is shown over the place.
bool CoveredAbove(xcb_connection_t* connection, xcb_window_t frame, const QRect& place) {
  const Owned<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, Root(connection)), nullptr), &free);
  if (!tree) return true;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const std::vector<xcb_window_t> stacked(children, children + xcb_query_tree_children_length(tree.get()));
  bool above = false;
  for (const xcb_window_t window : stacked) {
    if (above && MayCover(connection, window, Geometry(connection, window), place)) return true;
    above = above || window == frame;
  }
  return !above;
}

// What the event tells of the place: true when something may have come
// over it or the frame may have left it.
bool Changed(xcb_connection_t* connection, const xcb_generic_event_t& event, xcb_window_t frame,
             const QRect& place) {
  switch (event.response_type & ~0x80) {
    case XCB_MAP_NOTIFY: {
      const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
      return map.window != frame && MayCover(connection, map.window, Geometry(connection, map.window), place);
    }
    case XCB_UNMAP_NOTIFY:
      return reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window == frame;
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      const QRect at =
          Outline(configure.x, configure.y, configure.width, configure.height, configure.border_width);
      if (configure.window == frame) return !at.contains(place) || CoveredAbove(connection, frame, place);
      return MayCover(connection, configure.window, at, place);
    }
    case XCB_CIRCULATE_NOTIFY: {
      const auto& circulate = reinterpret_cast<const xcb_circulate_notify_event_t&>(event);
      if (circulate.window == frame) return CoveredAbove(connection, frame, place);
      return MayCover(connection, circulate.window, Geometry(connection, circulate.window), place);
    }
    case XCB_REPARENT_NOTIFY: {
      const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
      return reparent.parent == Root(connection) && reparent.window != frame &&
             MayCover(connection, reparent.window, Geometry(connection, reparent.window), place);
    }
    default:
      return false;
  }
}

}  // namespace

WindowChanges::WindowChanges(std::function<void()> covered) : covered_(std::move(covered)) {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowChanges::~WindowChanges() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The window system counts in device pixels from the screen's corner; a
// pixel more all round takes in the patch's edge at any scale.
void WindowChanges::Arm(const QWidget& window, const QRect& place) {
  xcb_connection_t* connection = Connection();
  const QWindow* native = window.windowHandle();
  if (!connection || !native) return;
  HearTopLevelWindows(connection);
  frame_ = TopLevel(connection, xcb_window_t(native->winId()));
  const qreal ratio = native->devicePixelRatio();
  place_ = QRectF(QPointF(place.topLeft()) * ratio, QSizeF(place.size()) * ratio).toAlignedRect().adjusted(-1, -1, 1, 1);
  armed_ = true;
}

void WindowChanges::Disarm() { armed_ = false; }

bool WindowChanges::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (!armed_ || type != "xcb_generic_event_t") return false;
  xcb_connection_t* connection = Connection();
  const auto& event = *static_cast<const xcb_generic_event_t*>(message);
  // Every one of these events names first the window whose children it tells of.
  const auto& told = reinterpret_cast<const xcb_map_notify_event_t&>(event);
  if (connection && told.event == Root(connection) && Changed(connection, event, frame_, place_)) Tell();
  return false;
}

void WindowChanges::Tell() {
  armed_ = false;
  covered_();
}
