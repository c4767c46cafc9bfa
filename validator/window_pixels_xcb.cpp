/*
 * Decides what a window shows over a place by asking for its attributes, geometry and bounding
 * shape, then ruling out cases from the cheapest to the finest. A missing reply means the window
 * is gone, and state, class and outline are tested before the shape's rectangles. The replies free
 * themselves on every return.
 */
#include "validator/window_pixels.h"

#include <xcb/shape.h>

#include <algorithm>
#include <cstdlib>

#include "validator/xcb_reply.h"

namespace {

// Whether one of the shape's rectangles, placed from the window's own
// origin (inside its border), meets the place.
bool ShapeMeets(xcb_shape_get_rectangles_reply_t* shape, const QPoint& origin, const QRect& place) {
  const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(shape);
  const int count = xcb_shape_get_rectangles_rectangles_length(shape);
  return std::any_of(rectangles, rectangles + count, [&](const xcb_rectangle_t& r) {
    // Edges that only touch do not meet: origin 102, r.x -2 and width 10 cover pixels 100 to 109,
    // so a place starting at 110 is missed.
    return QRect(origin.x() + r.x, origin.y() + r.y, r.width, r.height).intersects(place);
  });
}

}  // namespace

// Where the server has no shapes, every window has its rectangle as its
// shape.
WindowShows WhatWindowShowsOver(xcb_connection_t* connection, xcb_window_t window, const QRect& place) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shape_id);
  const bool shapes = extension && extension->present;
  const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(connection, window);
  const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection, window);
  xcb_shape_get_rectangles_cookie_t shapeAsked = {};
  if (shapes) shapeAsked = xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_BOUNDING);
  // Waiting starts only after all requests are out, so they share one round trip.
  const XcbReply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, attributesAsked, nullptr), &free);
  const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryAsked, nullptr),
                                                    &free);
  const XcbReply<xcb_shape_get_rectangles_reply_t> shape(
      shapes ? xcb_shape_get_rectangles_reply(connection, shapeAsked, nullptr) : nullptr, &free);
  // A null shape counts as gone only if it was asked for.
  if (!attributes || !geometry || (shapes && !shape)) return WindowShows::Gone;
  const int border = geometry->border_width;
  // Geometry is relative to the parent, so this matches root pixels only for the root's children.
  const QRect outline = XcbOutline(geometry->x, geometry->y, geometry->width, geometry->height, border);
  if (attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT ||
      !outline.intersects(place))
    return WindowShows::Nothing;
  if (!shapes) return WindowShows::Pixels;
  // Shape rectangles count from inside the border: with x 100 and border 2 the origin is 102, and
  // an unshaped window's rectangle starts at -2.
  const QPoint origin(geometry->x + border, geometry->y + border);
  return ShapeMeets(shape.get(), origin, place) ? WindowShows::Pixels : WindowShows::Nothing;
}
