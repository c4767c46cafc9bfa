// The separation exports: setting and reading the printer's CMYK
// separation, separating a neutral, balancing the black point on a
// measured chart, and the failures of handles that have no separation.
#include <gtest/gtest.h>

#include <memory>

#include "engine/api/tests/owned_handle.h"
#include "engine/api/tests/printer_chart.h"
#include "engine/api/tsm_handle.h"
#include "engine/api/tsmcore.h"

namespace {

// The -1 defaults lie outside the values set in these tests, so a field that still holds -1 was
// not written.
struct Separation {
  int16_t type = -1;
  double widthK = -1, startK = -1, max[4] = {-1, -1, -1, -1};
};

// The status is not looked at: when the call fails, the defaults come back and show that the
// outputs were left alone.
Separation Read(TsmHandle* handle) {
  Separation s;
  TSMGetCMYKSeparationParam(handle, &s.type, &s.widthK, &s.startK, &s.max[0], &s.max[1], &s.max[2], &s.max[3]);
  return s;
}

TEST(SeparationExports, SetReadAndSeparate) {
  Handle printer(TSMInit(kTsmPrinter));
  // This short form takes one maximum, 90, and applies it to all four inks. It has no argument for
  // the black width, which reads back as 1.0.
  ASSERT_EQ(TSMSetSeparation(printer.get(), 2, 35, 90, 360), kQsaOk);
  Separation s = Read(printer.get());
  EXPECT_EQ(s.type, 2);
  EXPECT_DOUBLE_EQ(s.widthK, 1.0);
  EXPECT_DOUBLE_EQ(s.startK, 35);
  for (double m : s.max) EXPECT_DOUBLE_EQ(m, 90);

  TSMSetPredefinedSeparation(printer.get(), 8);  // outside 0..7: unchanged
  EXPECT_DOUBLE_EQ(Read(printer.get()).startK, 35);
  double onlyK = -1;
  // Outputs passed as null are skipped, so a caller can ask for the black maximum alone.
  TSMGetCMYKSeparationParam(printer.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &onlyK);
  EXPECT_DOUBLE_EQ(onlyK, 90);

  // The start values differ from the expected results: zeros in white and a positive black in dark
  // can only come from the calls.
  double white[4] = {-1, -1, -1, -1}, dark[4] = {};
  TSMSeparateGray(printer.get(), 0, white);
  TSMSeparateGray(printer.get(), 100, dark);
  for (double v : white) EXPECT_NEAR(v, 0, 1e-9);
  EXPECT_GT(dark[3], 0);  // the full neutral takes black ink
}

// A scanner handle and a null handle get the same refusal. A printer handle has a separation but
// no chart yet, so its balance fails for lack of data instead.
TEST(SeparationExports, HandlesWithoutSeparationAnswerTheFailure) {
  Handle scanner(TSMInit(kTsmScanner));
  EXPECT_EQ(TSMSetCMYKSeparation(scanner.get(), 0, 1, 0, 80, 80, 80, 80), kQsaBadArgument);
  EXPECT_EQ(TSMSetSeparation(scanner.get(), 0, 0, 80, 300), kQsaBadArgument);
  EXPECT_EQ(TSMSetSeparation(nullptr, 0, 0, 80, 300), kQsaBadArgument);
  EXPECT_EQ(TSMBalanceBlackPoint(scanner.get()), kQsaBadArgument);
  EXPECT_EQ(TSMBalanceBlackPoint(nullptr), kQsaBadArgument);
  EXPECT_EQ(Read(scanner.get()).type, -1);  // outputs left alone
  Handle printer(TSMInit(kTsmPrinter));
  EXPECT_EQ(TSMBalanceBlackPoint(printer.get()), kQsaNoCalculationData);
}

TEST(SeparationExports, BalanceMovesCyanAndMagentaOnly) {
  const PrinterChart chart = ReadPrinterChart(kPrinterChartPath);
  ASSERT_EQ(chart.count, 1617);
  Handle printer(TSMInit(kTsmPrinter));
  ASSERT_EQ(TSMSetReferenceData(printer.get(), 0x434D594Bu, chart.count, chart.cmyk.data()), kQsaOk);
  ASSERT_EQ(TSMSetMeasurementData(printer.get(), 0x4C616220u, chart.count, chart.lab.data()), kQsaOk);
  // Balancing needs both halves of the chart and a separation to start from. Magenta is set low on
  // purpose, 60 against 95 for cyan, so that the black point is off neutral and something has to
  // move.
  ASSERT_EQ(TSMSetCMYKSeparation(printer.get(), 1, 1.0, 20, 95, 60, 80, 95), kQsaOk);
  ASSERT_EQ(TSMBalanceBlackPoint(printer.get()), kQsaOk);
  const Separation s = Read(printer.get());
  EXPECT_EQ(s.type, 1);
  EXPECT_DOUBLE_EQ(s.startK, 20);
  EXPECT_DOUBLE_EQ(s.max[3], 95);
  // The coloured inks are checked by their sum, 95 + 60 + 80 = 235: what one gains the others must
  // give up, while the type, the start of black and its maximum stay as set.
  EXPECT_NEAR(s.max[0] + s.max[1] + s.max[2], 95 + 60 + 80, 1e-6);
  EXPECT_NE(s.max[1], 60);  // a magenta-poor black is moved
}

TEST(SeparationExports, GopPointerRoundTrip) {
  Handle printer(TSMInit(kTsmPrinter));
  // The address serves only as a recognisable value; the test compares it and never reads through
  // it.
  int engine = 0;
  TSMSetGopPointer(printer.get(), &engine, 1);
  void* back = nullptr;
  int32_t mode = 0;
  TSMGetGopPointer(printer.get(), &back, &mode);
  EXPECT_EQ(back, &engine);
  EXPECT_EQ(mode, 1);
}

}  // namespace
