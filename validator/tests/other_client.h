#pragma once
// Another program on the test's screen: a connection of its own to the X
// server, with which it draws on the root window and makes windows as
// other programs do (in the screen's device pixels).  Each call returns
// once the server has done what it asked.
#include <QColor>
#include <QRect>
#include <cstdint>
#include <optional>

struct xcb_connection_t;

class OtherClient {
 public:
  OtherClient();
  ~OtherClient();
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  // Inverts the rectangle of the screen, drawn on the root window through
  // the windows on it as a rubber band is; a second call puts it back.
  void InvertRoot(const QRect& rect);
  // Copies what the screen shows in the rectangle onto the same place, the
  // same way, twice in a row (as a magnifier or a screen sharer may).
  void CopyOntoItself(const QRect& rect);

  // Windows that show nothing (input only, or of an empty shape), a window
  // with an alpha channel that shows what lies under it until it paints, a
  // plain window on top of the others or under them all, a window on top
  // shaped as a frame 4 pixels wide along its edges (a ring), each placed
  // by the program itself; a window the window manager frames and places
  // in its stack.
  enum class Kind { InputOnly, EmptyShape, Overlay, Plain, Bottom, Ring, Managed };
  uint32_t Map(Kind kind, const QRect& at);
  // Makes a window of the kind without mapping it; maps a window it made
  // (again).
  uint32_t Make(Kind kind, const QRect& at);
  void Map(uint32_t window);
  // A window of the kind mapped and destroyed at once.
  void Flash(Kind kind, const QRect& at);
  // Paints the window all over with the colour, or clears it (an
  // overlay's).
  void Paint(uint32_t window, const std::optional<QColor>& colour);
  // Moves and resizes the window.
  void Place(uint32_t window, const QRect& at);
  void Destroy(uint32_t window);
  // Unmaps a window of any program, as a program that hides it does.
  void Unmap(uint32_t window);

 private:
  void Sync();
  void Shape(Kind kind, uint32_t window, const QRect& at);
  xcb_connection_t* connection_;
  uint32_t root_;
};
