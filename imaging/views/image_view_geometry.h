#pragma once
// The zoomable view of an image: the zoom that fits an image rectangle
// into an item, view points to image pixels and back, and quarter turns
// of the image.
#include <cstdint>

#include "framework/platform/geometry.h"
#include "imaging/formats/pixmap.h"

constexpr double kQsaMinImageZoom = 0.01;
constexpr double kQsaMaxImageZoom = 30;

// view: the rectangle the image is drawn in; zx, zy: view pixels per image
// pixel; the image row and column at the view's top-left corner.
struct QsaImageView {
  QsaRect view;
  double zx, zy;
  int32_t scrollRow, scrollColumn;
};

// Whether the point lies in the view rectangle, its right and bottom edges
// excluded.
bool QsaViewRectContains(QsaRect rect, QsaPoint point);
// The zoom that shows the image rectangle whole in the item, held in
// 0.01 .. 30; 0 when either rectangle is empty.
double QsaFitImageZoom(QsaRect item, QsaRect image);
// The image pixel (v row, h column) under a view point, the point first
// held in the view; without exact, fractions of one half and more round
// up.  Never negative.
QsaPoint QsaViewToImagePoint(const QsaImageView* view, QsaPoint point, bool exact);
// The view point of an image pixel's corner, or with centre and a zoom
// above 1, of its middle.
QsaPoint QsaImageToViewPoint(const QsaImageView* view, int32_t column, int32_t row, bool centre);
// A new pixmap holding the image turned: 1 clockwise, 2 half, 3
// counter-clockwise.  kQsaBadArgument for another type or a null pixmap,
// kQsaOutOfMemory when the copy cannot be made.
QsaStatus QsaTurnPixmapCopy(const QsaPixmap* pixmap, int32_t type, QsaPixmap** out);
