#pragma once
// What a window of the screen shows over a place of it, as the X server
// tells it when asked: pixels where the window is viewable, can show them
// (not input-only) and its bounding shape meets the place (a window
// without a shape of its own has its rectangle, border included, as its
// shape; an empty shape shows nothing); nothing otherwise; or the window is
// gone.  Its clip shape does not matter: what the clip shape leaves out of
// the bounding shape is the window's border, which shows pixels as well.
#include <xcb/xcb.h>

#include <QRect>

enum class WindowShows { Pixels, Nothing, Gone };

// The place in the root window's pixels; the three questions go to the
// server at once.
WindowShows WhatWindowShowsOver(xcb_connection_t* connection, xcb_window_t window, const QRect& place);
