// A multicolour profile of the offset chart made through the library as
// the program loads it (Tsmcore.dll under Wine): the chart's ink set from
// its file, spectra of a synthetic print, the engine switched on through
// its pointer.  lcms2 checks the profile afterwards
// (check_multicolor_profile.py).
#include <gtest/gtest.h>

#include "engine/api/tests/printer_chart.h"
#include "engine/api/tests/tsmcore_module.h"
#include "engine/api/tsmcore.h"

TEST(TsmcoreMulticolorLibrary, MakesAMulticolourProfile) {
  const PrinterChart chart = ReadPrinterChart(kPrinterChartPath);
  ASSERT_EQ(chart.count, 1617);
  const std::vector<double> spectra = PrintedSpectra(chart);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  const auto [init, exit, setReference, setMeasurement, calc, exportProfile] = FindPrinterProfileCalls(library);
  decltype(&TSMInitMulticolor) initMulticolor;
  decltype(&TSMMcSetInkSequence) setSequence;
  decltype(&TSMMcSetChannelName) setName;
  decltype(&TSMGetGopPointer) getEngine;
  decltype(&TSMSetGopPointer) setEngine;
  FindTsmcoreFunction(library, "TSMInitMulticolor", &initMulticolor);
  FindTsmcoreFunction(library, "TSMMcSetInkSequence", &setSequence);
  FindTsmcoreFunction(library, "TSMMcSetChannelName", &setName);
  FindTsmcoreFunction(library, "TSMGetGopPointer", &getEngine);
  FindTsmcoreFunction(library, "TSMSetGopPointer", &setEngine);
  TsmHandle* handle = init(kTsmPrinter);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(setReference(handle, 0x434D594Bu /* CMYK */, chart.count, chart.cmyk.data()), kQsaOk);
  EXPECT_EQ(setMeasurement(handle, 0x73706B74u /* spkt */, chart.count, spectra.data()), kQsaOk);
  EXPECT_EQ(initMulticolor(handle, kPrinterChartPath), kQsaOk);
  const int16_t order[4] = {3, 0, 1, 2};  // the order positions: cyan printed last
  EXPECT_EQ(setSequence(handle, 4, order), kQsaOk);
  EXPECT_EQ(setName(handle, 1, "Process magenta"), kQsaOk);
  void* engine = nullptr;
  getEngine(handle, &engine, nullptr);
  ASSERT_NE(engine, nullptr);
  setEngine(handle, engine, 1);
  EXPECT_EQ(calc(handle, "Multicolour offset chart", nullptr, nullptr), kQsaOk);
  EXPECT_EQ(exportProfile(handle, LIBRARY_MULTICOLOR_PROFILE), kQsaOk);
  exit(handle);
  CloseTsmcore(library);
}
