// The printer profile of the measured offset chart made through the
// library as the program loads it (Tsmcore.dll under Wine), left in the
// build tree for lcms2 to check afterwards (check_printer_profile.py).
#include <gtest/gtest.h>

#include "engine/api/tests/printer_chart.h"
#include "engine/api/tests/tsmcore_module.h"

TEST(TsmcorePrinterLibrary, MakesTheOffsetChartProfile) {
  const PrinterChart chart = ReadPrinterChart(kPrinterChartPath);
  ASSERT_EQ(chart.count, 1617);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  MakePrinterProfile(library, chart, LIBRARY_PRINTER_PROFILE);
  CloseTsmcore(library);
}
