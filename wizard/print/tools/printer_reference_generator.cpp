// Writes the printer charts' reference files and the CMYK charts' PostScript
// pages into two folders:
//   wizard_printer_reference_generator wizard/print/reference/Printer wizard/print/reference/Testcharts
#include <cstdio>
#include <fstream>
#include <string>

#include "colorlib/measure/meas_text_writer.h"
#include "wizard/print/tools/printer_chart_postscript.h"
#include "wizard/print/tools/printer_chart_references.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s REFERENCE_FOLDER CHART_FOLDER\n", argv[0]);
    return 2;
  }
  for (const printer_references::ChartReference& chart : printer_references::ChartReferences()) {
    const std::string path = std::string(argv[1]) + "/" + chart.file;
    if (!chart.set || QsaMeasDataSaveFile(chart.set.get(), nullptr, path.c_str()) != kQsaOk) {
      std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
      return 1;
    }
    if (chart.postScript.empty()) continue;
    const std::string page = std::string(argv[2]) + "/" + chart.postScript;
    const std::string title = chart.postScript.substr(0, chart.postScript.size() - 3);
    if (!(std::ofstream(page, std::ios::binary) << printer_references::ChartPostScript(*chart.set, title))) {
      std::fprintf(stderr, "%s: cannot be written\n", page.c_str());
      return 1;
    }
  }
  return 0;
}
