/*
 * Turns values into pixel positions and colours inside an item's rectangle; nothing here draws or
 * keeps state. Positions are measured from the left and bottom edges, because values grow upwards
 * while pixel rows grow downwards. The two curve functions share the channel and index, so the
 * colour belongs to the segment that ends at that point.
 */
#include "imaging/views/indicator_geometry.h"

QsaPoint QsaChromaticityPoint(const QsaRect& item, double x, double y) {
  const int16_t h = int16_t(item.left + (item.right - item.left) * x);
  const int16_t v = int16_t(item.bottom - (item.bottom - item.top) * y);
  return QsaPoint{v, h};
}

double QsaClampQualityValue(double value) {
  if (value < -1.0) return -1.0;
  if (value > 1.0) return 1.0;
  return value;
}

QsaRect QsaQualityMarkerRect(const QsaRect& item, double value) {
  // The value must already lie within -1 .. 1. In an item from 0 to 106 the marker has 100 pixels
  // to travel, so value 0 gives 100 * 1.0 * 0.5 = 50.
  const int32_t x = int32_t((item.right - item.left - kQsaQualityMarkerWidth) * (value + 1.0) * 0.5 + item.left);
  return QsaRect{int16_t(item.bottom - kQsaQualityMarkerHeight), int16_t(x), item.bottom,
                 int16_t(x + kQsaQualityMarkerWidth)};
}

QsaPoint QsaGammaCurvePoint(const QsaRect& item, const QsaVideoLut* table, int channel, int index) {
  const int32_t last = kQsaVideoLutEntries - 1;
  if (index < 0) return QsaPoint{int16_t(item.bottom - 1), item.left};
  const int32_t value = QsaGetVideoLutEntry(table, channel, index);
  const int32_t h = item.left + index * (item.right - item.left) / last;
  const int32_t v = item.bottom - value * (item.bottom - item.top) / 65535 - 1;
  return QsaPoint{int16_t(v), int16_t(h)};
}

namespace {

// Channels a and b agree at index and at the index before it.
bool SameSegment(const QsaVideoLut* table, int a, int b, int index) {
  return QsaGetVideoLutEntry(table, a, index) == QsaGetVideoLutEntry(table, b, index) &&
         QsaGetVideoLutEntry(table, a, index - 1) == QsaGetVideoLutEntry(table, b, index - 1);
}

}  // namespace

QsaRGB QsaGammaSegmentColor(const QsaVideoLut* table, int channel, int index) {
  enum { kRed, kGreen, kBlue };
  // Red ignores the other channels, green looks at red and blue at both, so a mixed colour shows
  // only when the channels are drawn in that order.
  if (channel == kRed) return QsaRGB{255, 0, 0};
  if (channel == kGreen) return SameSegment(table, kGreen, kRed, index) ? QsaRGB{255, 255, 0} : QsaRGB{0, 255, 0};
  const bool withRed = SameSegment(table, kBlue, kRed, index), withGreen = SameSegment(table, kBlue, kGreen, index);
  if (withRed && withGreen) return QsaRGB{0, 0, 0};
  if (withRed) return QsaRGB{255, 0, 255};
  if (withGreen) return QsaRGB{0, 255, 255};
  return QsaRGB{0, 0, 255};
}
