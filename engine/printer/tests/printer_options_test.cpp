// The printer option records, the solver switches read from the session
// and the separation sub-tree.
#include "engine/printer/printer_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/api/option_store.h"

namespace {

TEST(PrinterOptions, MulticolorDefaults) {
  QsaMulticolorOptions options;
  // Fills the record with a non-zero pattern first, so a field that the initialiser leaves out
  // shows up instead of passing as 0.
  std::memset(static_cast<void*>(&options), 0x5a, sizeof(options));
  QsaInitMulticolorOptions(&options);
  EXPECT_EQ(options.useSeparation, 0);
  EXPECT_EQ(options.separation, nullptr);
  EXPECT_EQ(options.totalInkLimit, 1000.0);
  for (int k = 0; k < kQsaInkChannels; ++k) {
    EXPECT_EQ(options.inkLimits[k], 100.0);
    EXPECT_EQ(options.inkPriorities[k], 1.0);
    EXPECT_EQ(options.preferenceOffsets[k], 0.0);
  }
  EXPECT_EQ(options.inkCostFlag + options.preferenceFlag + options.robustnessFlag + options.metamerismFlag, 0);
  EXPECT_EQ(options.metamerismLight1[0], 24.5);
  EXPECT_EQ(options.metamerismLight1[18], 100.0);  // 560 nm
  EXPECT_EQ(options.metamerismLight1[35], 86.5);
  EXPECT_EQ(options.metamerismLight2[16], 40.18);
  EXPECT_EQ(options.metamerismLight2[35], 0.23);
}

TEST(PrinterOptions, SolverDefaultsAndSessionOptions) {
  // A null record is accepted and reported as success.
  EXPECT_EQ(QsaInitMcsOptions(nullptr), kQsaOk);
  McsOptions options;
  ASSERT_EQ(QsaInitMcsOptions(&options), kQsaOk);
  EXPECT_EQ(options.GamutScoreLimit, 51076.0);
  EXPECT_EQ(options.PtPerDim, 15.0);
  EXPECT_EQ(options.MaxErrSolver, 5.0);
  EXPECT_EQ(options.OptAlg, 0);
  EXPECT_EQ(options.leastSquares, 1);
  EXPECT_EQ(options.weight, 3.0);
  EXPECT_EQ(options.PriorityOffset, 40.0);
  // Eight switches adding up to 8 stand for all of them being on by default; the next check does
  // the same for those that are off.
  EXPECT_EQ(options.UseGopDirect + options.UseTcForOpt + options.SmInt + options.StickyDev + options.Clean +
                options.Smooth + options.FillCoarse + options.BlackLowWeight,
            8);
  EXPECT_EQ(options.DontUseTc + options.SmIntForOpt + options.NoEdges + options.TestParam, 0);

  TsmSession* session = TsmNewSession(0);
  ASSERT_NE(session, nullptr);
  ASSERT_EQ(TsmSetOption(session, ".MCS_OptAlg", "2"), kQsaOk);
  ASSERT_EQ(TsmSetOption(session, ".MCS_MaxErrSolver", "2.5"), kQsaOk);
  ASSERT_EQ(TsmSetOption(session, ".MCS_PtPerDim", "9"), kQsaOk);
  ASSERT_EQ(TsmSetOption(session, ".MCS_DontUseTc", "1"), kQsaOk);
  // The reader works on top of the values already in the record, so the defaults must be set
  // first.
  ASSERT_EQ(QsaReadMcsOptions(&options, session), kQsaOk);
  EXPECT_EQ(options.OptAlg, 2);
  // leastSquares follows OptAlg: it is 1 for algorithm 0 and 0 for algorithm 2.
  EXPECT_EQ(options.leastSquares, 0);
  // No weight key has been set, yet the 3.0 from the defaults is replaced, so the weight does not
  // follow the rule for unset keys checked below.
  EXPECT_EQ(options.weight, 10.0);  // the reader's default of the squared weight
  EXPECT_EQ(options.MaxErrSolver, 2.5);
  EXPECT_EQ(options.PtPerDim, 9.0);
  EXPECT_EQ(options.DontUseTc, 1);
  EXPECT_EQ(options.GamutScoreLimit, 51076.0);  // unset keys keep the field
  // Back to algorithm 0, which turns leastSquares on again and takes the weight from
  // .MCS_WeightOptLin.
  ASSERT_EQ(TsmSetOption(session, ".MCS_OptAlg", "0"), kQsaOk);
  ASSERT_EQ(TsmSetOption(session, ".MCS_WeightOptLin", "4.5"), kQsaOk);
  ASSERT_EQ(QsaReadMcsOptions(&options, session), kQsaOk);
  EXPECT_EQ(options.leastSquares, 1);
  EXPECT_EQ(options.weight, 4.5);
  TsmFreeSession(session);
}

// Written items read back through the separation's own settings reader;
// the doubles keep every digit.
TEST(SeparationNode, WritesTheEightItemsAndReadsBack) {
  QsaSeparationParam* param = QsaSeparationParamNew();
  ASSERT_NE(param, nullptr);
  // The four ink maxima 100, 95, 90 and 120 add up to the 405 expected for MaxCMYK.
  ASSERT_EQ(QsaSeparationParamSetup(param, 3, 0.35, 0.7, 100, 95, 90, 120, 0, nullptr, nullptr), kQsaOk);
  QsaPropertyTree* tree = QsaNewPropertyTree();
  ASSERT_EQ(QsaWriteSeparationParams(param, tree), kQsaOk);
  QsaPropertyTree* node = QsaGetSubTree(tree, "Separation");
  ASSERT_NE(node, nullptr);
  const char* names[] = {"SepID", "StartK", "WidthK", "MaxC", "MaxM", "MaxY", "MaxK", "MaxCMYK"};
  ASSERT_EQ(node->count, 8);
  // Checks the order of the items as well as their names.
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(QsaGetPropertyNameAt(node, i), names[i]);
  EXPECT_EQ(QsaGetIntegerProperty(node, "SepID", -1), 3);
  // The text shows the double nearest to 0.35 with 18 digits. A double needs 17 to survive a round
  // trip, so the values read back below can be compared with ==.
  EXPECT_EQ(std::string(QsaGetStringProperty(node, "StartK", "")), "0.349999999999999978");
  EXPECT_EQ(QsaGetDoubleProperty(node, "MaxCMYK", 0), 405.0);  // the plain sum, above 400

  QsaSeparationParam* back = QsaSeparationParamNew();
  ASSERT_EQ(QsaSeparationParamFromSettings(back, tree), kQsaOk);
  EXPECT_EQ(back->type, 3);
  EXPECT_EQ(back->startK, 0.35);
  EXPECT_EQ(back->widthK, 0.7);
  EXPECT_EQ(back->maxK, 120);
  QsaSeparationParamFree(back);

  // Writing again updates the same sub-tree.
  param->maxC = 80;
  ASSERT_EQ(QsaWriteSeparationParams(param, tree), kQsaOk);
  // With maxC at 80 the sum is 80 + 95 + 90 + 120 = 385. The tree still has one entry, so the old
  // node was reused, not joined by a second one.
  EXPECT_EQ(QsaGetDoubleProperty(QsaGetSubTree(tree, "Separation"), "MaxCMYK", 0), 385.0);
  EXPECT_EQ(tree->count, 1);

  // A missing record or tree is a bad argument (not a cancel), and nothing
  // is written.
  QsaPropertyTree* untouched = QsaNewPropertyTree();
  EXPECT_EQ(QsaWriteSeparationParams(nullptr, untouched), kQsaBadArgument);
  EXPECT_EQ(untouched->count, 0);
  EXPECT_EQ(QsaWriteSeparationParams(param, nullptr), kQsaBadArgument);
  QsaDisposePropertyTree(untouched, true);
  QsaDisposePropertyTree(tree, true);
  QsaSeparationParamFree(param);
}

}  // namespace
