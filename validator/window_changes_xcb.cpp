#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "validator/window_changes.h"
#include "validator/window_pixels.h"
#include "validator/xcb_reply.h"

namespace {

// What the window system tells of a child of the root window to a client
// that asked the root window for it (substructure notify): every one of
// these events names first the window whose children it tells of, then
// the child.
bool ChildWord(const xcb_generic_event_t& event, xcb_window_t root) {
  switch (event.response_type & ~0x80) {
    case XCB_CREATE_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY: {
      const auto& told = reinterpret_cast<const xcb_map_notify_event_t&>(event);
      return told.event == root && told.window != root;
    }
    default:
      return false;
  }
}

// The watches hear of the root window's children on the toolkit's own
// connection, through one filter of its events for all of them.  The
// toolkit is kept from the word it did not ask for itself: it would take
// each word of a top-level window as a change of the screens and read
// their layout again, which on a desktop whose windows come and go many
// times a second holds up its thread, and so the watch's looks.
class TopLevelWord : public QAbstractNativeEventFilter {
 public:
  // Made once and never destroyed: nothing takes it from an application
  // that is already gone.
  static TopLevelWord& Shared() {
    static auto* const word = new TopLevelWord;
    return *word;
  }
  void Join(WindowChanges* watch) {
    if (watches_.empty() && QCoreApplication::instance()) QCoreApplication::instance()->installNativeEventFilter(this);
    watches_.push_back(watch);
  }
  // The last watch gone, the root window is asked again for no more than
  // the toolkit asked of it.
  void Leave(WindowChanges* watch) {
    watches_.erase(std::remove(watches_.begin(), watches_.end(), watch), watches_.end());
    if (!watches_.empty()) return;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_connection_t* connection = QtXcbConnection();
    if (connection && toolkitMask_) {
      xcb_change_window_attributes(connection, XcbRoot(connection), XCB_CW_EVENT_MASK, &*toolkitMask_);
      xcb_flush(connection);
    }
    toolkitMask_.reset();
  }
  // The connection hears of the root window's children, beside what the
  // toolkit asked of the root window itself (kept from before).
  void Hear(xcb_connection_t* connection) {
    if (toolkitMask_) return;
    const xcb_window_t root = XcbRoot(connection);
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr), &free);
    if (!attributes) return;
    toolkitMask_ = attributes->your_event_mask;
    const uint32_t mask = *toolkitMask_ | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (mask == *toolkitMask_) return;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
  }
  // Every watch hears the word, also one that joins while it is told.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    xcb_connection_t* connection = QtXcbConnection();
    if (type != "xcb_generic_event_t" || !connection) return false;
    if (!ChildWord(*static_cast<const xcb_generic_event_t*>(message), XcbRoot(connection))) return false;
    for (size_t watch = 0; watch < watches_.size(); ++watch) watches_[watch]->Hear(message);
    return toolkitMask_ && !(*toolkitMask_ & XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
  }

 private:
  std::vector<WindowChanges*> watches_;
  std::optional<uint32_t> toolkitMask_;  // the toolkit's own, once a watch asked for more
};

// Where a child of the root window lies, border included; none when it is
// gone.
std::optional<QRect> Placed(xcb_connection_t* connection, xcb_window_t window) {
  const XcbReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &free);
  if (!geometry) return std::nullopt;
  return XcbOutline(geometry->x, geometry->y, geometry->width, geometry->height, geometry->border_width);
}

// Whether the window shows pixels over the place.  A window that is gone
// shows nothing.
bool ShowsOver(xcb_connection_t* connection, xcb_window_t window, const QRect& place) {
  return WhatWindowShowsOver(connection, window, place) == WindowShows::Pixels;
}

// Whether the window lies above the frame in the stack (a frame not among
// the root window's children lies under every one).
bool Above(xcb_connection_t* connection, xcb_window_t window, xcb_window_t frame) {
  const std::vector<xcb_window_t> stacked = XcbStacked(connection);
  const auto own = std::find(stacked.begin(), stacked.end(), frame);
  return own == stacked.end() || std::find(own, stacked.end(), window) != stacked.end();
}

// Whether a window stacked above the frame shows over the place.
bool CoveredAbove(xcb_connection_t* connection, xcb_window_t frame, const QRect& place) {
  const std::vector<xcb_window_t> stacked = XcbStacked(connection);
  const auto own = std::find(stacked.begin(), stacked.end(), frame);
  if (own == stacked.end()) return true;
  return std::any_of(own + 1, stacked.end(), [&](xcb_window_t window) { return ShowsOver(connection, window, place); });
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const XcbReply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr), &free);
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A 32-bit property's values (windows, atoms, numbers).
std::vector<uint32_t> Property(xcb_connection_t* connection, xcb_window_t window, const char* name) {
  const XcbReply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, Atom(connection, name), XCB_ATOM_ANY, 0, 64), nullptr),
      &free);
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

bool HasState(xcb_connection_t* connection, const std::vector<uint32_t>& states, const char* state) {
  return std::find(states.begin(), states.end(), Atom(connection, state)) != states.end();
}

// Keeps where the window system places the root window's children.
void Track(const xcb_generic_event_t& event, std::unordered_map<uint32_t, QRect>& placed) {
  switch (event.response_type & ~0x80) {
    case XCB_CREATE_NOTIFY: {
      const auto& create = reinterpret_cast<const xcb_create_notify_event_t&>(event);
      placed[create.window] = XcbOutline(create.x, create.y, create.width, create.height, create.border_width);
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      placed[configure.window] =
          XcbOutline(configure.x, configure.y, configure.width, configure.height, configure.border_width);
      break;
    }
    case XCB_DESTROY_NOTIFY:
      placed.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
      break;
    default:
      break;
  }
}

// Whether the window, which is not the frame, shows over the place above it.
bool CoversAbove(xcb_connection_t* connection, xcb_window_t window, const WatchedPlace& watched) {
  return ShowsOver(connection, window, watched.place) && Above(connection, window, watched.frame);
}

// A window mapped over the place: one still there covers it where it
// shows above the frame; one already gone, where it was placed.
bool MappedOver(xcb_connection_t* connection, xcb_window_t window, const WatchedPlace& watched) {
  if (Placed(connection, window)) return CoversAbove(connection, window, watched);
  const auto placed = watched.placed.find(window);
  return placed != watched.placed.end() && placed->second.intersects(watched.place);
}

// What the frame's new place tells: moved, shrunk off the place (rolled
// up to its title bar) or (where covers are told) lowered under a window
// over the place.
std::optional<WindowChange> FrameChanged(xcb_connection_t* connection, const QRect& at, const WatchedPlace& watched,
                                         bool covers) {
  if (at.topLeft() != watched.frameAt.topLeft()) return WindowChange::FrameMoved;
  if (!at.contains(watched.place)) return WindowChange::FrameRolledUp;
  if (covers && CoveredAbove(connection, watched.frame, watched.place)) return WindowChange::Covered;
  return std::nullopt;
}

// The window the event tells of.
xcb_window_t Subject(const xcb_generic_event_t& event) {
  return reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
}

std::optional<WindowChange> Changed(xcb_connection_t* connection, const xcb_generic_event_t& event,
                                    const WatchedPlace& watched, bool covers) {
  const auto covered = [](bool over) { return over ? std::optional(WindowChange::Covered) : std::nullopt; };
  if (!covers && Subject(event) != watched.frame) return std::nullopt;
  switch (event.response_type & ~0x80) {
    case XCB_MAP_NOTIFY: {
      const xcb_window_t window = reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
      return covered(window != watched.frame && MappedOver(connection, window, watched));
    }
    case XCB_UNMAP_NOTIFY:
      if (reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window != watched.frame) return std::nullopt;
      return WindowChange::FrameHidden;
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      const QRect at = XcbOutline(configure.x, configure.y, configure.width, configure.height, configure.border_width);
      if (configure.window == watched.frame) return FrameChanged(connection, at, watched, covers);
      return covered(CoversAbove(connection, configure.window, watched));
    }
    case XCB_CIRCULATE_NOTIFY: {
      const xcb_window_t window = reinterpret_cast<const xcb_circulate_notify_event_t&>(event).window;
      if (window == watched.frame) return covered(covers && CoveredAbove(connection, watched.frame, watched.place));
      return covered(CoversAbove(connection, window, watched));
    }
    case XCB_REPARENT_NOTIFY: {
      const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
      return covered(reparent.parent == XcbRoot(connection) && reparent.window != watched.frame &&
                     CoversAbove(connection, reparent.window, watched));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

WindowChanges::WindowChanges(std::function<void(WindowChange)> changed) : changed_(std::move(changed)) {
  TopLevelWord::Shared().Join(this);
}

WindowChanges::~WindowChanges() { TopLevelWord::Shared().Leave(this); }

// The window system counts in device pixels from the screen's corner; a
// pixel more all round takes in the patch's edge at any scale.
void WindowChanges::Arm(const QWidget& window, const QRect& place, bool covers) {
  xcb_connection_t* connection = QtXcbConnection();
  const QWindow* native = window.windowHandle();
  if (!connection || !native) return;
  TopLevelWord::Shared().Hear(connection);
  watched_.frame = XcbTopLevel(connection, xcb_window_t(native->winId()));
  watched_.frameAt = Placed(connection, watched_.frame).value_or(QRect());
  const qreal ratio = native->devicePixelRatio();
  watched_.place = QRectF(QPointF(place.topLeft()) * ratio, QSizeF(place.size()) * ratio).toAlignedRect().adjusted(-1, -1, 1, 1);
  armed_ = true;
  covers_ = covers;
}

void WindowChanges::Disarm() { armed_ = false; }

bool WindowChanges::CoveredNow() const {
  xcb_connection_t* connection = QtXcbConnection();
  return connection && watched_.frame && CoveredAbove(connection, watched_.frame, watched_.place);
}

FrameState WindowChanges::State(const QWidget& window) const {
  xcb_connection_t* connection = QtXcbConnection();
  const QWindow* native = window.windowHandle();
  if (!connection || !native) return {};
  const auto client = xcb_window_t(native->winId());
  const std::vector<uint32_t> states = Property(connection, client, "_NET_WM_STATE");
  const std::vector<uint32_t> icccm = Property(connection, client, "WM_STATE");
  constexpr uint32_t kIconic = 3, kAllDesktops = 0xFFFFFFFF;
  const std::vector<uint32_t> desktop = Property(connection, client, "_NET_WM_DESKTOP");
  const std::vector<uint32_t> shown = Property(connection, XcbRoot(connection), "_NET_CURRENT_DESKTOP");
  FrameState state;
  state.minimised = HasState(connection, states, "_NET_WM_STATE_HIDDEN") || (!icccm.empty() && icccm[0] == kIconic);
  state.otherDesktop =
      !desktop.empty() && !shown.empty() && desktop[0] != kAllDesktops && desktop[0] != shown[0];
  state.rolledUp = HasState(connection, states, "_NET_WM_STATE_SHADED");
  return state;
}

// Where the window system places the root window's children is kept from
// its word, so that a window gone before it is asked about is judged by
// the place it was mapped at.
void WindowChanges::Hear(const void* message) {
  xcb_connection_t* connection = QtXcbConnection();
  const auto& event = *static_cast<const xcb_generic_event_t*>(message);
  Track(event, watched_.placed);
  if (!armed_) return;
  if (const std::optional<WindowChange> change = Changed(connection, event, watched_, covers_)) Tell(*change);
}

void WindowChanges::Tell(WindowChange change) { changed_(change); }
