#pragma once
// The reference files of the printer charts the wizard prints, made from
// the suite's own chart tables: the 1617-patch chart (in rows of 33), the
// 1485-patch chart in its random layout (45 strips of 33) and the two
// 45-patch reduced charts (in rows of 9), the CMYK charts as the
// PostScript pages the wizard prints and the RGB one as its image.  The
// generator writes them into
// wizard/print/reference/Printer and wizard/print/reference/Testcharts; the
// build copies them beside the programs, where the wizard looks.
#include <string>
#include <vector>

#include "colorlib/measure/chart_tables.h"
#include "colorlib/measure/meas_data.h"
#include "engine/printer/reduced_chart.h"
#include "colorlib/spaces/color_space_codes.h"

namespace printer_references {

struct ChartReference {
  std::string file;  // the name the wizard's chart list gives it
  QsaMeasDataPtr set;
  std::string printed;  // the chart as the wizard prints it: a PostScript page (".ps") or an image
};

inline QsaMeasDataPtr FromTable(const QsaChartTable& table, int rowLength) {
  QsaMeasDataPtr set(QsaMeasDataNew(QsaFourCC("CMYK"), table.count, rowLength));
  for (int i = 0; set && i < table.count; ++i) {
    for (int c = 0; c < 4; ++c) set->values[i * set->channels + c] = table.values[i][c];
    if (table.sampleIds) set->patches[i].sampleId = table.sampleIds[i];
  }
  return set;
}

inline QsaMeasDataPtr FromReducedChart(int channels) {
  const QsaReducedChartEntry* chart = QsaBuiltInReducedChart(channels);
  QsaMeasDataPtr set(QsaMeasDataNew(QsaFourCC(channels == 3 ? "RGB " : "CMYK"), kQsaReducedChartPatches, 9));
  for (int i = 0; set && i < kQsaReducedChartPatches; ++i)
    for (int c = 0; c < channels; ++c) set->values[i * set->channels + c] = chart[i].device[c];
  return set;
}

inline std::vector<ChartReference> ChartReferences() {
  std::vector<ChartReference> charts;
  charts.push_back({"Vx CMYK 1.1.txt", FromTable(kQsaChartIt87_4, 33), "Vx CMYK 1.1.ps"});
  charts.push_back({"ECI2002 CMYK Vx Ref.txt", FromTable(kQsaChartEci2002Random, 33), "ECI2002 CMYK.ps"});
  charts.push_back({"Vx Easy CMYK 1.2.txt", FromReducedChart(4), "Vx Easy CMYK 1.2.ps"});
  charts.push_back({"Vx Easy RGB 1.2.txt", FromReducedChart(3), "Vx Easy RGB 1.2.tif"});
  return charts;
}

}  // namespace printer_references
