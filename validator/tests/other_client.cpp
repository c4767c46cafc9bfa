/*
 * Sends X requests over one xcb connection that the constructor opens and the destructor closes.
 * xcb only queues such requests, so the public calls that draw, map, place, unmap or destroy end
 * in Sync, whose round trip sends them and waits until the server has handled them. Make only
 * queues its requests; Map and Flash build on it, add their own and then make the round trip.
 * Window ids are handed to the caller and not recorded here, so a window lasts until it is
 * destroyed or the connection closes.
 */
#include "validator/tests/other_client.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Takes the first TrueColor visual found at depth 32, or XCB_NONE where the screen offers none.
xcb_visualid_t ArgbVisual(const xcb_screen_t& screen) {
  for (auto depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem; xcb_depth_next(&depth))
    if (depth.data->depth == 32)
      for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual))
        if (visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return visual.data->visual_id;
  return XCB_NONE;
}

// The server reads the values in the order of the mask's bits, lowest first, so callers must list
// them that way. The graphics context lasts for this one fill.
void Fill(xcb_connection_t* connection, xcb_drawable_t drawable, const QRect& rect, uint32_t mask,
          const uint32_t* values) {
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  xcb_create_gc(connection, gc, drawable, mask, values);
  const xcb_rectangle_t area = {int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                                uint16_t(rect.height())};
  xcb_poly_fill_rectangle(connection, drawable, gc, 1, &area);
  xcb_free_gc(connection, gc);
}

}  // namespace

// The null name makes xcb take the display from DISPLAY; the root is that of the first screen.
OtherClient::OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

OtherClient::~OtherClient() { xcb_disconnect(connection_); }

// The server handles one connection's requests in order, so the reply to this cheap query shows
// that the earlier ones are done. xcb allocates the reply and leaves freeing it to the caller.
void OtherClient::Sync() { free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

void OtherClient::InvertRoot(const QRect& rect) {
  // XOR with 0x00ffffff flips the 24 colour bits: 0x963ca0 becomes 0x69c35f, and a second call
  // gives 0x963ca0 again. Without IncludeInferiors the windows on the root would clip the drawing.
  const uint32_t values[] = {XCB_GX_XOR, 0x00ffffff, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
  Fill(connection_, root_, rect, XCB_GC_FUNCTION | XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE, values);
  Sync();
}

void OtherClient::CopyOntoItself(const QRect& rect) {
  const xcb_gcontext_t gc = xcb_generate_id(connection_);
  const uint32_t through = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
  xcb_create_gc(connection_, gc, root_, XCB_GC_SUBWINDOW_MODE, &through);
  const auto x = int16_t(rect.x()), y = int16_t(rect.y());
  // Source and destination are the same place, so the pixels keep their values while the server
  // still carries out two drawing requests.
  for (int copy = 0; copy < 2; ++copy)
    xcb_copy_area(connection_, root_, root_, gc, x, y, x, y, uint16_t(rect.width()), uint16_t(rect.height()));
  xcb_free_gc(connection_, gc);
  Sync();
}

// The shapes in the window's own pixels: none, or the ring's four sides.
void OtherClient::Shape(Kind kind, uint32_t window, const QRect& at) {
  constexpr uint16_t kSide = 4;
  const auto width = uint16_t(at.width()), height = uint16_t(at.height());
  // For a window of 100 by 60 the bottom side starts at y 56 and the right side at x 96. The sides
  // overlap at the corners, which unsorted rectangles may do.
  const xcb_rectangle_t ring[] = {{0, 0, width, kSide},
                                  {0, int16_t(height - kSide), width, kSide},
                                  {0, 0, kSide, height},
                                  {int16_t(width - kSide), 0, kSide, height}};
  // Setting a list of no rectangles gives an empty bounding region, so nothing of the window
  // shows.
  xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0,
                       0, kind == Kind::Ring ? 4 : 0, ring);
}

uint32_t OtherClient::Make(Kind kind, const QRect& at) {
  const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  const xcb_window_t window = xcb_generate_id(connection_);
  const auto x = int16_t(at.x()), y = int16_t(at.y());
  const auto width = uint16_t(at.width()), height = uint16_t(at.height());
  // Override-redirect keeps the window manager from taking over the mapping and placing; Managed
  // alone leaves it off.
  const uint32_t ownPlace = kind == Kind::Managed ? 0 : 1;
  if (kind == Kind::InputOnly) {
    xcb_create_window(connection_, 0, window, root_, x, y, width, height, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &ownPlace);
  } else if (kind == Kind::Overlay) {
    const xcb_visualid_t visual = ArgbVisual(screen);
    const xcb_colormap_t colormap = xcb_generate_id(connection_);
    xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_NONE, colormap, root_, visual);
    // A depth other than the parent's needs its own border pixel and a colormap of the same
    // visual, or the server refuses the window with a BadMatch error.
    const uint32_t values[] = {0, 0, 1, colormap};
    xcb_create_window(connection_, 32, window, root_, x, y, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP, values);
  } else {
    const uint32_t values[] = {0x00963ca0, ownPlace};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, x, y, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
  }
  // Shaped before it is mapped, so the full rectangle never shows.
  if (kind == Kind::EmptyShape || kind == Kind::Ring) Shape(kind, window, at);
  if (kind == Kind::Bottom) {
    // With no sibling named, Below puts the window under all its siblings; a new window starts on
    // top.
    const uint32_t under = XCB_STACK_MODE_BELOW;
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &under);
  }
  return window;
}

uint32_t OtherClient::Map(Kind kind, const QRect& at) {
  const xcb_window_t window = Make(kind, at);
  Map(window);
  return window;
}

void OtherClient::Map(uint32_t window) {
  xcb_map_window(connection_, window);
  Sync();
}

void OtherClient::Flash(Kind kind, const QRect& at) {
  const xcb_window_t window = Make(kind, at);
  // No round trip comes between mapping and destroying, so the window lives as briefly as the
  // server allows.
  xcb_map_window(connection_, window);
  xcb_destroy_window(connection_, window);
  Sync();
}

void OtherClient::Paint(uint32_t window, const std::optional<QColor>& colour) {
  // The colour's own alpha is replaced by full opacity: QColor(10, 20, 30) becomes 0xff0a141e. No
  // colour gives 0, which is transparent at depth 32.
  const uint32_t pixel = colour ? 0xff000000u | (colour->rgb() & 0x00ffffffu) : 0u;
  const auto geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
  const QRect all(0, 0, geometry ? geometry->width : 0, geometry ? geometry->height : 0);
  free(geometry);
  Fill(connection_, window, all, XCB_GC_FOREGROUND, &pixel);
  Sync();
}

void OtherClient::Place(uint32_t window, const QRect& at) {
  // A negative position survives the cast: -5 becomes 0xfffffffb, whose low 16 bits the server
  // reads as -5.
  const uint32_t values[] = {uint32_t(at.x()), uint32_t(at.y()), uint32_t(at.width()), uint32_t(at.height())};
  xcb_configure_window(connection_, window,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  Sync();
}

void OtherClient::Destroy(uint32_t window) {
  xcb_destroy_window(connection_, window);
  Sync();
}

void OtherClient::Unmap(uint32_t window) {
  xcb_unmap_window(connection_, window);
  Sync();
}
