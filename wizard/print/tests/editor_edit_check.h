#pragma once
// The check of a printer profile edited lighter and more saturated: test
// colours printed through the edited profile (and read back through the
// original) come out lighter and more colourful than through the original
// alone, and greys stay lighter greys.  The caller prints with an
// independent ICC engine.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "colorlib/spaces/pixel_encodings.h"
#include "engine/api/tests/printer_chart.h"
#include "engine/api/tests/tsmcore_module.h"
#include "imaging/formats/pixmap.h"

namespace editor_test {

// A printer profile made through the Tsmcore exports from the measured
// offset chart.
inline void MakeOffsetPrinterProfile(const std::string& path) {
  const PrinterChart chart = ReadPrinterChart(kPrinterChartPath);
  ASSERT_EQ(chart.count, 1617);
  void* library = OpenTsmcore();
  ASSERT_NE(library, nullptr);
  MakePrinterProfile(library, chart, path);
  CloseTsmcore(library);
}

// A CMYK picture of two pixels: a grey and a saturated red.
inline QsaPixmap* GreyAndRedPicture() {
  QsaPixmap* image = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&image, 1, 2, 0, QsaFourCC("CMYK"), 8), kQsaOk);
  if (!image) return nullptr;
  auto* bytes = static_cast<uint8_t*>(QsaLockPixmap(image));
  const double grey[10] = {38, 28, 28, 5}, red[10] = {0, 90, 90, 0};
  QsaColorToBytes(image->colorSpace, grey, bytes);
  QsaColorToBytes(image->colorSpace, red, bytes + 4);
  QsaUnlockPixmap(image);
  return image;
}

using Lab = std::array<double, 3>;
// The colour printed through the original or the edited profile.
using PrintFunction = std::function<Lab(bool edited, const Lab& colour)>;
using DeltaE00 = std::function<double(const Lab&, const Lab&)>;

inline double Chroma(const Lab& lab) { return std::hypot(lab[1], lab[2]); }

// Inside the press gamut also after the edit.
inline void ExpectPrintedLighterAndMoreSaturated(const PrintFunction& printed, const DeltaE00& deltaE00) {
  const Lab colours[] = {{45, 25, 10}, {55, -20, 15}, {60, 8, -16}, {50, -15, -15}, {65, 20, 25}};
  for (const Lab& lab : colours) {
    const Lab before = printed(false, lab), after = printed(true, lab);
    SCOPED_TRACE(testing::Message() << lab[0] << " " << lab[1] << " " << lab[2]);
    EXPECT_GT(after[0], before[0] + 2);
    EXPECT_GT(Chroma(after), Chroma(before) + 1.5);
  }
  for (double L : {30.0, 50.0, 70.0}) {
    const Lab grey{L, 0, 0};
    const Lab before = printed(false, grey), after = printed(true, grey);
    EXPECT_GT(after[0], before[0] + 1) << L;
    EXPECT_LT(deltaE00(after, Lab{after[0], 0, 0}), 1.0) << L;
  }
}

}  // namespace editor_test
