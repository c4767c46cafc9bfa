/*
 * Tests the video lookup table, from its entries up to setting and flashing it on a display, and
 * then the list of screens. The display tests create a RecordedGammaRamps first; its flags make
 * reads or writes fail, its writes list shows the ramps sent, and current holds the ramp in force.
 * The screen list is shared by the handlers and outlives them, so the tests count from its present
 * length instead of assuming an empty list.
 */
#include "framework/platform/video_lut.h"

#include <gtest/gtest.h>

#include "colorlib/icc/tests/recorded_gamma_ramps.h"
#include "framework/platform/multi_screen_handler.h"

namespace {

// Gives the three channels the same levels, on a 0 to 255 scale, and the same gamma. The caller
// disposes of the table.
QsaVideoLut* Filled(double black, double white, double gamma) {
  QsaVideoLut* t = QsaNewVideoLut();
  const double b[3] = {black, black, black}, w[3] = {white, white, white}, g[3] = {gamma, gamma, gamma};
  EXPECT_EQ(QsaFillVideoLut(t, b, w, g), 0);
  return t;
}

}  // namespace

TEST(VideoLut, NewTableIsTheIdentityRamp) {
  QsaVideoLut* t = QsaNewVideoLut();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->count, 256);
  // The identity ramp is 256 * i and ends at 65280, while a table filled from 0 to 255 with gamma
  // 1 is 257 * i and reaches 65535.
  EXPECT_EQ(QsaGetVideoLutEntry(t, 0, 255), 65280);
  EXPECT_EQ(QsaGetVideoLutEntry(t, 2, 1), 256);
  EXPECT_EQ(QsaGetVideoLutEntry(t, 3, 1), 0);
  EXPECT_EQ(QsaGetVideoLutEntry(t, 0, 256), 0);
  EXPECT_EQ(QsaGetVideoLutEntry(nullptr, 0, 1), 0);
  QsaSetVideoLutEntry(t, 1, 7, 1234);
  QsaSetVideoLutEntry(t, 1, -1, 99);
  EXPECT_EQ(t->green[7], 1234);
  QsaDisposeMemory(t);
  QsaDisposeMemory(nullptr);
}

TEST(VideoLut, FillFromLevels) {
  QsaVideoLut* t = Filled(0, 255, 2.2);
  // (128 / 255) ^ 2.2 * 65535 = 14386.
  EXPECT_EQ(t->red[128], 14386);
  EXPECT_EQ(t->blue[255], 65535);
  QsaDisposeMemory(t);
  t = Filled(0, 255, 1);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t->green[i], 257 * i) << i;
  QsaDisposeMemory(t);
  t = Filled(0, 300, 1);
  EXPECT_EQ(t->red[255], 65535);  // clamped
  // On a straight line to 300, entry 230 stands at 230 * 300 / 255 = 270.6, above 255, so clamping
  // starts before the last entry.
  EXPECT_EQ(t->red[230], 65535);
  QsaDisposeMemory(t);
  const double levels[3] = {0, 0, 0};
  EXPECT_EQ(QsaFillVideoLut(nullptr, levels, levels, levels), kQsaBadArgument);
}

TEST(VideoLut, SetAcceptsADriverThatKeepsTheRampButReportsFailure) {
  RecordedGammaRamps card;
  QsaVideoLut* t = Filled(10, 240, 1.8);
  card.writeReportsFailure = true;
  // The driver reports failure but the ramp is in place, so its answer alone must not decide the
  // result.
  EXPECT_EQ(QsaSetVideoLut(t, 0), 0);
  card.writeReportsFailure = false;
  card.writeFails = true;
  QsaVideoLut* other = Filled(0, 255, 1);
  EXPECT_EQ(QsaSetVideoLut(other, 0), -31);  // the card kept the old ramp
  QsaVideoLut* read = QsaNewVideoLut();
  EXPECT_EQ(QsaGetVideoLut(read, 0), 0);
  EXPECT_EQ(read->red[100], t->red[100]);
  EXPECT_EQ(QsaGetVideoLut(nullptr, 0), kQsaBadArgument);
  for (QsaVideoLut* x : {t, other, read}) QsaDisposeMemory(x);
}

TEST(VideoLut, FlashBlinksAndRestores) {
  RecordedGammaRamps card;
  QsaVideoLut* saved = Filled(0, 255, 2.2);
  std::memcpy(card.current, saved->red, sizeof card.current);
  EXPECT_EQ(QsaFlashVideoLut(0), 0);
  ASSERT_EQ(card.writes.size(), 1u + 5u + 1u);  // probe, five steps, restore
  // The first step lifts black to a quarter of full scale, 63.75 = 255 / 4, and keeps white.
  QsaVideoLut* first = Filled(63.75, 255, 1);
  EXPECT_EQ(card.writes[1], std::vector<uint16_t>(first->red, first->red + 768));
  QsaDisposeMemory(first);
  EXPECT_EQ(card.writes[3][0], 65535);  // the full white step
  EXPECT_EQ(std::memcmp(card.current, saved->red, sizeof card.current), 0);

  // A failed restore is reported.
  card.writes.clear();
  // Counted from the cleared list, 0 is the probe, 1 to 5 are the steps and 6 is the restore.
  card.failWritesFrom = 6;
  EXPECT_EQ(QsaFlashVideoLut(0), -31);

  // A ramp that cannot be set: nothing happens.
  card.writes.clear();
  card.readFails = true;
  EXPECT_EQ(QsaFlashVideoLut(0), 0);
  EXPECT_TRUE(card.writes.empty());
  EXPECT_FALSE(QsaCanSetVideoLut(0));
  QsaDisposeMemory(saved);
}

TEST(MultiScreenHandler, LookupsOutsideTheListAnswerDefaults) {
  TMultiScreenHandler screens;
  TMultiScreenHandler second;  // does not enumerate again
  const int32_t count = QsaGetScreenCount();
  // Starts with nonzero fields, so the zero sum below proves that the call cleared them; count is
  // one past the last valid index.
  QsaRect r{1, 2, 3, 4};
  screens.GetScreenRect(&r, count);
  EXPECT_EQ(r.top + r.left + r.bottom + r.right, 0);
  EXPECT_EQ(screens.GetScreenNumber(count), 0);
  KesaString::Utilities::String name("x");
  screens.GetScreenName(&name, count);
  EXPECT_EQ(name.Length(), 0u);
  EXPECT_EQ(screens.FindScreenByName("no such screen"), 0);
  EXPECT_EQ(screens.FindScreenByNumber(999), 0);
  EXPECT_EQ(QsaGetScreenCount(), count);
}

TEST(MultiScreenHandler, ListGrowsAndFindsEntries) {
  const int32_t before = QsaGetScreenCount();
  for (int i = 0; i < 7; ++i) {
    QsaScreenInfo info;
    info.bounds = {0, int16_t(1000 * i), 768, int16_t(1000 * i + 1024)};
    // Number and list index are made equal, so both lookups below can be checked against before +
    // i.
    info.number = before + i;
    info.primary = 0;
    info.deviceName = KesaString::Utilities::String(i == 5 ? "\\\\.\\TEST5" : "\\\\.\\TESTn");
    QsaAddScreenInfo(info);
  }
  TMultiScreenHandler screens;
  EXPECT_EQ(QsaGetScreenCount(), before + 7);
  EXPECT_EQ(screens.FindScreenByName("\\\\.\\TEST5"), before + 5);
  EXPECT_EQ(screens.FindScreenByNumber(before + 6), before + 6);
  QsaRect r;
  screens.GetScreenRect(&r, before + 2);
  EXPECT_EQ(r.left, 2000);
}
