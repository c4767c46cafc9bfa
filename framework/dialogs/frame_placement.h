#pragma once
// Where a small program's frame window opens: a rectangle given in
// percentages of the desktop by the program's resources, else a fixed
// small size, and a rectangle stored when the frame last closed.
#include "framework/core/property_tree.h"
#include "framework/platform/geometry.h"

constexpr int32_t kQsaSmallFrameWidth = 350;
constexpr int32_t kQsaSmallFrameHeight = 160;

// "l t r b" as percentages (0 to 100) of the desktop's width and height
// from its left and top; without four such integers the rectangle 0, 0,
// 350, 160.
QsaRect QsaFrameRectFromPercentages(const char* text, const QsaRect& desktop);
// The rectangle stored under "Window" ("%d %d %d %d": left, top, right,
// bottom); false when the tree has none or it is not a rectangle with a
// width and a height.
bool QsaGetStoredFrameRect(const QsaPropertyTree* settings, QsaRect* rect);
void QsaStoreFrameRect(QsaPropertyTree* settings, const QsaRect& rect);
