// Saving from the editor's done page: the name field, the proposed file
// name, the save note and the write through a temporary file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "framework/core/property_tree.h"
#include "framework/core/property_text.h"
#include "colorlib/icc/tag_values.h"
#include "wizard/core/vx_profile_namer.h"
#include "wizard/core/vx_profile_stamp.h"
#include "wizard/print/tests/editor_test_profiles.h"
#include "wizard/print/vx_editor_save.h"
#include "wizard/print/vx_editor_wizard_data.h"

namespace {

using editor_test::Location;
using editor_test::WriteProfile;

// One call takes out at most one forbidden character and returns whether it did, so the text is
// finished only when a call returns false. The caret has to stay beside the same neighbours while
// characters before it disappear.
TEST(EditorSave, ForbiddenNameCharactersGoOneAtATime) {
  struct Case {
    const char* typed;
    size_t caret;
    const char* kept;
    size_t caretAfter;
    int removals;
  };
  // The caret moves back only for characters removed in front of it. In "ab:c" it stands at 3,
  // behind the colon, and ends at 2; in "x/y\z" it stands at 1, before both slashes, and stays
  // there although two characters go.
  const Case cases[] = {{"ab:c", 3, "abc", 2, 1},   {"a:b:c", 5, "abc", 3, 2}, {"x/y\\z", 1, "xyz", 1, 2},
                        {"plain name", 4, "plain name", 4, 0}, {"<*?\"|>", 6, "", 0, 6}};
  for (const Case& c : cases) {
    std::string text = c.typed;
    size_t caret = c.caret;
    int beeps = 0;
    while (VxRemoveForbiddenNameCharacter(&text, &caret)) ++beeps;  // each put-back notifies again
    EXPECT_EQ(text, c.kept) << c.typed;
    EXPECT_EQ(caret, c.caretAfter) << c.typed;
    EXPECT_EQ(beeps, c.removals) << c.typed;
  }
}

// The extension is added, not exchanged, so "x.txt" keeps its own ending. An existing icc or icm
// ending counts in either letter case, but needs its dot: the bare name "icc" still gets one.
// Forbidden characters become underscores here, while the name field drops them.
TEST(EditorSave, ProposedNamesEndInAProfileExtension) {
  const std::pair<const char*, const char*> cases[] = {{"x.txt", "x.txt.ICC"},
                                                      {"Paper", "Paper.ICC"},
                                                      {"Paper.icm", "Paper.icm"},
                                                      {"Paper.Icc", "Paper.Icc"},
                                                      {"icc", "icc.ICC"},
                                                      {"a/b:c", "a_b_c.ICC"}};
  for (const auto& [name, proposed] : cases) EXPECT_EQ(VxProposedProfileFileName(name), proposed);
}

std::string ParametersText(QsaProfileRec* profile) {
  // The buffer starts zeroed and the call's status is not looked at, so a tag that writes nothing
  // reads as an empty string.
  char text[512] = {};
  QsaICCGetTextTag(profile, QsaFourCC("Pmtr"), text, sizeof text);
  return text;
}

TEST(EditorSave, SaveNoteGoesIntoTheParametersTag) {
  struct Case {
    const char* parameters;
    const char* expected;
  };
  // Three states of the tag: absent, where the settings are created; readable settings, where
  // LastSave joins the existing entries; and other text, which is kept word for word and gets a
  // date line appended instead of a LastSave entry.
  const Case cases[] = {{nullptr, "LastSave = \"1.2.2027\"\n"},
                        {"ProfilerType = 1\n", "ProfilerType = 1\nLastSave = \"1.2.2027\"\n"},
                        {"made by hand {", "made by hand {\r\n1.2.2027\tSaved"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const QsaProfileLocation location =
        Location(WriteProfile("note" + std::to_string(n++) + ".icc", "prtr", "CMYK", c.parameters));
    QsaProfileRec* profile = nullptr;
    ASSERT_EQ(QsaICCOpenProfile(&profile, &location), kQsaOk);
    ASSERT_EQ(VxAddSaveNote(profile, "1.2.2027"), kQsaOk);
    // The settings text has the platform's line ends; the saved line always CR LF.
    std::string text = ParametersText(profile);
    // Only the settings cases are brought to plain LF, by erasing the CR of each pair. The
    // appended line is expected with its CR LF and is compared untouched.
    if (!std::strstr(c.expected, "\r"))
      for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n")) text.erase(at, 1);
    EXPECT_EQ(text, c.expected);
    QsaICCFreeProfile(profile);
  }
}

// The first half saves with no profile in the data, which must fail without setting isSaved or
// leaving a file. The second half saves a real profile and judges it by what is read back from
// disk.
TEST(EditorSave, SavedProfileCarriesNameAndNoteAndTheFlag) {
  TVxEditorWizardData data;
  const std::string destination = temp_names::UniqueTempPath("saved edit.icc");
  // A file left at this path would make the later check for its absence fail, whatever the refused
  // save did.
  std::remove(destination.c_str());
  EXPECT_EQ(VxSaveEditedProfile(&data, "name", destination.c_str()), kQsaNullRecord);
  EXPECT_EQ(data.isSaved, 0);
  EXPECT_FALSE(std::ifstream(destination).good());
  const QsaProfileLocation source = Location(WriteProfile("to edit.icc", "prtr", "CMYK"));
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(QsaICCOpenProfile(&profile, &source), kQsaOk);
  // The profile is handed to the data here, and the test does not free it afterwards; it frees
  // only the copy it opens itself from the saved file.
  data.ReplaceEditedProfile(profile);
  ASSERT_EQ(VxSaveEditedProfile(&data, "Edited paper", destination.c_str()), kQsaOk);
  EXPECT_EQ(data.isSaved, 1);
  const QsaProfileLocation saved = Location(destination);
  QsaProfileRec* back = nullptr;
  ASSERT_EQ(QsaICCOpenProfile(&back, &saved), kQsaOk);
  char description[254] = {};
  QsaICCGetDescription(back, description);
  EXPECT_STREQ(description, "Edited paper");
  QsaPropertyTree* tree = QsaNewPropertyTree();
  ASSERT_EQ(QsaICCGetSettingsFromTextTag(tree, back, QsaFourCC("Pmtr")), kQsaOk);
  // The save call takes no date, so the note is compared with VxTodayText() and not with a fixed
  // text as in the test above.
  EXPECT_STREQ(QsaGetStringProperty(tree, "LastSave", ""), VxTodayText().c_str());
  QsaDisposePropertyTree(tree, true);
  QsaICCFreeProfile(back);
  EXPECT_EQ(VxSaveToTemporaryFile(nullptr, &data, "x"), kQsaBadArgument);
}

// A stamp still true to the colour tags is renewed; one that no longer
// matches them is removed.
TEST(EditorSave, StampIsKeptOnlyWhileItMatches) {
  // Both passes stamp the same profile in the same way; the second then alters a curve, so any
  // difference in the result comes from that change alone.
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed);
    const std::string path = WriteProfile("stamped.icc", "prtr", "CMYK");
    QsaProfileLocation location = Location(path);
    QsaProfileRec* profile = nullptr;
    ASSERT_EQ(QsaICCOpenProfile(&profile, &location), kQsaOk);
    const uint16_t ramp[3] = {0, 30000, 65535};
    ASSERT_EQ(QsaICCSetCurveTag(profile, QsaFourCC("rTRC"), 3, ramp), kQsaOk);
    ASSERT_EQ(QsaICCLoadAllTags(profile), kQsaOk);
    // The stamp has to come after the curve is set and the tags are loaded, because a later change
    // to the curve makes it stale. The changed pass does just that by moving the middle point from
    // 30000 to 20000.
    ASSERT_EQ(QsaWriteProfileStamp(profile, kQsaStampAllTags), kQsaOk);
    if (changed) {
      const uint16_t other[3] = {0, 20000, 65535};
      ASSERT_EQ(QsaICCSetCurveTag(profile, QsaFourCC("rTRC"), 3, other), kQsaOk);
    }
    TVxEditorWizardData data;
    data.ReplaceEditedProfile(profile);
    const std::string destination = temp_names::UniqueTempPath("stamped_saved.icc");
    ASSERT_EQ(VxSaveEditedProfile(&data, "Stamped", destination.c_str()), kQsaOk);
    const QsaProfileLocation saved = Location(destination);
    QsaProfileRec* back = nullptr;
    ASSERT_EQ(QsaICCOpenProfile(&back, &saved), kQsaOk);
    int32_t kind = 0;
    EXPECT_EQ(QsaCheckProfileStamp(back, &kind), changed ? kQsaAnsweredNo : kQsaOk);
    if (!changed) EXPECT_EQ(kind, kQsaStampAllTags);
    int found = 0;
    // The check's answer alone does not tell a stale stamp from a missing one, so the tag itself
    // is looked up: it must be gone after the change and present without it.
    QsaICCFindTag(back, QsaFourCC("kvps"), &found);
    EXPECT_EQ(found != 0, !changed);
    QsaICCFreeProfile(back);
  }
}

TEST(EditorSave, VariationSetRoundTripsThroughItsFile) {
  // Both signs, zero and 100 either way are covered, so a lost sign or a clipped value would show
  // after the trip through the text file.
  const int16_t values[kVxVariationCount] = {12, -25, 100, 0, -1, 7, -100};
  QsaPropertyTree* tree = VxVariationSetTree(values);
  ASSERT_NE(tree, nullptr);
  const std::string path = temp_names::UniqueTempPath("variations.txt");
  ASSERT_EQ(QsaWritePropertyTreeToFile(tree, path.c_str()), kQsaOk);
  QsaDisposePropertyTree(tree, true);
  // The values are read into a new tree after the first is disposed of, so they can come only from
  // the file.
  QsaPropertyTree* read = QsaNewPropertyTree();
  ASSERT_EQ(QsaReadPropertyTreeFromFile(read, path.c_str()), kQsaOk);
  QsaRemoveProperty(read, "Contrast");  // a missing key reads as 0
  int16_t back[kVxVariationCount] = {};
  VxReadVariationSet(read, back);
  // Contrast is the second value, so -25 turns into 0 and the other six stay in place. Reading by
  // position instead of by key would move 100 up into its slot.
  const int16_t expected[kVxVariationCount] = {12, 0, 100, 0, -1, 7, -100};
  for (int i = 0; i < kVxVariationCount; ++i) EXPECT_EQ(back[i], expected[i]) << kVxVariationNames[i];
  QsaDisposePropertyTree(read, true);
}

}  // namespace
