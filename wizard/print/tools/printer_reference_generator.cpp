// Writes the printer charts' reference files, the CMYK charts' PostScript
// pages and the RGB chart's image into two folders:
//   wizard_printer_reference_generator wizard/print/reference/Printer wizard/print/reference/Testcharts
#include <cstdio>
#include <fstream>
#include <string>

#include "colorlib/measure/meas_text_writer.h"
#include "imaging/formats/image_files.h"
#include "wizard/print/tools/printer_chart_image.h"
#include "wizard/print/tools/printer_chart_postscript.h"
#include "wizard/print/tools/printer_chart_references.h"

namespace {

// The PostScript page titled with the file's name, or the image.
bool WritePrinted(const printer_references::ChartReference& chart, const std::string& path) {
  const std::string& name = chart.printed;
  const size_t dot = name.rfind('.');
  if (name.substr(dot) == ".ps")
    return bool(std::ofstream(path, std::ios::binary) << printer_references::ChartPostScript(*chart.set, name.substr(0, dot)));
  QsaPixmapPtr image = printer_references::ChartImage(*chart.set);
  return image && QsaWritePixmapFile(path.c_str(), image.get(), kQsaWriteTiff, nullptr, nullptr) == kQsaOk;
}

}  // namespace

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
    const std::string printed = std::string(argv[2]) + "/" + chart.printed;
    if (!WritePrinted(chart, printed)) {
      std::fprintf(stderr, "%s: cannot be written\n", printed.c_str());
      return 1;
    }
  }
  return 0;
}
