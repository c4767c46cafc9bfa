#pragma once
// A CMYK printer chart as a PostScript page (A4), as the wizard sends it
// to a PostScript printer unchanged: the sheet as the measuring page shows
// it, strip k (the k-th patch of every reference row) the k-th column from
// the left and the first row at the bottom, each patch printed with the
// reference's ink values, the grid in a frame of full black (by which a
// reader of the printed sheet finds it) and the chart's name above it in
// grey.  The patches are as large as the page allows, 8 mm at most; the
// grid is centred across the page, 30 mm below its top edge.
#include <algorithm>
#include <cstdio>
#include <string>

#include "colorlib/measure/meas_data.h"

namespace printer_references {

constexpr double kPointsPerMm = 72 / 25.4;
constexpr double kPageWidthMm = 210, kPageHeightMm = 297, kGridTopMm = 30;

inline std::string PostScriptNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// "c m y k x y P": one patch, its ink values (0..1) and its lower left corner (points).
inline std::string ChartPostScript(const QsaMeasData& chart, const std::string& title) {
  const int columns = chart.rowLength, rows = (chart.count + columns - 1) / columns;
  const double pitch = std::min({8.0, (kPageWidthMm - 30) / columns, (kPageHeightMm - kGridTopMm - 20) / rows});
  const double left = (kPageWidthMm - columns * pitch) / 2 * kPointsPerMm;
  const double top = (kPageHeightMm - kGridTopMm) * kPointsPerMm, size = pitch * kPointsPerMm;
  std::string ps = "%!PS-Adobe-3.0\n%%Title: " + title + "\n%%BoundingBox: 0 0 595 842\n%%Pages: 1\n%%EndComments\n";
  ps += "initmatrix\n/S " + PostScriptNumber(size) + " def\n/P { 6 2 roll setcmykcolor S S rectfill } def\n";
  ps += "0 0 0 0.5 setcmykcolor /Helvetica findfont 10 scalefont setfont " + PostScriptNumber(left) + " " +
        PostScriptNumber(top + 12) + " moveto (" + title + ") show\n";
  for (int i = 0; i < chart.count; ++i) {
    const double* v = chart.values + i * chart.channels;
    const double x = left + (i % columns) * size, y = top - (rows - i / columns) * size;
    for (int c = 0; c < 4; ++c) ps += PostScriptNumber(v[c] / 100) + " ";
    ps += PostScriptNumber(x) + " " + PostScriptNumber(y) + " P\n";
  }
  ps += "0 0 0 1 setcmykcolor 1.5 setlinewidth " + PostScriptNumber(left) + " " + PostScriptNumber(top - rows * size) +
        " " + PostScriptNumber(columns * size) + " " + PostScriptNumber(rows * size) + " rectstroke\nshowpage\n%%EOF\n";
  return ps;
}

}  // namespace printer_references
