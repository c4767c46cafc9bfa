#pragma once
// The printed chart that the simulated instruments read, made from a
// reference chart: the simulation reads its chart strip after strip (the
// "strip" setting giving the patches of one strip), while a strip of the
// measuring page is one position in every chart row.  So the text lists
// the reference's patches column by column, each column filled up to the
// chart's rows with paper (a short last row), and with paper optionally
// one patch beyond every strip (for scans that overshoot).  Set up as
// "strip = <PrintedStripLength>; chart = <file of the text>", the hand-held
// instrument's swipes read the page's strips in order.  On the table a
// strip's patches lie "table_pitch" apart along y from "table_origin": 49
// rows need a pitch of 8 mm to fit the table.
#include <cstdio>
#include <string>

#include "colorlib/measure/meas_data.h"

namespace printer_test {

// Patches per strip of the text: the chart's rows, one more with paper.
inline int32_t PrintedStripLength(const QsaMeasData* reference, bool paperAfterStrips) {
  const int32_t rows = (reference->count + reference->rowLength - 1) / reference->rowLength;
  return rows + (paperAfterStrips ? 1 : 0);
}

// The inks the simulated press prints a chart with: a CMYK chart's own
// values, an RGB chart's through the plain separation a simple driver
// makes (100 % of each ink less its channel's share, no black).
inline QsaMeasDataPtr PrintedInks(const QsaMeasData* chart) {
  QsaMeasDataPtr inks(QsaMeasDataNew(kQsaSigCMYK, chart->count, chart->rowLength));
  for (int32_t i = 0; inks && i < chart->count; ++i) {
    const double* v = chart->values + i * chart->channels;
    double* out = inks->values + i * inks->channels;
    for (int k = 0; k < 4; ++k)
      out[k] = chart->colorSpace == kQsaSigCMYK ? v[k] : k < 3 ? 100.0 - v[k] / 2.55 : 0.0;
  }
  return inks;
}

// CGATS text of the CMYK patches for the simulation's "chart" setting.
inline std::string PrintedChartText(const QsaMeasData* reference, bool paperAfterStrips = false) {
  const int32_t perRow = reference->rowLength, length = PrintedStripLength(reference, paperAfterStrips);
  std::string text =
      "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
      "END_DATA_FORMAT\nNUMBER_OF_SETS " +
      std::to_string(perRow * length) + "\nBEGIN_DATA\n";
  for (int32_t strip = 0; strip < perRow; ++strip)
    for (int32_t row = 0; row < length; ++row) {
      const int32_t index = row * perRow + strip;
      const double paper[4] = {0, 0, 0, 0};
      const double* v = index < reference->count ? reference->values + index * reference->channels : paper;
      char line[160];
      std::snprintf(line, sizeof line, "%d %g %g %g %g\n", strip * length + row + 1, v[0], v[1], v[2], v[3]);
      text += line;
    }
  return text + "END_DATA\n";
}

}  // namespace printer_test
