// Selective LCh edits: the weight around the centre, the node callback on
// both sides of a table, inversion and the record list operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cmm/edit/selective_edit.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

// An LCh record: centre (50, 40, h), range +-10 L, +-20 C, +-30 h, target
// 10 L lighter and 20 degrees on.
QsaSelectiveEdit Edit(double hue) {
  // Zeroed first, so that the device colours cause no shift and replacement stays off until a test
  // sets them.
  QsaSelectiveEdit e{};
  e.space = kQsaSigLCh;
  EXPECT_EQ(QsaSelectiveEditSetCentre(&e, 50, 40, hue, false), 0);
  // Keeps the target hue within one turn: a centre hue of 350 gives a target of 10, not 370.
  EXPECT_EQ(QsaSelectiveEditSetTarget(&e, 60, 40, std::fmod(hue + 20, 360), false), 0);
  const double range[6] = {10, 10, 20, 20, 30, 30};
  EXPECT_EQ(QsaSelectiveEditSetCentreRange(&e, range), 0);
  EXPECT_EQ(QsaSelectiveEditSetTargetRange(&e, range), 0);
  e.deviceSpace = kQsaSigLab;
  e.replaceLCh[0] = 50, e.replaceLCh[1] = 80, e.replaceLCh[2] = 2;
  return e;
}

double Weight(const QsaSelectiveEdit& e, double L, double C, double h) {
  const double colour[3] = {L, C, h};
  // Uses the limits that QsaSelectiveEditSetCentreRange stored in the record, so a record without
  // a centre range has nothing useful to weigh with.
  return QsaSelectiveEditWeight(e.centre, e.lowerA, e.upperA, colour);
}

// The callback on one Lab node; the result in LCh.
std::vector<double> ThroughNode(QsaSelectiveEditList* list, double L, double C, double h) {
  double lch[10] = {L, C, h}, lab[10] = {};
  QsaColorConvertTristimulus(kQsaSigLCh, lch, kQsaSigLab, lab);
  QsaColorRec out{};
  // The Lab colour is passed twice, as the node to change and as the colour on the other side, so
  // the weight is taken from the same colour that is moved.
  EXPECT_EQ(QsaSelectiveEditNodeProc(kQsaSigLab, lab, kQsaSigLab, &out, list, 0, lab), 0);
  double back[10] = {};
  QsaColorConvertTristimulus(kQsaSigLab, out.value, kQsaSigLCh, back);
  // The conversion may return a negative hue. Adding 360 before fmod brings -40 to 320, so the
  // tests can compare plain numbers.
  return {back[0], back[1], std::fmod(back[2] + 360, 360)};
}

TEST(SelectiveEditWeight, FullAtTheCentreNoneFarOutsideAndSmoothBetween) {
  QsaSelectiveEdit e = Edit(120);
  EXPECT_DOUBLE_EQ(Weight(e, 50, 40, 120), 1.0);
  // At the edge of the range the weight is exp(-25 / 121), about 0.81. The range is therefore not
  // a cut-off, and colours just outside it still move.
  EXPECT_NEAR(Weight(e, 60, 40, 120), std::exp(-std::pow(0.5 * 10, 2) / std::pow(11, 2)), 1e-12);
  EXPECT_LT(Weight(e, 50, 40, 300), 1e-3);
  EXPECT_LT(Weight(e, 100, 40, 120), 0.01);
  double previous = 1;
  for (double L = 50; L <= 100; L += 1) {  // falls monotonically, no step larger than 0.05
    const double w = Weight(e, L, 40, 120);
    EXPECT_LE(w, previous);
    EXPECT_LT(previous - w, 0.05);
    previous = w;
  }
}

TEST(SelectiveEditWeight, HueRangesWrapAcrossZero) {
  QsaSelectiveEdit e = Edit(5);  // range 335 .. 35 degrees
  // 355 and 15 are both ten degrees from 5. The weights match only if the distance is taken the
  // short way round the circle.
  EXPECT_NEAR(Weight(e, 50, 40, 355), Weight(e, 50, 40, 15), 1e-12);
  EXPECT_GT(Weight(e, 50, 40, 355), 0.8);
  EXPECT_LT(Weight(e, 50, 40, 185), 1e-3);
  double range[6];
  ASSERT_EQ(QsaSelectiveEditGetCentreRange(&e, range), 0);
  // The lower limit is stored as 335, so a plain difference from 5 would give -330 and not the 30
  // that was set.
  EXPECT_NEAR(range[4], 30, 1e-9);
  EXPECT_NEAR(range[5], 30, 1e-9);
  // A range from 10 to 9.9 degrees covers the whole circle.
  const double centre[3] = {50, 40, 10}, lower[3] = {40, 20, 10}, upper[3] = {60, 60, 9.9}, far[3] = {50, 40, 190};
  // Hue 190 is opposite the centre and would get almost nothing from a narrow range. Full weight
  // shows that 10 to 9.9 is read as nearly a full turn and not as an empty range.
  EXPECT_DOUBLE_EQ(QsaSelectiveEditWeight(centre, lower, upper, far), 1.0);
}

TEST(SelectiveEditNode, ProfileSideMovesColoursByTheirWeight) {
  QsaSelectiveEdit e = Edit(120);
  QsaSelectiveEditList list{&e, 1, 0, 0};
  // At the centre the weight is 1 and the whole step from centre to target applies: +10 in L, 0 in
  // C and +20 in h.
  std::vector<double> centre = ThroughNode(&list, 50, 40, 120);
  EXPECT_NEAR(centre[0], 60, 1e-6);
  EXPECT_NEAR(centre[1], 40, 1e-6);
  EXPECT_NEAR(centre[2], 140, 1e-6);
  std::vector<double> far = ThroughNode(&list, 50, 40, 300);
  EXPECT_NEAR(far[0], 50, 0.01);
  EXPECT_NEAR(far[2], 300, 0.01);
  // Twenty degrees from the centre is inside the range but off its middle, so L must rise by a
  // part of the 10 only.
  std::vector<double> between = ThroughNode(&list, 50, 40, 140);
  EXPECT_GT(between[0], 50.5);
  EXPECT_LT(between[0], 59.5);
  // From 10 to 0 degrees: the hue moves by -10, not by +350.
  QsaSelectiveEdit back = Edit(10);
  QsaSelectiveEditSetTarget(&back, 60, 40, 0, false);
  QsaSelectiveEditList one{&back, 1, 0, 0};
  std::vector<double> moved = ThroughNode(&one, 50, 40, 10);
  // A hue of zero may come back as a tiny positive angle or as one just below 360, so the distance
  // to zero is measured in both directions.
  EXPECT_NEAR(std::min(moved[2], 360 - moved[2]), 0, 1e-6);
  // Inverted, the record takes the target back to the centre.
  QsaSelectiveEditList inverted{&e, 1, 0, 1};
  // The last list member set to 1 swaps the roles of centre and target. The colour starts at the
  // target (60, 40, 140), where the swapped record has full weight.
  std::vector<double> undone = ThroughNode(&inverted, 60, 40, 140);
  EXPECT_NEAR(undone[0], 50, 1e-6);
  EXPECT_NEAR(undone[2], 120, 1e-6);
}

TEST(SelectiveEditNode, DeviceSideShiftsReplacesAndRefuses) {
  QsaSelectiveEdit e = Edit(120);
  e.deviceSpace = kQsaSigCMYK;
  // On the device side the shift is toColour minus fromColour times the weight. Here it is +20, so
  // 50 becomes 70, while channels with equal values stay as they are.
  e.fromColour[0] = 10, e.toColour[0] = 30;
  e.replaceColour[3] = 100;
  QsaSelectiveEditList list{&e, 1, 0, 0};
  // The weight comes from the Lab colour on the other side of the table and not from the CMYK
  // values. This one is the record's centre, so the shift applies in full.
  double centreLab[10] = {}, lch[10] = {50, 40, 120};
  QsaColorConvertTristimulus(kQsaSigLCh, lch, kQsaSigLab, centreLab);
  const double cmyk[10] = {50, 20, 20, 0};
  QsaColorRec out{};
  ASSERT_EQ(QsaSelectiveEditNodeProc(kQsaSigCMYK, cmyk, kQsaSigCMYK, &out, &list, kQsaSigLab, centreLab), 0);
  EXPECT_NEAR(out.value[0], 70, 1e-9);
  EXPECT_NEAR(out.value[1], 20, 1e-9);
  // The list points to e, so the change takes effect without building a new list. The node now
  // takes replaceColour in place of a shift.
  e.replaceMode = 1;
  ASSERT_EQ(QsaSelectiveEditNodeProc(kQsaSigCMYK, cmyk, kQsaSigCMYK, &out, &list, kQsaSigLab, centreLab), 0);
  EXPECT_EQ(out.value[3], 100);
  // The node's space must match the record's deviceSpace. CMYK amounts applied to RGB channels
  // would be meaningless, so the call is refused.
  EXPECT_EQ(QsaSelectiveEditNodeProc(kQsaSigRGB, cmyk, kQsaSigRGB, &out, &list, kQsaSigLab, centreLab),
            kQsaBadArgument);
  EXPECT_EQ(QsaSelectiveEditNodeProc(kQsaSigCMYK, cmyk, kQsaSigCMYK, nullptr, &list, kQsaSigLab, centreLab),
            kQsaBadArgument);
  // A record of space 0 is skipped and the result keeps what it held.
  e.space = 0;
  QsaColorRec kept{};
  kept.value[0] = 7;
  ASSERT_EQ(QsaSelectiveEditNodeProc(kQsaSigCMYK, cmyk, kQsaSigCMYK, &kept, &list, kQsaSigLab, centreLab), 0);
  EXPECT_EQ(kept.value[0], 7);
}

TEST(SelectiveEditRecords, InvertTwiceReverseCopyAndAlternates) {
  QsaSelectiveEdit e = Edit(120), once, twice;
  e.fromColour[0] = 1, e.toColour[0] = 2, e.replaceColour[0] = 3, e.altFromColour[0] = 4;
  // Inversion swaps centre with target and fromColour with toColour, but leaves replaceColour
  // alone, as that has no opposite.
  QsaSelectiveEditInvert(&e, &once);
  EXPECT_EQ(once.centre[2], e.target[2]);
  EXPECT_EQ(once.fromColour[0], 2);
  EXPECT_EQ(once.replaceColour[0], 3);
  QsaSelectiveEditInvert(&once, &twice);
  // Compares the whole record byte for byte, so inversion must also carry over the fields it does
  // not swap.
  EXPECT_EQ(std::memcmp(&twice, &e, sizeof e), 0);
  QsaSelectiveEdit list[2] = {Edit(10), Edit(20)}, reversed[2];
  ASSERT_EQ(QsaSelectiveEditsReverseCopy(list, reversed, 2), 0);
  EXPECT_EQ(reversed[0].centre[2], 20);
  // A count of zero is an error here and not an empty success.
  EXPECT_EQ(QsaSelectiveEditsReverseCopy(list, reversed, 0), kQsaBadArgument);
  list[0].altSpace = kQsaSigCMYK;
  list[0].altToColour[1] = 9;
  // The alternate space and colours take the place of the device ones, which lets one record serve
  // the other side of a table.
  QsaSelectiveEditsUseAlternates(list, 2);
  EXPECT_EQ(list[0].deviceSpace, kQsaSigCMYK);
  EXPECT_EQ(list[0].toColour[1], 9);
}

}  // namespace
