#pragma once
// Window rectangles remembered as "left top right bottom" texts and the
// test whether a remembered rectangle can be restored: it must lie inside
// one of the screens attached now (strictly inside at the right and
// bottom edges), so a window comes back on whichever screen it was left
// on while that screen exists.
#include <vector>

#include "framework/platform/geometry.h"

// "%d %d %d %d": left, top, right, bottom.
void QsaFormatWindowRect(const QsaRect& rect, char* buffer, int size);
// False unless the text holds four integers of 16 bits.
bool QsaParseWindowRect(const char* text, QsaRect* out);

// left >= the screen's left, top >= its top, right > left, bottom > top,
// right < the screen's right and bottom < its bottom.
bool QsaRectFitsScreen(const QsaRect& rect, const QsaRect& screen);
bool QsaRectFitsSomeScreen(const QsaRect& rect, const std::vector<QsaRect>& screens);
