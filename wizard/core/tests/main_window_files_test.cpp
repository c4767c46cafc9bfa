// The portable parts of the main wizard window: help pages and texts, the
// kept wizard choice, the data folders and the help folder of the
// instrument.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/property_tree.h"
#include "wizard/core/vx_current_instrument.h"
#include "wizard/core/vx_help_files.h"
#include "wizard/core/vx_path.h"
#include "wizard/core/vx_wizard_selection.h"

namespace fs = std::filesystem;

namespace {

// Emptying the folder first keeps files of an earlier run out of the page counts and existence
// checks below. A second call with the same name erases what the first one's test wrote, so each
// test uses its own name.
fs::path FreshFolder(const char* name) {
  fs::path folder = fs::path(TEST_OUTPUT_DIR) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// Binary mode keeps each "\r\n" as two bytes, so a text can be compared byte for byte after
// reading. The unnamed stream closes at the end of the statement, so the file is complete before
// the caller reads it.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(HelpFiles, PageNamesAreStepWithANumberFrom1To65535) {
  // The cases sit on the edges of the range: 1 and 65535 pass, 0 and 65536 fail. Letter case and
  // leading zeros do not matter, but everything between "Step" and ".txt" must be digits, so
  // "Step3a.txt" fails.
  struct Case {
    const char* name;
    bool page;
  } cases[] = {{"Step1.txt", true},   {"Step65535.txt", true}, {"step7.TXT", true},    {"Step007.txt", true},
               {"Step0.txt", false},  {"StepA.txt", false},    {"Step.txt", false},    {"Step65536.txt", false},
               {"Step2.jpg", false},  {"Step3a.txt", false},   {"Help1.txt", false},   {"StepTitle.txt", false}};
  for (const Case& c : cases) EXPECT_EQ(VxIsHelpPageName(c.name), c.page) << c.name;
}

TEST(HelpFiles, PagesOneTwoAndFiveCountThreeAndTheThirdIsMissing) {
  fs::path folder = FreshFolder("Help") / "VxUnknown" / "Start";
  fs::create_directories(folder);
  for (const char* name : {"Step1.txt", "Step2.txt", "Step5.txt", "Step0.txt", "StepX.txt", "StepTitle.txt"})
    WriteFile(folder / name, name);
  // The count is the number of files with a page name, not the highest number: of the six files
  // only 1, 2 and 5 qualify, which gives 3.
  EXPECT_EQ(VxCountHelpPages(folder.string()), 3);
  // A folder that does not exist counts as one without pages.
  EXPECT_EQ(VxCountHelpPages((folder / "none").string()), 0);

  EXPECT_EQ(VxReadHelpText((folder / "Step2.txt").string()), "Step2.txt");
  const std::string third = (folder / "Step3.txt").string();
  // The message names the missing file from the first "Help" in its path onwards; a path without
  // "Help", as in the next check, leaves only the first line.
  EXPECT_EQ(VxReadHelpText(third), "Unknown Help File.\n" + third.substr(third.find("Help")));
  EXPECT_EQ(VxReadHelpText("nowhere.txt"), "Unknown Help File.\n");
}

TEST(HelpFiles, LongTextIsReadWhole) {
  fs::path folder = FreshFolder("HelpLong");
  std::string text;
  // Numbered lines make the text differ from place to place, so a block that was dropped, repeated
  // or swapped would fail the comparison.
  for (int i = 0; text.size() < 25000; ++i) text += "Line " + std::to_string(i) + "\r\n";
  text.resize(20000);  // exactly two blocks
  WriteFile(folder / "Step1.txt", text);
  EXPECT_EQ(VxReadHelpText((folder / "Step1.txt").string()), text);
  // Three bytes more make the last read a short one.
  WriteFile(folder / "Step2.txt", text + "end");
  EXPECT_EQ(VxReadHelpText((folder / "Step2.txt").string()), text + "end");
}

TEST(WizardSelection, DefaultsAndWhatIsStored) {
  QsaPropertyTree* preferences = QsaNewPropertyTree();
  TVxWizardSelection selection;
  // A value other than the default shows that Load resets the field when the tree is empty.
  selection.displayOnlyLight = 1;
  selection.Load(preferences);
  EXPECT_EQ(selection.wizardType, kVxMonitorWizard);
  EXPECT_FALSE(selection.advancedMode);
  EXPECT_TRUE(selection.scannerReflection);
  EXPECT_EQ(selection.displayOnlyLight, 0);

  selection.wizardType = kVxNoWizard;
  selection.advancedMode = true;
  selection.scannerReflection = false;
  selection.Save(preferences);
  // The fallback of -1 tells a missing entry from a stored 0.
  EXPECT_EQ(QsaGetIntegerProperty(preferences, "WizardType", -1), -1) << "no kind chosen: nothing stored";
  // The mode is stored inverted: advancedMode true is kept as WizardEasyMode 0.
  EXPECT_EQ(QsaGetIntegerProperty(preferences, "WizardEasyMode", -1), 0);
  selection.wizardType = kVxPrinterWizard;
  selection.Save(preferences);
  // A new object can get these values only from the tree, not from what the first one still holds.
  TVxWizardSelection again;
  again.Load(preferences);
  EXPECT_EQ(again.wizardType, kVxPrinterWizard);
  EXPECT_TRUE(again.advancedMode);
  EXPECT_FALSE(again.scannerReflection);
  QsaDisposePropertyTree(preferences, true);

  EXPECT_STREQ(VxWizardKindName(kVxCameraWizard), "DC");
  EXPECT_STREQ(VxWizardKindName(7), "Unknown");
}

TEST(DataFolders, MadeWhenMissingAndLeftAloneWhenThere) {
  fs::path program = FreshFolder("ProgramFolder");
  // This folder exists beforehand with a file in it, to show that the call neither empties nor
  // replaces it.
  fs::create_directories(program / "Edits");
  WriteFile(program / "Edits" / "kept.txt", "kept");
  VxCreateDataFolders(program.string().c_str());
  for (const char* folder : {"Measurement data", "Measurement data/Scanner", "Measurement data/Printer",
                             "Measurement data/Light Sources", "Scan Tiffs", "Edits"})
    EXPECT_TRUE(fs::is_directory(program / folder)) << folder;
  EXPECT_TRUE(fs::exists(program / "Edits" / "kept.txt"));
}

namespace {
struct NamedInstrumentView : TVxInstrumentView {
  const char* shortName = "";
  int light = 0;
  int table = 0;
  int IsConnected() override { return 1; }
  int32_t GetSerialNumber() override { return 7; }
  int IsKeyPressed() override { return 0; }
  // Compares the characters, since comparing the two pointers would not tell whether the names are
  // equal.
  int HasShortName(const char* name) override { return std::string(name) == shortName; }
  int IsDisplayLt() override { return light; }
  int IsOnTable() override { return table; }
};
}  // namespace

TEST(CurrentInstrument, HelpFolderByKind) {
  EXPECT_STREQ(VxInstrumentHelpFolder(nullptr), "VxUnknown");
  // The table flag turns "VxPro" into "VxTable", and the light flag chooses between the two
  // display folders. An unlisted name ends in the same folder as no instrument at all.
  struct Case {
    const char* shortName;
    int light, table;
    const char* folder;
  } cases[] = {{"VxPro", 0, 0, "VxPro"},       {"VxPro", 0, 1, "VxTable"},      {"VxDisp", 1, 0, "VxDisplayLT"},
               {"VxDisp", 0, 0, "VxDisplay"}, {"Other", 0, 0, "VxUnknown"}};
  for (const Case& c : cases) {
    NamedInstrumentView instrument;
    instrument.shortName = c.shortName;
    instrument.light = c.light;
    instrument.table = c.table;
    EXPECT_STREQ(VxInstrumentHelpFolder(&instrument), c.folder) << c.shortName << (c.table ? " on the table" : "");
  }
}
