#pragma once
// The X server's own account of what is drawn on the screen: its DAMAGE
// extension reports every drawing that reaches the root window's pixels
// (any window's painting, a drawing on the root window through the windows
// on it, a compositing manager's), with its rectangle, queued for the
// client however long the client sleeps.  Each report, and each reply,
// carries the number of the client's last request that the server had
// taken up when it was made, so that the reports fall in order with the
// client's own looks at the screen.
//
// A part of the screen is watched from the moment a look found it showing
// a colour until a round trip after the watch's end: a report of drawing
// there is answered by a look at once, which the server takes up before
// the requests of other clients that came meanwhile (server_sync.h), so
// that it comes before their next drawing however busy they keep the
// server, as long as it has the watch's request when it turns to the next
// one (not between the drawings of one request, nor of one client's
// requests that it takes up at one go); a look that finds the colour tells
// that what was drawn there was the colour (the window's own painting, a
// compositing manager's again); one that finds anything else that the part
// was drawn over, by a window lying over it when one came there (or lies
// there), else by drawing on it.  A window counts over the part only where
// the server says that it shows pixels there (its class and its shape; see
// window_pixels.h); one gone before it could be asked counts where the
// server drew on the part while it lay there.  Where two reports of
// drawing came before the look that answers the first, what lay between
// them is not known, only how long it lay there at most: from the look
// before (which found the colour) until this look's pixels were read, by
// the watch's own clock; or, by the server's (server_sync.h), from its
// clock's last tick before the first of them to its first tick after the
// last, whatever kept the watch from looking meanwhile.  No longer than
// the largest gap (kLargestGap, as the looks' own judge has it), it was
// the colour to the instrument; else the watch is unsure, unless a window
// that shows there came over the part meanwhile.
#include <xcb/xcb.h>

#include <QRect>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "validator/screen_pixels.h"
#include "validator/server_sync.h"

class ServerDrawing {
 public:
  // A look at the part: the number of its request and whether the part
  // showed only the colour.
  using Look = std::function<std::pair<uint32_t, bool>()>;

  // Over a connection of the watch's own, which it keeps.
  explicit ServerDrawing(xcb_connection_t* connection);
  ~ServerDrawing();
  ServerDrawing(const ServerDrawing&) = delete;
  ServerDrawing& operator=(const ServerDrawing&) = delete;

  // Whether the server keeps such an account.
  bool Offered() const { return offered_; }
  // Begins to hear of the drawing on the screen and of the root window's
  // children, then looks: false, hearing nothing, when the look did not
  // find the colour.  The window's frame is the top-level window whose
  // part it is (in the root window's pixels).
  bool Begin(xcb_window_t window, const QRect& part, Look look);
  // Follows the server's reports until a round trip after End, a stop, a
  // look that did not find the colour, or the connection's end; on the
  // watch's own thread.
  void Follow();
  // From any thread: the watch ends with the server's reports up to a
  // round trip from now; Follow returns at once.
  void End();
  void Stop();
  WatchFinding Found() const { return found_; }
  // The reports up to the round trip after End are in: what was found is
  // all there is.
  bool Told() const { return told_; }
  // Hears no more drawing, once Follow has returned.
  void Finish();

 private:
  // What the watch knows of a child of the root window: where it lies,
  // whether it is mapped, and whether it came over the part and was gone
  // before the server could tell what it shows there.
  struct Child {
    QRect at;
    bool viewable = false;
    bool unknownOver = false;
  };
  enum class Message : uint32_t { End, Stop };

  void Send(Message message);
  void Learn(xcb_query_tree_cookie_t tree);
  xcb_generic_event_t* Next();
  void Take(const xcb_generic_event_t& event);
  void Place(const xcb_generic_event_t& event);
  void Drawn();
  void Judge(xcb_window_t window);
  bool OverPartAbove(xcb_window_t window) const;
  void Answer();
  void Time();
  void Tick(int64_t time);
  void Doubt();
  void AwaitTick();
  bool CoveredNow();

  xcb_connection_t* connection_;
  bool offered_ = false;
  uint8_t damageEvent_ = 0;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_window_t messages_ = XCB_WINDOW_NONE;  // the watch's own messages come to it
  uint32_t damage_ = 0;
  std::atomic<uint32_t> round_{0};  // which watch a message is for
  xcb_window_t frame_ = XCB_WINDOW_NONE;
  QRect part_;
  Look look_;
  // The stack of the root window's children, bottom first, as the
  // server's word of them has it from the tree asked for on.
  std::vector<xcb_window_t> stacked_;
  std::unordered_map<xcb_window_t, Child> children_;
  uint32_t treeAsked_ = 0;   // the request that asked for the tree
  uint32_t firstLook_ = 0;   // the request of the look that began the watch
  LookGaps::Clock::time_point looked_;  // the last look (each found the colour) began then
  ServerClock clock_;
  std::optional<int64_t> ticked_;     // the server's time at its clock's last tick
  std::optional<int64_t> tickAfter_;  // at its first tick after the last drawing
  std::optional<int64_t> unknownFrom_;  // at its last tick before the first drawing not yet answered
  std::optional<int64_t> untimedFrom_;  // drawings the look found the colour after, awaiting the tick after them
  int drawings_ = 0;         // reports of drawing over the part not yet answered by a look
  bool reportMeets_ = false; // a rectangle of the report coming met the part
  bool coverCame_ = false;   // a window came over the part during the watch
  bool ended_ = false;       // the round trip after End is in
  bool closed_ = false;      // a message ended the watch
  std::deque<xcb_generic_event_t*> later_;  // taken from the queue while looking, not yet followed
  std::atomic<WatchFinding> found_{WatchFinding::Shown};
  std::atomic<bool> told_{false};
};
