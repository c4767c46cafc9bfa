// The illuminant chooser and the profile file chooser on a dialog's combo
// boxes under Wine: entries, separators, the extra entry, spectra added
// under numbered names, folders of measurement files and shortcuts, the
// emission mode, and the groups of added and collected profiles.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/measure/meas_text_writer.h"
#include "colorlib/spaces/spectral_tables.h"
#include "framework/core/memory.h"
#include "framework/core/plugins.h"
#include "framework/core/string_tables.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/platform/file_system.h"
#include "framework/platform/shortcuts.h"
#include "imaging/views/builtin_illuminants.h"
#include "imaging/views/file_chooser_win32.h"
#include "imaging/views/illuminant_chooser_win32.h"

namespace {

constexpr int16_t kChooserDialog = 302;
enum : int16_t { kFirstCombo = 1, kSecondCombo = 2 };

std::string ItemText(const TChooser &chooser, int32_t index) {
  char text[256] = {};
  chooser.GetItemText(index, text, sizeof text);
  return text;
}

// Separators are drawn as a line of dashes.
bool IsSeparator(const TChooser &chooser, int32_t index) {
  return ItemText(chooser, index).rfind("---", 0) == 0;
}

// A fresh empty folder below the test folder.
std::string Folder(const std::string &name) {
  std::string folder = testing::TempDir() + name;
  CreateDirectoryA(folder.c_str(), nullptr);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found))
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + "\\" + found.cFileName).c_str());
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  return folder;
}

// A spectral measurement file of flat spectra (the level per patch),
// an emission measurement when asked.
void WriteSpectra(const std::string &path, const std::vector<std::pair<std::string, double>> &patches, bool emission) {
  QsaMeasData *set = QsaMeasDataNew(kQsaSigSpectrum, int(patches.size()), 1);
  ASSERT_NE(set, nullptr);
  for (size_t n = 0; n < patches.size(); ++n) {
    double row[kQsaIlluminantBands];
    for (double &value : row) value = patches[n].second;
    QsaMeasDataSetRow(set, int(n), row);
    QsaMeasDataSetPatchName(set, int(n), patches[n].first.c_str());
  }
  if (emission) QsaMeasDataSetKeyword(set, "ILLUMINATION_NAME", "Emission");
  char *text = QsaMeasDataToText(set, nullptr);
  ASSERT_NE(text, nullptr);
  FILE *file = std::fopen(path.c_str(), "wb");
  std::fputs(text, file);
  std::fclose(file);
  QsaFreeMemory(text);
  QsaMeasDataFree(set);
}

class Choosers : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(dialog_.Create(kQsaDialogHidden, nullptr, 0, 0), kQsaOk); }
  void TearDown() override { dialog_.Close(); }

  TDialog dialog_{kChooserDialog};
};

TEST_F(Choosers, FreshIlluminantChooserOffersTheBuiltinsAndTheExtraEntry) {
  TIlluminationChooser chooser(true);
  ASSERT_EQ(chooser.Attach(&dialog_, kFirstCombo), kQsaOk);
  ASSERT_EQ(chooser.GetCount(), 10);
  for (int n = 0; n < kQsaBuiltinIlluminantCount; ++n)
    EXPECT_EQ(ItemText(chooser, n + 1), kQsaBuiltinIlluminants[n].name);
  EXPECT_TRUE(IsSeparator(chooser, 9));
  EXPECT_EQ(ItemText(chooser, 10), QsaGetString(kQsaStringOtherFile));
  EXPECT_EQ(chooser.GetSelection(), 1);
  char name[64] = {};
  double spectrum[kQsaIlluminantBands] = {};
  ASSERT_EQ(chooser.GetSelectedSpectrumAndName(spectrum, name, sizeof name), kQsaOk);
  EXPECT_STREQ(name, "D50");
  EXPECT_DOUBLE_EQ(spectrum[0], 24.5);
  EXPECT_FALSE(chooser.IsExtraEntrySelected());
  chooser.Select(10);
  EXPECT_TRUE(chooser.IsExtraEntrySelected());
  EXPECT_EQ(chooser.GetSelectedName(name, sizeof name),
            kQsaCancelled);  // no spectrum
  chooser.Select(0);
  EXPECT_EQ(chooser.GetSelectedSpectrum(spectrum), kQsaBadArgument);

  // The same name with another spectrum gets a number; the same spectrum
  // is reused.
  int32_t number = 0;
  ASSERT_EQ(chooser.AddIlluminant("D50", QsaIlluminantD50Spectrum, &number), kQsaOk);
  EXPECT_EQ(number, 1);
  ASSERT_EQ(chooser.AddIlluminant("D50", kQsaBuiltinIlluminants[1].spectrum, &number), kQsaOk);
  EXPECT_EQ(number, 11);
  EXPECT_EQ(chooser.GetEntry(10).name, "D50 - 1");
  ASSERT_EQ(chooser.AddIlluminant("D50", kQsaBuiltinIlluminants[7].spectrum, &number), kQsaOk);
  EXPECT_EQ(chooser.GetEntry(number - 1).name, "D50 - 2");
  ASSERT_EQ(chooser.AddIlluminant("D50", kQsaBuiltinIlluminants[1].spectrum, &number), kQsaOk);
  EXPECT_EQ(number, 11);

  // Rebuilding starts from an empty entry table: the same ten entries.
  chooser.ResetList();
  EXPECT_EQ(chooser.GetCount(), 10);
  EXPECT_EQ(chooser.GetEntryCount(), 10);
  chooser.ResetList();
  EXPECT_EQ(chooser.GetEntryCount(), 10);
  for (int n = 0; n < 200; ++n) chooser.AddIlluminant("Level", QsaIlluminantESpectrum, nullptr);
  double flat[kQsaIlluminantBands];
  for (int n = 0; n < 200; ++n) {
    for (double &value : flat) value = n;
    if (chooser.AddIlluminant("Step", flat, nullptr) != kQsaOk) break;
  }
  EXPECT_EQ(chooser.GetEntryCount(), kQsaIlluminantEntries);
  EXPECT_EQ(chooser.AddIlluminant("One more", QsaIlluminantD50Spectrum, nullptr), kQsaPatchCountsDiffer);

  TIlluminationChooser plain(false);  // without the extra entry: no trailing separator
  ASSERT_EQ(plain.Attach(&dialog_, kSecondCombo), kQsaOk);
  EXPECT_EQ(plain.GetCount(), 8);
}

TEST_F(Choosers, FoldersAddTheirEmissionSpectraAndKeepBrokenShortcuts) {
  const std::string folder = Folder("lights");
  WriteSpectra(folder + "\\studio.txt", {{"Zenith lamp", 80}, {"Booth", 60}}, true);
  WriteSpectra(folder + "\\paper.txt", {{"Paper", 0.9}},
               false);  // reflectance: not a light
  // A shortcut whose link data do not read, as of a share that is offline.
  const std::string shortcut = folder + "\\offline.lnk";
  FILE *broken = std::fopen(shortcut.c_str(), "wb");
  std::fputs("not a shell link", broken);
  std::fclose(broken);
  char resolved[kQsaPathSize] = {};
  ASSERT_EQ(QsaResolveShortcut(shortcut.c_str(), resolved), kQsaShortcutUnresolved);

  TIlluminationChooser chooser(true);
  ASSERT_EQ(chooser.AddFolder(folder.c_str()), kQsaOk);
  ASSERT_EQ(chooser.Attach(&dialog_, kFirstCombo), kQsaOk);
  // Built-ins, separator, extra entry, separator, the lights sorted by name.
  ASSERT_EQ(chooser.GetCount(), 13);
  EXPECT_TRUE(IsSeparator(chooser, 11));
  EXPECT_EQ(ItemText(chooser, 12), "Booth");
  EXPECT_EQ(ItemText(chooser, 13), "Zenith lamp");
  EXPECT_TRUE(QsaFileExists(shortcut.c_str()));  // an offline target may come back

  chooser.Select(13);
  double spectrum[kQsaIlluminantBands] = {};
  ASSERT_EQ(chooser.GetSelectedSpectrum(spectrum), kQsaOk);
  EXPECT_DOUBLE_EQ(spectrum[20], 80);
  EXPECT_EQ(chooser.SelectByName("Booth"), kQsaOk);
  EXPECT_EQ(chooser.GetSelection(), 12);
  EXPECT_EQ(chooser.SelectBySpectrum(QsaIlluminantD50Spectrum), kQsaOk);
  EXPECT_EQ(chooser.GetSelection(), 1);

  // A reflectance file does not import; entry 1 is selected.
  chooser.Select(12);
  EXPECT_EQ(chooser.ImportFile((folder + "\\paper.txt").c_str()), kQsaNoConversion);
  EXPECT_EQ(chooser.GetSelection(), 1);
  // An emission file adds its spectra behind a separator, selects the
  // first and keeps a shortcut to it in the folder.
  const std::string extra = testing::TempDir() + "viewing.txt";
  WriteSpectra(extra, {{"Viewing booth", 70}}, true);
  ASSERT_EQ(chooser.ImportFile(extra.c_str()), kQsaOk);
  EXPECT_EQ(chooser.GetCount(), 15);
  EXPECT_EQ(ItemText(chooser, 15), "Viewing booth");
  EXPECT_EQ(chooser.GetSelection(), 15);
  EXPECT_TRUE(QsaFileExists((folder + "\\viewing.txt.LNK").c_str()));

  // A folder file that would pass 100 entries is skipped.
  std::vector<std::pair<std::string, double>> many;
  for (int n = 0; n < 95; ++n) many.emplace_back("Lamp " + std::to_string(n), n);
  WriteSpectra(folder + "\\many.txt", many, true);
  chooser.ResetList();
  EXPECT_EQ(chooser.GetCount(),
            14);  // the earlier lights and the linked file only
}

TEST_F(Choosers, EmissionModeShowsOneEntryReadFromTheCurrentSet) {
  TIlluminationChooser chooser(true);
  ASSERT_EQ(chooser.Attach(&dialog_, kFirstCombo), kQsaOk);
  QsaMeasData *measured = QsaMeasDataNew(kQsaSigSpectrum, 1, 1);
  QsaMeasDataSetKeyword(measured, "ILLUMINATION_NAME",
                        "emission");  // looked up by name
  ASSERT_EQ(chooser.SelectFromMeasurementData(measured), kQsaOk);
  EXPECT_EQ(chooser.GetCount(), 10);
  QsaMeasDataSetKeyword(measured, "ILLUMINATION_NAME", "D65");
  ASSERT_EQ(chooser.SelectFromMeasurementData(measured), kQsaOk);
  EXPECT_EQ(chooser.GetSelection(), 2);
  QsaMeasDataSetKeyword(measured, "ILLUMINATION_NAME", "Emission");
  ASSERT_EQ(chooser.SelectFromMeasurementData(measured), kQsaOk);
  QsaMeasDataFree(measured);

  ASSERT_EQ(chooser.GetCount(), 1);
  EXPECT_EQ(ItemText(chooser, 1), QsaGetString(kQsaStringEmissionEntry));
  char name[64] = {};
  double spectrum[kQsaIlluminantBands] = {};
  ASSERT_EQ(chooser.GetSelectedSpectrumAndName(spectrum, name, sizeof name), kQsaOk);
  EXPECT_STREQ(name, "Emission");
  for (double value : spectrum) EXPECT_EQ(value, 100.0);
  EXPECT_FALSE(chooser.IsExtraEntrySelected());
}

TEST_F(Choosers, ColourExchangeFilesImportThroughThePlugIn) {
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string plugIn(program);
  plugIn = plugIn.substr(0, plugIn.find_last_of("\\/") + 1) + "cxfplugin.dll";
  ASSERT_EQ(QsaAttachPlugIn(plugIn.c_str(), nullptr), kQsaOk);
  std::string text =
      "<?xml version=\"1.0\"?>\n<CXF>\n<Object Name=\"Gallery spot\"><Spectrum StartWL=\"380\" Increment=\"10\">";
  for (int n = 0; n < 36; ++n) text += std::to_string(50 + n) + " ";
  text += "</Spectrum></Object>\n</CXF>\n";
  const std::string folder = Folder("exchange");
  const std::string path = folder + "\\gallery.cxf";
  FILE *file = std::fopen(path.c_str(), "wb");
  std::fputs(text.c_str(), file);
  std::fclose(file);

  TIlluminationChooser chooser(true);
  ASSERT_EQ(chooser.AddFolder(folder.c_str()), kQsaOk);
  ASSERT_EQ(chooser.Attach(&dialog_, kFirstCombo), kQsaOk);  // the folder's exchange file is read
  ASSERT_EQ(chooser.GetCount(), 12);
  EXPECT_EQ(ItemText(chooser, 12), "Gallery spot");
  chooser.Select(12);
  double spectrum[kQsaIlluminantBands] = {};
  ASSERT_EQ(chooser.GetSelectedSpectrum(spectrum), kQsaOk);
  EXPECT_DOUBLE_EQ(spectrum[35], 85);
}

void WriteProfile(const std::string &path, uint32_t deviceClass) {
  QsaProfileRec *profile = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&profile, nullptr), kQsaOk);
  profile->header.deviceClass = deviceClass;
  profile->header.colorSpace = QsaFourCC("RGB ");
  profile->header.pcs = QsaFourCC("XYZ ");
  QsaICCSetXYZTag(profile, QsaFourCC("wtpt"), 96.42, 100, 82.49);
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path.c_str());
  ASSERT_EQ(QsaICCWriteProfile(profile, &location), kQsaOk);
  QsaICCFreeProfile(profile);
}

bool OnlyDisplays(const QsaICCHeader *header) {
  return header->deviceClass == QsaFourCC("mntr");
}
bool OnlyPrinters(const QsaICCHeader *header) { return header->deviceClass == QsaFourCC("prtr"); }

// The profile file with its bytes from `at` on replaced (nothing: cut off there).
void Damage(const std::string &path, size_t at, const std::string &bytes) {
  std::string data;
  {
    std::ifstream in(path, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), {});
  }
  data = data.substr(0, at) + (bytes.empty() ? "" : bytes + data.substr(std::min(data.size(), at + bytes.size())));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

TEST_F(Choosers, FileChooserListsAddedAndCollectedProfilesInGroups) {
  const std::string folder = Folder("colour");
  WriteProfile(folder + "\\Display A.icc", QsaFourCC("mntr"));
  WriteProfile(folder + "\\Printer B.icm", QsaFourCC("prtr"));
  WriteSpectra(folder + "\\notes.txt", {{"x", 1}}, false);  // not a profile
  const std::string elsewhere = testing::TempDir() + "Proof C.icc";
  WriteProfile(elsewhere, QsaFourCC("prtr"));

  TNewFileChooser chooser;
  ASSERT_EQ(chooser.Attach(&dialog_, kSecondCombo), kQsaOk);
  TNewFileChooser::TProfileCollector collector;
  collector.SetFolder(folder.c_str());
  int32_t number = 0;
  ASSERT_EQ(chooser.AddFile(elsewhere.c_str(), &number, nullptr), kQsaOk);
  ASSERT_EQ(chooser.SetCollector(&collector), kQsaOk);
  // Extra entry, separator, the added file, separator, two profiles, separator.
  ASSERT_EQ(chooser.GetCount(), 7);
  EXPECT_EQ(chooser.GetAddedStart(), 3);
  EXPECT_EQ(chooser.GetCollectedStart(), 5);
  EXPECT_EQ(ItemText(chooser, 1), QsaGetString(kQsaStringOtherFile));
  EXPECT_EQ(ItemText(chooser, 3), "Proof C.icc");
  EXPECT_EQ(ItemText(chooser, 5), "Display A.icc");
  EXPECT_EQ(ItemText(chooser, 6), "Printer B.icm");
  char path[kQsaPathSize] = {};
  EXPECT_EQ(chooser.PathOfItem(1, path), kQsaCancelled);
  EXPECT_EQ(chooser.PathOfItem(4, path), kQsaCancelled);
  EXPECT_EQ(chooser.PathOfItem(7, path), kQsaCancelled);
  ASSERT_EQ(chooser.PathOfItem(6, path), kQsaOk);
  EXPECT_EQ(std::string(path), folder + "\\Printer B.icm");
  ASSERT_EQ(chooser.PathOfItem(3, path), kQsaOk);
  EXPECT_EQ(std::string(path), elsewhere);

  // A collected profile named in other letter case is found, not added.
  std::string upper = folder + "\\DISPLAY A.ICC";
  ASSERT_EQ(chooser.AddFile(upper.c_str(), &number, nullptr), kQsaOk);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(chooser.GetCount(), 7);
  EXPECT_EQ(chooser.SelectFile((folder + "\\Printer B.icm").c_str()), kQsaOk);
  ASSERT_EQ(chooser.GetSelectedPath(path), kQsaOk);
  EXPECT_EQ(std::string(path), folder + "\\Printer B.icm");
  EXPECT_EQ(chooser.SelectFile(nullptr), kQsaBadArgument);
  EXPECT_EQ(chooser.SelectFile((folder + "\\missing.icc").c_str()), kQsaNotFound);

  // Without force and with as many folder entries, the records stay;
  // forced, the filter keeps the display profile only, and the selection
  // falls back to entry 1 when its file is no longer listed.
  collector.SetFilter(OnlyDisplays);
  ASSERT_EQ(chooser.Fill(false), kQsaOk);
  EXPECT_EQ(chooser.GetCount(), 7);
  ASSERT_EQ(chooser.Fill(true), kQsaOk);
  EXPECT_EQ(chooser.GetCount(), 6);
  EXPECT_EQ(ItemText(chooser, 5), "Display A.icc");
  ASSERT_EQ(chooser.AddFile((folder + "\\new.icc").c_str(), &number, "New profile"), kQsaOk);
  EXPECT_EQ(number, 4);
  EXPECT_EQ(ItemText(chooser, 4), "New profile");
  EXPECT_EQ(chooser.GetCollectedStart(), 6);

  // Display profiles damaged after their header (cut off; a tag table of
  // 256 entries) are display profiles still: a printer filter leaves them
  // out with the whole one, and offers the printer profile alone.
  WriteProfile(folder + "\\Display cut.icc", QsaFourCC("mntr"));
  Damage(folder + "\\Display cut.icc", 150, "");  // inside its white point
  WriteProfile(folder + "\\Display table.icc", QsaFourCC("mntr"));
  Damage(folder + "\\Display table.icc", 128, std::string("\0\0\1\0", 4));
  collector.SetFilter(OnlyPrinters);
  ASSERT_EQ(chooser.Fill(true), kQsaOk);
  std::vector<std::string> offered;
  for (int32_t i = chooser.GetCollectedStart(); i <= chooser.GetCount(); ++i)
    if (!IsSeparator(chooser, i)) offered.push_back(ItemText(chooser, i));
  EXPECT_EQ(offered, std::vector<std::string>{"Printer B.icm"});
}

}  // namespace
