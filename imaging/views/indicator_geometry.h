#pragma once
// Where the monitor page's small indicator pictures put their marks: a
// chromaticity on the xy diagram of an item, the marker of the quality
// scale, and the points and colours of the video-card gamma curves.
#include <cstdint>

#include "framework/platform/geometry.h"
#include "framework/platform/video_lut.h"

// (x, y) on an item that shows x and y from 0 to 1, y growing upwards.
QsaPoint QsaChromaticityPoint(const QsaRect& item, double x, double y);

// Quality values are kept within -1 .. 1.
double QsaClampQualityValue(double value);
constexpr int32_t kQsaQualityMarkerWidth = 6;
constexpr int32_t kQsaQualityMarkerHeight = 20;
// The marker for the value: at the item's left edge for -1, its right
// edge less the marker width for 1, standing on the item's bottom.
QsaRect QsaQualityMarkerRect(const QsaRect& item, double value);

// The point of entry index of a channel's curve; index -1 is the start
// point at the bottom left.
QsaPoint QsaGammaCurvePoint(const QsaRect& item, const QsaVideoLut* table, int channel, int index);
// The colour of the channel's segment from index - 1 to index: where
// curves run together the mixed colour shows (red and green make yellow,
// all three black).
QsaRGB QsaGammaSegmentColor(const QsaVideoLut* table, int channel, int index);
