// The multicolour exports: the engine made on first use, the ink-set
// codes, the checks of counts and indexes, the ink set of a measurement
// file and the separation shared with both ink sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "engine/api/handle_engine.h"
#include "engine/api/tests/owned_handle.h"
#include "engine/api/tsmcore.h"
#include "framework/platform/tests/temp_names.h"

namespace {

// Fetches the handle's engine through the untyped pointer export and casts it back. The result
// stays null when the export writes nothing, and it is only borrowed, so no test here deletes it.
GopEngine* EngineOf(TsmHandle* handle) {
  void* engine = nullptr;
  TSMGetGopPointer(handle, &engine, nullptr);
  return static_cast<GopEngine*>(engine);
}

}  // namespace

// One handle goes through the whole table, so each round also shows that a new code replaces the
// ink set of the round before.
TEST(MulticolorExports, InkSetCodesAndInkCounts) {
  Handle printer(TSMInit(kTsmPrinter));
  // Neither start value is an expected answer, so a first call that returned kQsaOk without
  // writing would be noticed.
  int16_t code = -1, count = -1;
  EXPECT_EQ(TSMMcGetColorSpace(printer.get(), &code), kQsaBadArgument);  // no engine yet
  // readBack differs from code only for 9: a code without an ink set of its own ends as 0, the
  // six-ink Hexa set. Signatures have four characters, so the five-ink ones carry a trailing
  // space.
  const struct {
    int16_t code, readBack, inks;
    const char* signature;
  } cases[] = {{1, 1, 5, "C*R "}, {2, 2, 5, "C*G "}, {3, 3, 5, "C*B "}, {4, 4, 6, "C*RG"},
               {5, 5, 6, "C*RB"}, {6, 6, 6, "C*GB"}, {7, 7, 7, "C*R*"}, {9, 0, 6, "Hexa"}, {0, 0, 6, "Hexa"}};
  for (const auto& c : cases) {
    ASSERT_EQ(TSMMcSetColorSpace(printer.get(), c.code), kQsaOk) << c.code;
    ASSERT_EQ(TSMMcGetColorSpace(printer.get(), &code), kQsaOk);
    EXPECT_EQ(code, c.readBack);
    ASSERT_EQ(TSMMcGetInkCount(printer.get(), &count), kQsaOk);
    EXPECT_EQ(count, c.inks) << c.code;
    // The exports answer with one code and one count, so both ink sets are inspected directly to
    // show that neither was left behind.
    const GopEngine* engine = EngineOf(printer.get());
    EXPECT_EQ(engine->characterisedInks.GetColorSpace(), QsaStringToSignature(c.signature));
    EXPECT_EQ(engine->replacementInks.GetColorSpace(), QsaStringToSignature(c.signature));
  }
  // An engine exists by now, so these two refusals come from the null output and not from a
  // missing engine.
  EXPECT_EQ(TSMMcGetColorSpace(printer.get(), nullptr), kQsaBadArgument);
  EXPECT_EQ(TSMMcGetInkCount(printer.get(), nullptr), kQsaBadArgument);
}

TEST(MulticolorExports, SequencesLimitsAndNamesAreChecked) {
  Handle printer(TSMInit(kTsmPrinter));
  int16_t order[6] = {}, read[6] = {};
  EXPECT_EQ(TSMMcGetInkSequence(printer.get(), 6, read), kQsaBadArgument);  // no engine yet
  ASSERT_EQ(TSMMcSetColorSpace(printer.get(), 4), kQsaOk);                 // six inks
  // The reversed order differs from the initial 0 to 5 at every position, so a refused call that
  // still stored something would show.
  const int16_t wanted[6] = {5, 4, 3, 2, 1, 0};
  // The count must equal the number of inks: 5 is refused for a six-ink set although the array
  // holds enough entries.
  EXPECT_EQ(TSMMcSetInkSequence(printer.get(), 5, wanted), kQsaBadArgument);
  ASSERT_EQ(TSMMcGetInkSequence(printer.get(), 6, order), kQsaOk);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(order[i], i);  // unchanged
  ASSERT_EQ(TSMMcSetInkSequence(printer.get(), 6, wanted), kQsaOk);
  EXPECT_EQ(TSMMcGetInkSequence(printer.get(), 5, read), kQsaBadArgument);
  ASSERT_EQ(TSMMcGetInkSequence(printer.get(), 6, read), kQsaOk);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(read[i], wanted[i]);
  // A reversal is its own inverse, so ink 0 and position 5 belong together in whichever direction
  // the array is read.
  EXPECT_EQ(EngineOf(printer.get())->characterisedInks.GetInkPosition(0), 5);  // both sets

  double limit = 0;
  // With six inks the valid indexes are 0 to 5, so these are the nearest values outside on either
  // side.
  for (int16_t index : {-1, 6}) {
    EXPECT_EQ(TSMMcSetIndividualInkLimit(printer.get(), index, 50), kQsaBadArgument) << index;
    EXPECT_EQ(TSMMcGetIndividualInkLimit(printer.get(), index, &limit), kQsaBadArgument) << index;
    EXPECT_EQ(TSMMcSetChannelName(printer.get(), index, "Orange"), kQsaBadArgument) << index;
  }
  ASSERT_EQ(TSMMcSetIndividualInkLimit(printer.get(), 5, 70), kQsaOk);
  ASSERT_EQ(TSMMcGetIndividualInkLimit(printer.get(), 5, &limit), kQsaOk);
  EXPECT_EQ(limit, 70);

  // Eight bytes hold seven characters and the terminator, so the ten characters of "Orange ink"
  // come back as "Orange " with its space.
  char name[8] = "x";
  EXPECT_EQ(TSMMcGetChannelName(printer.get(), -1, name, sizeof name), kQsaBadArgument);
  EXPECT_EQ(TSMMcGetChannelName(printer.get(), 0, nullptr, 8), kQsaBadArgument);
  EXPECT_EQ(TSMMcSetChannelName(printer.get(), 4, nullptr), kQsaBadArgument);
  ASSERT_EQ(TSMMcSetChannelName(printer.get(), 4, "Orange ink"), kQsaOk);
  ASSERT_EQ(TSMMcGetChannelName(printer.get(), 4, name, sizeof name), kQsaOk);
  EXPECT_STREQ(name, "Orange ");  // cut to the buffer

  double total = 0;
  ASSERT_EQ(TSMMcSetTotalInkLimit(printer.get(), 250), kQsaOk);
  ASSERT_EQ(TSMMcGetTotalInkLimit(printer.get(), &total), kQsaOk);
  // The reading export is held against the replacement inks' own answer rather than against 250;
  // the number as set is looked up in the characterised inks.
  EXPECT_EQ(total, EngineOf(printer.get())->replacementInks.GetTotalInkLimit());
  EXPECT_EQ(EngineOf(printer.get())->characterisedInks.GetTotalInkLimitSetting(), 250);
  EXPECT_EQ(TSMMcGetTotalInkLimit(printer.get(), nullptr), kQsaBadArgument);
}

// The other arguments are usable values, which leaves the null handle as the reason for each
// refusal.
TEST(MulticolorExports, NullHandlesAnswer20003) {
  int16_t code = 0, order[6] = {};
  double value = 0;
  char name[8];
  EXPECT_EQ(TSMInitMulticolor(nullptr, "x.txt"), kQsaBadArgument);
  EXPECT_EQ(TSMMcSetColorSpace(nullptr, 1), kQsaBadArgument);
  EXPECT_EQ(TSMMcGetColorSpace(nullptr, &code), kQsaBadArgument);
  EXPECT_EQ(TSMMcGetInkCount(nullptr, &code), kQsaBadArgument);
  EXPECT_EQ(TSMMcSetTotalInkLimit(nullptr, 300), kQsaBadArgument);
  EXPECT_EQ(TSMMcGetTotalInkLimit(nullptr, &value), kQsaBadArgument);
  EXPECT_EQ(TSMMcSetInkSequence(nullptr, 6, order), kQsaBadArgument);
  EXPECT_EQ(TSMMcGetInkSequence(nullptr, 6, order), kQsaBadArgument);
  EXPECT_EQ(TSMMcSetIndividualInkLimit(nullptr, 0, 50), kQsaBadArgument);
  EXPECT_EQ(TSMMcGetIndividualInkLimit(nullptr, 0, &value), kQsaBadArgument);
  EXPECT_EQ(TSMMcSetChannelName(nullptr, 0, "a"), kQsaBadArgument);
  EXPECT_EQ(TSMMcGetChannelName(nullptr, 0, name, sizeof name), kQsaBadArgument);
}

TEST(MulticolorExports, InkSetOfAMeasurementFileAndTheSharedSeparation) {
  Handle printer(TSMInit(kTsmPrinter));
  // The path is never created, so opening it has to fail. The engine is made all the same and
  // holds the Hexa set.
  const std::string missing = temp_names::UniqueTempPath("no such ink file.txt");
  EXPECT_NE(TSMInitMulticolor(printer.get(), missing.c_str()), kQsaOk);
  // This pointer is used until the end of the test, so it relies on the later successful load
  // filling the same engine instead of making another.
  const GopEngine* engine = EngineOf(printer.get());
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->characterisedInks.GetColorSpace(), QsaStringToSignature("Hexa"));
  EXPECT_EQ(engine->replacementInks.GetColorSpace(), QsaStringToSignature("Hexa"));

  const std::string path = temp_names::UniqueTempPath("multicolour ink set.txt");
  {
    // The inner scope closes the stream, which puts the text on disk before the export reads it.
    std::ofstream file(path);
    file << "CGATS.17\n"
            "QSAMCOPTIONS \"InkControl = 2\"\n"
            "QSAMCCHANNEL05 \"InkName = 'Orange'\"\n"
            "QSAMCCMYKSEPARATION \"UseCMYKSep = true\"\n"
            "NUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\nSAMPLE_ID 5CLR_1 5CLR_2 5CLR_3 5CLR_4 5CLR_5\nEND_DATA_FORMAT\n"
            "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 0 0 0 0 0\nEND_DATA\n";
  }
  ASSERT_EQ(TSMInitMulticolor(printer.get(), path.c_str()), kQsaOk);
  // The checks below work from what was loaded, so the file can go at once.
  std::remove(path.c_str());
  char name[32];
  // Channels are numbered from 1 in the file and from 0 in the exports, so QSAMCCHANNEL05 is index
  // 4.
  ASSERT_EQ(TSMMcGetChannelName(printer.get(), 4, name, sizeof name), kQsaOk);
  EXPECT_STREQ(name, "Orange");
  EXPECT_EQ(engine->characterisedInks.GetColorSpace(), QsaStringToSignature("5CLR"));
  int16_t type = -1;
  double startK = 0, maxK = 0;
  // Outputs that are not wanted are passed as null.
  TSMGetCMYKSeparationParam(printer.get(), &type, nullptr, &startK, nullptr, nullptr, nullptr, &maxK);
  EXPECT_EQ(maxK, engine->replacementInks.Separation()->maxK);  // the file's separation is the handle's

  // The values 90 and 95 arrive as maxC and maxK, and must reach both ink sets without another
  // load.
  ASSERT_EQ(TSMSetCMYKSeparation(printer.get(), 2, 1.0, 35, 90, 85, 80, 95), kQsaOk);
  // The list holds addresses, so the engine's own ink sets are checked and not copies.
  for (const TColorantList* list : {&engine->characterisedInks, &engine->replacementInks}) {
    EXPECT_EQ(list->Separation()->maxK, 95);
    EXPECT_EQ(list->Separation()->maxC, 90);
  }
  // The numbers of the predefined separation are not repeated here; the handle's maxC is read back
  // and compared with that of the ink set.
  TSMSetPredefinedSeparation(printer.get(), 1);
  double handleMaxC = 0;
  TSMGetCMYKSeparationParam(printer.get(), nullptr, nullptr, nullptr, &handleMaxC, nullptr, nullptr, nullptr);
  EXPECT_EQ(engine->replacementInks.Separation()->maxC, handleMaxC);
}

TEST(MulticolorExports, AnEngineTheHandleMadeLeavesWithIt) {
  Handle printer(TSMInit(kTsmPrinter));
  ASSERT_EQ(TSMMcSetColorSpace(printer.get(), 1), kQsaOk);
  // Declared after the handle, this engine would be destroyed before it at the end of the scope.
  // The explicit reset below ends the handle while the engine still exists.
  GopEngine own;
  TSMSetGopPointer(printer.get(), &own, 1);  // the handle's engine is freed here
  EXPECT_EQ(EngineOf(printer.get()), &own);
  EXPECT_EQ(TsmActiveEngine(printer.get()), &own);
  // The pointer is the same, but a last argument of 0 switches the engine off, so no active engine
  // is reported.
  TSMSetGopPointer(printer.get(), &own, 0);
  EXPECT_EQ(TsmActiveEngine(printer.get()), nullptr);
  printer.reset();  // the caller's engine stays the caller's
  // Reading a member after the handle is gone shows that the engine outlived it; the test itself
  // never sets outputMode.
  EXPECT_EQ(own.outputMode, 3);
}
