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

  // Windows that show nothing (input only, or of an empty shape), a window
  // with an alpha channel that shows what lies under it until it paints, a
  // plain window on top of the others or under them all, each placed by
  // the program itself; a window the window manager frames and places in
  // its stack.
  enum class Kind { InputOnly, EmptyShape, Overlay, Plain, Bottom, Managed };
  uint32_t Map(Kind kind, const QRect& at);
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
  uint32_t Create(Kind kind, const QRect& at);
  xcb_connection_t* connection_;
  uint32_t root_;
};
