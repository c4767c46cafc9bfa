// Saves of the print wizards that fail, as a user meets them under Wine:
// the file chosen is held open by another program that lets no one else
// write it, lies on a disk of its own (not the temporary folder's) that
// fills up during the save, or lies in a folder that takes no change, or
// one that takes new files but lets none be replaced or deleted.
// Every save says so in an error box that names the file, its folder, the
// cause and what to do; the earlier file keeps its bytes and nothing new is
// left beside it; and the page no longer says where an earlier save went.
// A new file that such a folder takes is saved there, and nothing else
// left: no file of a check of the name, taken for one that was there.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/measure/meas_loaders.h"
#include "framework/core/main_object.h"
#include "framework/platform/tests/small_disk_win32.h"
#include "framework/platform/tests/temp_names.h"
#include "framework/platform/tests/unchangeable_file.h"
#include "wizard/core/tests/file_dialog_answerer.h"
#include "wizard/core/tests/profile_calculation_support.h"
#include "wizard/core/tests/held_file.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/print/tests/editor_test_profiles.h"
#include "wizard/print/tests/print_page_fixture.h"
#include "wizard/core/vx_profile_calculation.h"
#include "wizard/core/vx_profiling_done_page_win32.h"
#include "wizard/print/vx_editor_done_page_win32.h"
#include "wizard/print/vx_editor_wizard_data.h"
#include "wizard/print/vx_printer_save_page_win32.h"
#include "wizard/print/vx_printer_wizard_data.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The names of the files in the folder.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// What a failed save left: the boxes it showed, in order, and the page's
// line of where the file went.
struct Outcome {
  std::vector<std::string> boxes;
  std::string savedLine;
};

// What makes the save fail: another program holds the file chosen, the
// disk it lies on (the small disk) is full but for a little room, the
// file is read-only, its path is longer than the system takes, its name
// alone is (in any folder), its name is one Windows keeps for a device, or
// its folder takes no change, nor does the file in it (as on a read-only
// disk), or its folder takes new files but lets none be replaced or deleted.
enum class Fault {
  kHeld,
  kFullDisk,
  kReadOnly,
  kPathTooLong,
  kNameTooLong,
  kDeviceName,
  kClosedFolder,
  kOnlyGrowingFolder
};

// The room the full disk leaves: less than any file these saves write, and
// more than the earlier file takes, as when a disk fills up during a save.
constexpr uint64_t kRoom = 16384;

// A table that an edit made large (as the adjusted tables of an edited
// printer profile are), in a private tag: 256 KB.
void MakeLarge(QsaProfileRec* profile) {
  const std::vector<uint16_t> values(128 * 1024, 0x8000);
  EXPECT_EQ(QsaICCSetCurveTag(profile, QsaFourCC("Tedt"), int32_t(values.size()), values.data()), kQsaOk);
}

// The box that refuses to replace the read-only file of the name in the
// folder.
std::string ReadOnlyRefusal(const std::string& name, const std::string& folder) {
  return "The file \"" + name + "\" in " + folder +
         " is read-only, so it cannot be replaced. Choose another name, or remove the file's read-only mark in its "
         "properties first.";
}

// The text of a box without the line breaks that keep a long word inside
// the screen.
std::string Unbroken(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

// A file name that makes the path in the folder `length` characters long
// (259: the longest Windows takes).
std::string NameAtThePathLimit(const fs::path& folder, size_t length = 259) {
  std::string name;
  while (folder.string().size() + 1 + name.size() + 4 < length) name += "Glossy_photo_paper_";
  return name.substr(0, length - folder.string().size() - 1 - 4) + ".icc";
}

// The box of a save whose path is too long for the system: the name's
// fault alone where it has more than the 255 characters of any name.
std::string TooLongSaveFailure(const std::string& name, const std::string& folder) {
  return "The file \"" + name + "\" could not be saved in " + folder +
         (name.size() > 255 ? ": the file's name alone is too long for the system, whatever the folder. Choose a "
                              "shorter name, then try again."
                            : ": the file's name with its folder is too long for the system. Choose a shorter name, "
                              "or a folder with a shorter path, then try again.");
}

// The box of a save under a name of more bytes than the disk's names hold
// (Wine keeps its files on the host's disk, whose names have 255 bytes).
std::string NameTooLongSaveFailure(const std::string& name, const std::string& folder) {
  return "The file \"" + name + "\" could not be saved in " + folder +
         ": the file's name alone is too long for the system, whatever the folder. Choose a shorter name, then try "
         "again.";
}

// The box of a save under a name Windows keeps for a device.
std::string DeviceNameSaveFailure(const std::string& name, const std::string& folder) {
  return "The file \"" + name + "\" could not be saved in " + folder +
         ": the name is one Windows keeps for a device (CON, CONIN$, CONOUT$, CLOCK$, PRN, AUX, NUL, COM0 to COM9 and "
         "LPT0 to LPT9, with any extension), so no file can have it. Choose another name, then try again.";
}

// A name of count Cyrillic letters and the extension.
std::string CyrillicName(int count, const char* extension) {
  std::string name;
  for (int i = 0; i < count; ++i) name += "\xD0\x96";  // "Zhe"
  return name + extension;
}

// The box of a save over the file of the name in a folder that takes no
// change.
std::string ClosedFolderSaveFailure(const std::string& name, const std::string& folder) {
  return "The file \"" + name + "\" could not be saved in " + folder +
         ": the folder is read-only, or you may not write in it. Choose another folder, such as your Documents "
         "folder, or ask your administrator for the right to write there, then try again. The file of that name "
         "that was there before is unchanged.";
}

// The box of a save of the name (over the file there before, or new) in a
// folder that takes new files but lets none be replaced or deleted: under
// Wine the system tells that only by keeping the save's new file, the side
// file, which is named.
std::string GrowingFolderSaveFailure(const std::string& name, const std::string& folder, const std::string& side,
                                     bool earlier) {
  return "The file \"" + name + "\" could not be saved in " + folder +
         ": the folder lets new files be made in it, but no file be renamed, replaced or deleted, and a save writes "
         "the file under a name of its own first, then renames it. Choose another folder, such as your Documents "
         "folder, or ask your administrator for the right to rename and delete files there, then try again. A file "
         "that a save made there, \"" + side +
         "\", stays: the folder lets no file be deleted." +
         (earlier ? " The file of that name that was there before is unchanged." : "");
}

// The side file of the save of the name: its last character replaced.
std::string SideName(const std::string& name) { return name.substr(0, name.size() - 1) + "~"; }

// The box of a save of the file name into the folder that failed because
// the disk is full.
std::string FullDiskSaveFailure(const std::string& name, const std::string& folder, bool earlier) {
  return "The file \"" + name + "\" could not be saved in " + folder +
         ": the disk is full. Make room on it, or choose a folder on another disk, then try again." +
         (earlier ? " The file of that name that was there before is unchanged." : "");
}

class FailedSaves : public wizard_test::PrintPageTest {
 protected:
  void SetUp() override {
    PrintPageTest::SetUp();
    folder_ = temp_names::UniqueTempPath("failed_saves");
    fs::remove_all(folder_);
    fs::create_directories(folder_ / kEarlierSaves);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    PrintPageTest::TearDown();
  }

  // The folder of the saves before the failed one.
  static constexpr const char* kEarlierSaves = "earlier saves";

  // The editor's last page on a CMYK printer profile that the edit made
  // large, saved once to a file in the temporary folder so that the page
  // says where it went.
  TVxEditorProfilingDonePage* ShowEditedAndSaved(TVxEditorWizardData* data, const fs::path& edited) {
    std::snprintf(data->EditedPath().path, 1024, "%s", edited.string().c_str());
    data->Int("EditedProfileIsOutputProfile") = 1;
    data->Text("EditedProfileInternalName") = "Glossy paper";
    QsaProfileRec* profile = nullptr;
    const QsaProfileLocation location = editor_test::Location(edited.string());
    EXPECT_EQ(QsaICCOpenProfile(&profile, &location), kQsaOk);
    MakeLarge(profile);
    data->ReplaceEditedProfile(profile);
    auto* page = Show(new TVxEditorProfilingDonePage(&host_, data));
    const std::string first = (folder_ / kEarlierSaves / "first save.icc").string();
    EXPECT_EQ(page->SaveTo(first.c_str(), page->NameText()), kQsaOk);
    EXPECT_NE(page->SavedPlaceText(), "");
    return page;
  }

  // What keeps the save from going through while it lasts: another
  // program's hold on the target, or the marks that let the target and its
  // folder take no change.
  struct Obstruction {
    std::unique_ptr<wizard_test::HeldFile> held;
    std::vector<std::unique_ptr<UnchangeableFile>> unchangeable;
  };

  // Another program holds the target, the small disk is filled up to
  // the room, the target is marked read-only, it and its folder take no
  // change, or its folder only grows, for the life of the answer.
  Obstruction Obstruct(const fs::path& target, Fault fault) {
    Obstruction obstruction;
    if (fault == Fault::kFullDisk) {
      EXPECT_TRUE(disk_.FillUpTo(kRoom));
    } else if (fault == Fault::kReadOnly) {
      EXPECT_TRUE(SetFileAttributesA(target.string().c_str(), FILE_ATTRIBUTE_READONLY));
    } else if (fault == Fault::kClosedFolder) {
      for (const fs::path& path : {target, target.parent_path()})
        obstruction.unchangeable.push_back(std::make_unique<UnchangeableFile>(path.string()));
      EXPECT_FALSE(std::ofstream(target, std::ios::app)) << "marking a file unchangeable needs root";
    } else if (fault == Fault::kOnlyGrowingFolder) {
      obstruction.unchangeable.push_back(
          std::make_unique<UnchangeableFile>(target.parent_path().string(), UnchangeableFile::kOnlyGrowing));
    } else if (fault == Fault::kHeld) {
      obstruction.held = std::make_unique<wizard_test::HeldFile>(target.string());
      EXPECT_TRUE(obstruction.held->IsHeld());
    }
    return obstruction;
  }

  // Save as or the set of adjustments onto the target, through the file
  // dialog: a replace question answered Yes; a dialog that comes again is
  // cancelled.
  Outcome EditorThroughDialog(const fs::path& target, int16_t button, Fault fault) {
    TVxEditorWizardData data;
    auto* page = ShowEditedAndSaved(&data, editor_test::WriteProfile("failed_editor.icc", "prtr", "CMYK"));
    Outcome outcome;
    {
      const auto held = Obstruct(target, fault);
      // The last box pictured is the error box.
      const bool earlier = fs::exists(target);
      const char* pictures[] = {"failed_save_box",       "full_disk_save_box",     "read_only_save_box",
                                "too_long_save_box",     "name_too_long_save_box", "device_name_save_box",
                                "closed_folder_save_box", "growing_folder_save_box"};
      const std::string picture =
          std::string(pictures[int(fault)]) + "_" + target.stem().string().substr(0, 12) + ".jpg";
      wizard_test::FileDialogAnswerer answerer({target.string(), ""}, {earlier ? IDYES : IDOK, IDOK},
                                               BoxPicture(picture.c_str()));
      ClickItem(page, button);
      outcome.boxes = answerer.BoxTexts();
    }
    outcome.savedLine = page->SavedPlaceText();
    Picture("failed_save_editor_done_page.jpg");
    Drop(page);
    return outcome;
  }

  // Save over the edited file, which another program opened after the page
  // showed or whose disk filled up: the question answered Yes.
  Outcome EditorSaveOver(const fs::path& target, Fault fault) {
    TVxEditorWizardData data;
    auto* page = ShowEditedAndSaved(&data, target);
    Outcome outcome;
    {
      const auto held = Obstruct(target, fault);
      wizard_test::BoxAnswerer answerer({IDYES, IDOK});
      ClickItem(page, TVxEditorProfilingDonePage::kSaveOverItem);
      wizard_test::PumpUntil([&] { return answerer.Texts().size() == 2; });
      outcome.boxes = answerer.Texts();
    }
    outcome.savedLine = page->SavedPlaceText();
    Drop(page);
    return outcome;
  }

  // The printer's measurements, saved once and then onto the target; the
  // wizard keeps the file that was saved.
  Outcome PrinterMeasurements(const fs::path& target, Fault fault) {
    TMainObj main;  // the day's name counter lives in its preferences
    main.LoadPreferences();
    TVxPrinterWizardData data;
    data.printerName = "Office printer";
    EXPECT_EQ(QsaMeasDataLoad(FOGRA_CHART, QsaFourCC("CMYK"), false, false, &data.referenceData), kQsaOk);
    EXPECT_EQ(QsaMeasDataLoad(FOGRA_CHART, kQsaSigLab, false, false, &data.sampleData), kQsaOk);
    auto* page = Show(new TVxPrinterMeasuringSavePage(&host_, &data));
    const std::string first = (folder_ / kEarlierSaves / "first measurements.txt").string();
    Outcome outcome;
    {
      wizard_test::FileDialogAnswerer answerer({first});
      ClickItem(page, TVxPrinterMeasuringSavePage::kSaveButton);
    }
    EXPECT_NE(page->StatusText(), "");
    {
      const auto held = Obstruct(target, fault);
      const bool earlier = fs::exists(target);
      wizard_test::FileDialogAnswerer answerer({target.string()}, {earlier ? IDYES : IDOK, IDOK});
      ClickItem(page, TVxPrinterMeasuringSavePage::kSaveButton);
      outcome.boxes = answerer.BoxTexts();
    }
    Picture("failed_measurement_save_page.jpg");
    outcome.savedLine = page->StatusText();
    EXPECT_EQ(fs::path(data.dataFilePath), fs::path(first));
    EXPECT_EQ(data.measurementSaved, 1);
    Drop(page);
    return outcome;
  }

  // The printer's last page on a profile of the reduced chart, saved once
  // with Save as and then onto the target through the file dialog (a
  // replace question answered Yes).
  Outcome PrinterProfileSaveAs(const fs::path& target, Fault fault) {
    TVxPrinterWizardData data;
    data.printerName = "Office printer";
    wizard_test::LoadReducedPrinterChart(&data);
    wizard_test::RegisterGamutMappings();
    TVxCalculationHooks hooks;
    hooks.optionsPath = "Z:\\nonexistent\\ProfilingOptions.txt";
    {
      wizard_test::BoxAnswerer answerer;
      EXPECT_EQ(VxCalculateProfile(&data, hooks), kQsaOk);
    }
    auto* page = Show(new TVxProfilingDonePage(&host_, &data));
    {
      wizard_test::FileDialogAnswerer answerer({(folder_ / kEarlierSaves / "first profile.icc").string()});
      ClickItem(page, kVxProfileSaveAsItem);
    }
    EXPECT_NE(page->StatusText().GetText(), "");
    Outcome outcome;
    {
      const auto held = Obstruct(target, fault);
      const bool earlier = fs::exists(target);
      wizard_test::FileDialogAnswerer answerer({target.string(), ""}, {earlier ? IDYES : IDOK, IDOK});
      ClickItem(page, kVxProfileSaveAsItem);
      outcome.boxes = answerer.BoxTexts();
    }
    outcome.savedLine = page->StatusText().GetText();
    Drop(page);
    return outcome;
  }

  fs::path folder_;
  SmallDisk disk_{1 << 20};
};

TEST_F(FailedSaves, EachFailedSaveSaysWhyAndKeepsTheEarlierFile) {
  ASSERT_TRUE(disk_.IsMounted()) << "the small disk (a tmpfs the host mounts, as root) is missing";
  const fs::path full = disk_.Folder();
  const std::string longName = NameAtThePathLimit(folder_);
  const auto saveAs = [this](const fs::path& target, Fault fault) {
    return EditorThroughDialog(target, TVxEditorProfilingDonePage::kSaveAsItem, fault);
  };
  const auto saveOver = [this](const fs::path& target, Fault fault) { return EditorSaveOver(target, fault); };
  const auto measurements = [this](const fs::path& target, Fault fault) { return PrinterMeasurements(target, fault); };
  const auto adjustments = [this](const fs::path& target, Fault fault) {
    return EditorThroughDialog(target, TVxEditorProfilingDonePage::kSaveAdjustmentsItem, fault);
  };
  const auto profileSaveAs = [this](const fs::path& target, Fault fault) {
    return PrinterProfileSaveAs(target, fault);
  };
  const struct {
    const char* what;
    std::string file;
    Fault fault;
    bool earlier;      // a file of that name was there before
    bool profile;      // the target is the profile the editor opened
    bool linesTarget;  // the page's line tells where files of this kind went, and the save was tried
    std::function<Outcome(const fs::path&, Fault)> save;
    bool saved = false;  // a new file that the folder takes: saved without a box
  } saves[] = {
      {"the editor's Save as onto a held file", "held profile.icc", Fault::kHeld, true, false, true, saveAs},
      {"the editor's Save as onto a held file at the path limit", longName, Fault::kHeld, true, false, true, saveAs},
      {"the editor's Save as onto a file on a full disk", "ed.icc", Fault::kFullDisk, true, false, true, saveAs},
      {"the editor's Save as under a new name on a full disk", "neu.icc", Fault::kFullDisk, false, false, true, saveAs},
      {"the editor's Save as onto a read-only file", "read-only profile.icc", Fault::kReadOnly, true, false, false,
       saveAs},
      {"the editor's Save as onto a profile in a folder that takes no change", "kept profile.icc", Fault::kClosedFolder,
       true, false, true, saveAs},
      {"the editor's Save as onto a profile in a folder that takes new files but lets none be replaced",
       "growing profile.icc", Fault::kOnlyGrowingFolder, true, false, true, saveAs},
      // The editor's save writes its file in the temporary folder first,
      // which such a folder takes as a new file; the printer's beside it.
      {"the editor's Save as under a new name in a folder that takes new files but lets none be replaced",
       "new growing profile.icc", Fault::kOnlyGrowingFolder, false, false, false, saveAs, true},
      {"the printer's Save as under a new name in a folder that takes new files but lets none be replaced",
       "new growing printer.icc", Fault::kOnlyGrowingFolder, false, false, true, profileSaveAs},
      {"the printer's measurements under a new name in a folder that takes new files but lets none be replaced",
       "new growing measurements.txt", Fault::kOnlyGrowingFolder, false, false, true, measurements},
      // Refused in the dialog, which comes again and is cancelled: no save tried.
      {"the editor's Save as under a path of 260 characters", NameAtThePathLimit(folder_, 260), Fault::kPathTooLong,
       false, false, false, saveAs},
      {"the editor's Save as under a path of 262 characters", NameAtThePathLimit(folder_, 262), Fault::kPathTooLong,
       false, false, false, saveAs},
      {"the editor's Save as under a path of 300 characters", NameAtThePathLimit(folder_, 300), Fault::kPathTooLong,
       false, false, false, saveAs},
      {"the editor's Save as under 126 Cyrillic letters", CyrillicName(126, ".icc"), Fault::kNameTooLong, false, false,
       false, saveAs},
      {"the editor's Save as under a printer's device name", "prn.icc", Fault::kDeviceName, false, false, false,
       saveAs},
      {"the editor's save over the held edited file", "edited profile.icc", Fault::kHeld, true, true, true, saveOver},
      {"the editor's save over the edited file on a full disk", "edited profile.icc", Fault::kFullDisk, true, true,
       true, saveOver},
      {"the editor's set of adjustments onto a held file", "held adjustments.txt", Fault::kHeld, true, false, false,
       adjustments},
      {"the editor's set of adjustments under a device name", "Aux .txt", Fault::kDeviceName, false, false, false,
       adjustments},
      {"the printer's measurements onto a held file", "held measurements.txt", Fault::kHeld, true, false, true,
       measurements},
      {"the printer's measurements onto a file on a full disk", "measurements.txt", Fault::kFullDisk, true, false,
       true, measurements},
      {"the printer's measurements under a port's device name", "COM1.txt", Fault::kDeviceName, false, false, false,
       measurements},
      {"the printer's Save as onto a file on a full disk", "printer.icc", Fault::kFullDisk, true, false, true,
       profileSaveAs},
      {"the printer's Save as onto a profile in a folder that takes no change", "printer.icc", Fault::kClosedFolder,
       true, false, true, profileSaveAs},
      // The printer's page clears its line as its Save as opens the dialog.
      {"the printer's Save as under a port's device name", "lpt1.icc", Fault::kDeviceName, false, false, true,
       profileSaveAs},
      {"the printer's Save as under 126 Cyrillic letters", CyrillicName(126, ".icc"), Fault::kNameTooLong, false,
       false, true, profileSaveAs},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.what);
    const fs::path folder = save.fault == Fault::kFullDisk ? full : folder_;
    const fs::path target = folder / fs::u8path(save.file);  // the file's name in the program's UTF-8
    const std::string before = save.profile ? Bytes(editor_test::WriteProfile("edited.icc", "prtr", "CMYK"))
                                            : std::string("what another program keeps\r\n");
    if (save.earlier) std::ofstream(target, std::ios::binary) << before;
    const std::set<std::string> there = Names(folder);
    const Outcome outcome = save.save(target, save.fault);
    if (save.saved) {
      EXPECT_TRUE(outcome.boxes.empty()) << outcome.boxes.front();
      EXPECT_GT(fs::file_size(target), 0u);
    }
    if (!save.saved) ASSERT_FALSE(outcome.boxes.empty());
    const std::string expected =
        save.fault == Fault::kHeld          ? wizard_test::HeldFileSaveFailure(save.file, folder.string())
        : save.fault == Fault::kReadOnly    ? ReadOnlyRefusal(save.file, folder.string())
        : save.fault == Fault::kPathTooLong ? TooLongSaveFailure(save.file, folder.string())
        : save.fault == Fault::kNameTooLong ? NameTooLongSaveFailure(save.file, folder.string())
        : save.fault == Fault::kDeviceName  ? DeviceNameSaveFailure(save.file, folder.string())
        : save.fault == Fault::kClosedFolder ? ClosedFolderSaveFailure(save.file, folder.string())
        : save.fault == Fault::kOnlyGrowingFolder
            ? GrowingFolderSaveFailure(save.file, folder.string(), SideName(save.file), save.earlier)
                                            : FullDiskSaveFailure(save.file, folder.string(), save.earlier);
    // No question to replace a file that was not there (the system shows a
    // device as a file; a check of the folder may leave one).
    if (!save.saved) EXPECT_EQ(Unbroken(outcome.boxes.back()), expected);
    if (!save.earlier && !save.saved) EXPECT_EQ(outcome.boxes.size(), 1u) << outcome.boxes.front();
    if (save.earlier) {  // a device's name is never read: it is the device
      const std::string after = Bytes(target);
      EXPECT_TRUE(after == before) << after.size() << " bytes where there were " << before.size();
    }
    // Nothing new beside it: no copy cut off, no file of the save's own.
    std::set<std::string> left = Names(folder);
    left.erase("filler");
    // But the side file a folder that only grows keeps, which the box
    // names, and the file saved.
    if (save.fault == Fault::kOnlyGrowingFolder && left.erase(SideName(save.file)) == 1)
      fs::remove(folder / SideName(save.file));
    if (save.saved && left.erase(save.file) == 1) fs::remove(target);
    EXPECT_EQ(left, there);
    // The line of the earlier save goes; the set of adjustments is no
    // profile, so the line of where the profile went stays, and so it does
    // when no save was tried.
    EXPECT_EQ(outcome.savedLine.empty(), save.linesTarget) << outcome.savedLine;
    if (save.fault == Fault::kReadOnly) {
      EXPECT_TRUE(GetFileAttributesA(target.string().c_str()) & FILE_ATTRIBUTE_READONLY) << "the mark stays";
      SetFileAttributesA(target.string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    for (const auto& entry : fs::directory_iterator(full)) fs::remove(entry.path());
  }
}

}  // namespace
