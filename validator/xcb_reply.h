#pragma once
// The X server's connection that Qt's xcb platform holds, the replies that
// its requests give, freed with the C library, and the window tree.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QRect>
#include <cstdlib>
#include <memory>
#include <vector>

template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&free)>;

// None on another platform.
inline xcb_connection_t* QtXcbConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Where a window lies, its border included.
inline QRect XcbOutline(int x, int y, int width, int height, int border) {
  return QRect(x, y, width + 2 * border, height + 2 * border);
}

inline xcb_window_t XcbRoot(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The window's ancestor among the root window's children: its frame,
// where a window manager gives one.
inline xcb_window_t XcbTopLevel(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_window_t root = XcbRoot(connection);
  for (;;) {
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &free);
    if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE) return window;
    window = tree->parent;
  }
}

// The root window's children from the bottom of the stack to its top, as
// the server held them when it answered the request.
inline std::vector<xcb_window_t> XcbStacked(xcb_connection_t* connection, xcb_query_tree_cookie_t asked) {
  const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, asked, nullptr), &free);
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

inline std::vector<xcb_window_t> XcbStacked(xcb_connection_t* connection) {
  return XcbStacked(connection, xcb_query_tree(connection, XcbRoot(connection)));
}
