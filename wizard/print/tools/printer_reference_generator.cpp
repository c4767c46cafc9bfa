// Writes the printer charts' reference files into a folder:
//   wizard_printer_reference_generator wizard/print/reference/Printer
#include <cstdio>
#include <string>

#include "colorlib/measure/meas_text_writer.h"
#include "wizard/print/tools/printer_chart_references.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  for (const printer_references::ChartReference& chart : printer_references::ChartReferences()) {
    const std::string path = std::string(argv[1]) + "/" + chart.file;
    if (!chart.set || QsaMeasDataSaveFile(chart.set.get(), nullptr, path.c_str()) != kQsaOk) {
      std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
