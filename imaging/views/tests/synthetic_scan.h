#pragma once
// A scan of a test chart made by the tests: a grid of patches drawn
// through a known perspective onto a grey surround, with noise.
#include <cstdint>
#include <functional>
#include <memory>

#include "imaging/formats/color_document.h"

// Chart coordinates (s to the right, t down, both 0..1) to scan pixels:
// (x, y, w) = perspective * (s, t, 1), row-major.
struct SyntheticChart {
  double perspective[9];
  int columns, rows;
};

// The drawn colour of the patch in the column and row.
void SyntheticPatchBytes(int column, int row, uint8_t* rgb);
// The colour a scan draws for the patch in the column and row.
using SyntheticPatchPainter = std::function<void(int column, int row, uint8_t* rgb)>;
// An 8-bit RGB scan; every pixel carries noise of up to noise code values
// (held to 0..255).
std::unique_ptr<THandlePict> DrawSyntheticScan(const SyntheticChart& chart, int width, int height, int noise,
                                               const SyntheticPatchPainter& paint = SyntheticPatchBytes);
// Column and row of the chart's corners P0 (bottom-left), P1, P2, P3
// (top-left), rounded to pixels.
void SyntheticScanCorners(const SyntheticChart& chart, int32_t* corners);
