#include "validator/server_drawing.h"

#include <xcb/damage.h>

#include <algorithm>
#include <cstdlib>

#include "validator/window_pixels.h"
#include "validator/xcb_reply.h"

namespace {

// Set in a report's level where more rectangles of the same drawing follow.
constexpr uint8_t kMoreRectangles = 0x80;
// The server's clock ticks five times within the largest gap, so that
// drawings close together lie between ticks well within it.
constexpr std::chrono::milliseconds kTickPeriod = kLargestGap / 5;

// Whether the request or event numbered first came before the other
// (numbers wrap around).
bool Before(uint32_t first, uint32_t other) { return int32_t(first - other) < 0; }

}  // namespace

// The root window's children are heard of, the watch's own messages come
// to a window of its own that shows nothing, and the server takes up the
// watch's requests first.
ServerDrawing::ServerDrawing(xcb_connection_t* connection)
    : connection_(connection), root_(XcbRoot(connection)), clock_(connection) {
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
  if (!damage || !damage->present) return;
  const XcbReply<xcb_damage_query_version_reply_t> version(
      xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr), &free);
  if (!version) return;
  damageEvent_ = damage->first_event;
  PutFirst(connection);
  const uint32_t heard = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root_, XCB_CW_EVENT_MASK, &heard);
  messages_ = xcb_generate_id(connection);
  const uint32_t unmanaged = 1;
  xcb_create_window(connection, 0, messages_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &unmanaged);
  offered_ = true;
}

ServerDrawing::~ServerDrawing() {
  Finish();
  if (messages_ != XCB_WINDOW_NONE) xcb_destroy_window(connection_, messages_);
  xcb_flush(connection_);
}

// The drawing is heard of before the tree is asked for, and the look comes
// after both: what the server did before the look is in the tree, or
// reported before it.  The server's clock ticks from then on.
bool ServerDrawing::Begin(xcb_window_t window, const QRect& part, Look look) {
  frame_ = XcbTopLevel(connection_, window);
  part_ = part;
  look_ = std::move(look);
  ++round_;
  damage_ = xcb_generate_id(connection_);
  xcb_damage_create(connection_, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  const xcb_query_tree_cookie_t tree = xcb_query_tree(connection_, root_);
  treeAsked_ = tree.sequence;
  Learn(tree);
  clock_.Start(kTickPeriod);
  ticked_.reset();
  tickAfter_.reset();
  unknownFrom_.reset();
  untimedFrom_.reset();
  drawings_ = 0;
  reportMeets_ = false;
  coverCame_ = false;
  ended_ = false;
  closed_ = false;
  found_ = WatchFinding::Shown;
  told_ = false;
  looked_ = LookGaps::Clock::now();
  const auto [asked, shown] = look_();
  firstLook_ = asked;
  if (!shown) Finish();
  return shown;
}

// Where each child lies and whether it is mapped, asked of all at once.
void ServerDrawing::Learn(xcb_query_tree_cookie_t tree) {
  stacked_ = XcbStacked(connection_, tree);
  children_.clear();
  std::vector<xcb_get_geometry_cookie_t> geometries;
  std::vector<xcb_get_window_attributes_cookie_t> attributes;
  for (const xcb_window_t child : stacked_) {
    geometries.push_back(xcb_get_geometry(connection_, child));
    attributes.push_back(xcb_get_window_attributes(connection_, child));
  }
  for (size_t i = 0; i < stacked_.size(); ++i) {
    Child& child = children_[stacked_[i]];
    const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection_, geometries[i], nullptr),
                                                      &free);
    const XcbReply<xcb_get_window_attributes_reply_t> attribute(
        xcb_get_window_attributes_reply(connection_, attributes[i], nullptr), &free);
    if (geometry)
      child.at = XcbOutline(geometry->x, geometry->y, geometry->width, geometry->height, geometry->border_width);
    if (attribute) child.viewable = attribute->map_state == XCB_MAP_STATE_VIEWABLE;
  }
}

// A connection that broke leaves the watch unsure of what it missed.
// Drawings that the last look answered may await the server's tick that
// times them after the end.
void ServerDrawing::Follow() {
  while (!closed_) {
    xcb_generic_event_t* event = Next();
    if (!event) {
      if (found_ == WatchFinding::Shown) found_ = WatchFinding::Unsure;
      told_ = true;
      return;
    }
    Take(*event);
    free(event);
    if (drawings_ > 0) Answer();
    if (found_ == WatchFinding::DrawnOver || found_ == WatchFinding::Covered) return;
  }
  if (ended_) AwaitTick();
  told_ = ended_;
}

void ServerDrawing::AwaitTick() {
  while (untimedFrom_) {
    xcb_generic_event_t* event = Next();
    if (!event) {
      Doubt();
      return;
    }
    if (const std::optional<int64_t> time = clock_.Time(*event)) Tick(*time);
    free(event);
  }
}

void ServerDrawing::End() { Send(Message::End); }

void ServerDrawing::Stop() { Send(Message::Stop); }

// The server sends the message to the window's own client, in order with
// its reports.
void ServerDrawing::Send(Message message) {
  xcb_client_message_event_t event = {};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = messages_;
  event.type = XCB_ATOM_INTEGER;
  event.data.data32[0] = uint32_t(message);
  event.data.data32[1] = round_;
  xcb_send_event(connection_, 0, messages_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  xcb_flush(connection_);
}

void ServerDrawing::Finish() {
  for (xcb_generic_event_t* event : later_) free(event);
  later_.clear();
  clock_.Stop();
  if (damage_ == 0) return;
  xcb_damage_destroy(connection_, damage_);
  xcb_flush(connection_);
  damage_ = 0;
}

xcb_generic_event_t* ServerDrawing::Next() {
  if (later_.empty()) return xcb_wait_for_event(connection_);
  xcb_generic_event_t* event = later_.front();
  later_.pop_front();
  return event;
}

// One report, tick, message or word of the root window's children (a
// message ends the watch).  A drawing is counted once its last rectangle
// is in; drawing before the first look, and reports of an earlier watch,
// count for nothing.  A drawing while a window that was gone before it
// could be asked about lay over the part may have been that window's.
void ServerDrawing::Take(const xcb_generic_event_t& event) {
  const uint8_t type = event.response_type & 0x7f;
  if (const std::optional<int64_t> time = clock_.Time(event)) {
    Tick(*time);
    return;
  }
  if (type == XCB_CLIENT_MESSAGE) {
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    if (message.window != messages_ || message.data.data32[1] != round_) return;
    ended_ = ended_ || Message(message.data.data32[0]) == Message::End;
    closed_ = true;
    return;
  }
  if (damageEvent_ != 0 && type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
    const auto& report = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
    if (report.damage != damage_ || Before(event.full_sequence, firstLook_)) return;
    const QRect drawn(report.geometry.x + report.area.x, report.geometry.y + report.area.y, report.area.width,
                      report.area.height);
    reportMeets_ = reportMeets_ || drawn.intersects(part_);
    if (report.level & kMoreRectangles) return;
    if (reportMeets_) Drawn();
    reportMeets_ = false;
    return;
  }
  if (!Before(event.full_sequence, treeAsked_)) Place(event);
}

// Keeps the stack of the root window's children as the server tells its
// changes, and whether a window came over the part above the frame.
void ServerDrawing::Place(const xcb_generic_event_t& event) {
  xcb_window_t window = XCB_WINDOW_NONE;
  const auto restack = [&](xcb_window_t moved, bool top) {
    stacked_.erase(std::remove(stacked_.begin(), stacked_.end(), moved), stacked_.end());
    stacked_.insert(top ? stacked_.end() : stacked_.begin(), moved);
  };
  switch (event.response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
      const auto& create = reinterpret_cast<const xcb_create_notify_event_t&>(event);
      window = create.window;
      if (window == messages_) return;
      restack(window, true);
      children_[window] = Child{XcbOutline(create.x, create.y, create.width, create.height, create.border_width)};
      break;
    }
    case XCB_DESTROY_NOTIFY:
      window = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
      stacked_.erase(std::remove(stacked_.begin(), stacked_.end(), window), stacked_.end());
      children_.erase(window);
      return;
    case XCB_REPARENT_NOTIFY: {
      const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
      window = reparent.window;
      if (reparent.parent != root_) {
        stacked_.erase(std::remove(stacked_.begin(), stacked_.end(), window), stacked_.end());
        return;
      }
      restack(window, true);
      children_[window].at.moveTo(reparent.x, reparent.y);
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      window = configure.window;
      children_[window].at =
          XcbOutline(configure.x, configure.y, configure.width, configure.height, configure.border_width);
      stacked_.erase(std::remove(stacked_.begin(), stacked_.end(), window), stacked_.end());
      const auto below = std::find(stacked_.begin(), stacked_.end(), configure.above_sibling);
      stacked_.insert(configure.above_sibling == XCB_WINDOW_NONE ? stacked_.begin()
                      : below == stacked_.end()                  ? stacked_.end()
                                                                 : below + 1,
                      window);
      break;
    }
    case XCB_CIRCULATE_NOTIFY: {
      const auto& circulate = reinterpret_cast<const xcb_circulate_notify_event_t&>(event);
      window = circulate.window;
      restack(window, circulate.place == XCB_PLACE_ON_TOP);
      break;
    }
    case XCB_MAP_NOTIFY:
      window = reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
      children_[window].viewable = true;
      break;
    case XCB_UNMAP_NOTIFY:
      window = reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window;
      children_[window].viewable = false;
      return;
    default:
      return;
  }
  if (window != frame_ && !Before(event.full_sequence, firstLook_)) Judge(window);
}

void ServerDrawing::Drawn() {
  if (drawings_++ == 0) unknownFrom_ = ticked_;
  tickAfter_.reset();
  coverCame_ = coverCame_ || std::any_of(children_.begin(), children_.end(), [](const auto& child) {
                 return child.second.viewable && child.second.unknownOver;
               });
}

// A window that lies over the part above the frame once the server has
// told its change came there: the server is asked what it shows there.
void ServerDrawing::Judge(xcb_window_t window) {
  Child& child = children_[window];
  child.unknownOver = false;
  if (!OverPartAbove(window)) return;
  const WindowShows shows = WhatWindowShowsOver(connection_, window, part_);
  coverCame_ = coverCame_ || shows == WindowShows::Pixels;
  child.unknownOver = shows == WindowShows::Gone;
}

// A look answers the drawing reported so far.  The reports the server sent
// before it took up the look are in the queue by the time its reply is:
// they count before the look is judged, the rest are followed later.
// Where a window that shows there came over the part, drawing there whose
// result is not known was the window's; else it lay there no longer than
// from the start of the last look to this one's pixels, or than the
// server's clock tells.
void ServerDrawing::Answer() {
  const LookGaps::Clock::time_point start = LookGaps::Clock::now();
  const auto [asked, shown] = look_();
  const bool vouched = LookGaps::Clock::now() - looked_ <= kLargestGap;
  looked_ = start;
  while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) later_.push_back(event);
  while (!later_.empty() && Before(later_.front()->full_sequence, asked)) {
    xcb_generic_event_t* event = later_.front();
    later_.pop_front();
    Take(*event);
    free(event);
  }
  if (!shown || (drawings_ > 1 && coverCame_))
    found_ = coverCame_ || CoveredNow() ? WatchFinding::Covered : WatchFinding::DrawnOver;
  else if (drawings_ > 1 && !vouched)
    Time();
  drawings_ = 0;
}

// From the server's tick before the first of the drawings to its first
// tick after the last, once that has come.
void ServerDrawing::Time() {
  if (!unknownFrom_)
    Doubt();
  else if (!tickAfter_)
    untimedFrom_ = std::min(untimedFrom_.value_or(*unknownFrom_), *unknownFrom_);
  else if (*tickAfter_ - *unknownFrom_ >= kLargestGap.count())
    Doubt();
}

// The server's times are whole milliseconds: less than the largest gap
// apart, the drawings between lay there no longer than it.
void ServerDrawing::Tick(int64_t time) {
  ticked_ = time;
  if (!tickAfter_) tickAfter_ = time;
  if (!untimedFrom_) return;
  if (time - *untimedFrom_ >= kLargestGap.count()) Doubt();
  untimedFrom_.reset();
}

void ServerDrawing::Doubt() {
  if (found_ == WatchFinding::Shown) found_ = WatchFinding::Unsure;
}

// Viewable, over the part and above the frame (a frame no longer among
// the root window's children lies under them all).
bool ServerDrawing::OverPartAbove(xcb_window_t window) const {
  const auto child = children_.find(window);
  if (child == children_.end() || !child->second.viewable || !child->second.at.intersects(part_)) return false;
  const auto own = std::find(stacked_.begin(), stacked_.end(), frame_);
  return own == stacked_.end() || std::find(own, stacked_.end(), window) != stacked_.end();
}

// A window gone before the server could tell what it shows may have been
// what the look found.
bool ServerDrawing::CoveredNow() {
  return std::any_of(stacked_.begin(), stacked_.end(), [this](xcb_window_t window) {
    return window != frame_ && OverPartAbove(window) &&
           WhatWindowShowsOver(connection_, window, part_) != WindowShows::Nothing;
  });
}
