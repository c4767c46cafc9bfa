// The editor's pages under Wine: the direction page's normalisation and
// buttons, the load page refusing a scanner profile and showing another
// profiler's and a multicolour profile, the done page's name field and
// save; each page is saved as a picture of the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "cmm/transform/pixmap_services.h"
#include "framework/core/main_object.h"
#include "framework/core/platform_services.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/core/window_services.h"
#include "framework/platform/paths.h"
#include "imaging/formats/pixmap.h"
#include "imaging/formats/tiff_files.h"
#include "wizard/core/tests/file_dialog_answerer.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/profile_files_support.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_monitor_profile_status.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/print/tests/editor_edit_check.h"
#include "wizard/print/tests/editor_test_profiles.h"
#include "wizard/print/tests/print_page_fixture.h"
#include "wizard/print/vx_editor_adjust_page_win32.h"
#include "wizard/print/vx_editor_direction_page_win32.h"
#include "wizard/print/vx_editor_done_page_win32.h"
#include "wizard/print/vx_editor_load_page_win32.h"
#include "wizard/print/vx_test_image_page_win32.h"
#include "wizard/print/vx_editor_wizard_win32.h"

namespace {

using wizard_test::kPageArea;

class EditorPages : public wizard_test::PrintPageTest {
 protected:
  // An RGB TIFF that carries half of a profile as its own: the file name.
  static std::string WithCutProfile(const char* name) {
    std::ifstream in(editor_test::WriteProfile("whole_embedded.icc", "mntr", "RGB "), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    QsaPixmap* pixmap = nullptr;
    EXPECT_EQ(QsaAllocPixmap(&pixmap, 40, 60, 0, kQsaSigRGB, 8), kQsaOk);
    const std::string path = temp_names::UniqueTempPath(name);
    EXPECT_EQ(QsaWriteTiffFile(pixmap, path.c_str(), nullptr, nullptr, reinterpret_cast<const uint8_t*>(bytes.data()),
                               uint32_t(bytes.size() / 2)),
              kQsaOk);
    QsaDisposePixmap(pixmap);
    return path;
  }
  // A copy of a JPEG file of the image tool whose own profile is cut off:
  // its profile's APP2 chunk number drop left out, or (drop 0) its first
  // chunk cut to half its bytes.  The file name.
  static std::string WithProfileChunkCut(const std::string& from, const char* name, int drop) {
    std::ifstream in(from, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string head = std::string("\xFF\xE2", 2), icc("ICC_PROFILE\0", 12);
    std::string out = bytes.substr(0, 2);  // the start of the image
    size_t at = 2;
    int chunk = 0;
    while (at + 4 <= bytes.size() && bytes.compare(at, 2, "\xFF\xDA") != 0) {  // each marker before the scan
      const size_t length = uint8_t(bytes[at + 2]) * 256u + uint8_t(bytes[at + 3]);
      std::string marker = bytes.substr(at, 2 + length);
      at += marker.size();
      const bool profile = marker.compare(0, 2, head) == 0 && marker.compare(4, icc.size(), icc) == 0;
      if (profile && ++chunk == drop) continue;
      if (profile && chunk == 1 && drop == 0) {
        const size_t kept = 2 + icc.size() + 2 + (length - 2 - icc.size() - 2) / 2;
        marker.resize(2 + kept);
        marker[2] = char(kept >> 8);
        marker[3] = char(kept & 0xFF);
      }
      out += marker;
    }
    const std::string path = temp_names::UniqueTempPath(name);
    std::ofstream(path, std::ios::binary) << out << bytes.substr(at);
    return path;
  }
  // A copy of a JPEG file whose frame announces 60000 x 60000 pixels, more
  // than a picture may have to be read.  The file name.
  static std::string AnnouncingTooMany(const std::string& from, const char* name) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const size_t frame = bytes.find("\xFF\xC0");  // a baseline frame: height, then width
    EXPECT_NE(frame, std::string::npos);
    if (frame != std::string::npos) bytes.replace(frame + 5, 4, "\xEA\x60\xEA\x60");
    const std::string path = temp_names::UniqueTempPath(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The last page on a printer profile of the space written to the file
  // and opened as the edited one, under the name given; null when it does
  // not open.
  TVxEditorProfilingDonePage* ShowDonePage(TVxEditorWizardData* data, const char* file, const char* space,
                                           const char* name) {
    const std::string source = editor_test::WriteProfile(file, "prtr", space);
    std::snprintf(data->EditedPath().path, 1024, "%s", source.c_str());
    data->Int("EditedProfileIsOutputProfile") = 1;
    data->Text("EditedProfileInternalName") = name;
    QsaProfileRec* profile = nullptr;
    const QsaProfileLocation location = editor_test::Location(source);
    if (QsaICCOpenProfile(&profile, &location) != kQsaOk) return nullptr;
    data->ReplaceEditedProfile(profile);
    return Show(new TVxEditorProfilingDonePage(&host_, data));
  }
};

TEST_F(EditorPages, DirectionBothIsShownAsProofAndTheButtonsSetIt) {
  TVxEditorWizardData data;
  data.Text("EditDirection") = "Both";
  auto* page = Show(new TVxEditorChooseDirection(&host_, &data));
  EXPECT_EQ(data.Text("EditDirection"), "Proof");
  EXPECT_STREQ(page->BackgroundName(), "EditorChooseDirPageProof");
  Picture("editor_direction_page.jpg");
  for (int click = 0; click < 2; ++click) {  // the second click changes nothing
    page->OnItemClicked(TVxEditorChooseDirection::kPrinterItem);
    EXPECT_EQ(data.Text("EditDirection"), "Printer");
    EXPECT_STREQ(page->BackgroundName(), "EditorChooseDirPagePrinter");
  }
  Drop(page);
}

TEST_F(EditorPages, LoadPageRefusesScannerProfilesAndShowsTheProfile) {
  TVxEditorWizardData data;
  auto* page = Show(new TVxEditorLoadProfilePage(&host_, &data));
  EXPECT_EQ(page->CanGoNext(), 0);
  // A profile of another class, or a printer profile of another colour
  // space, is refused by its name, its class and its colour space.
  const struct {
    const char* name;
    const char* deviceClass;
    const char* space;
    std::vector<std::string> told;
    const char* picture;
  } refused[] = {
      {"page_scanner.icc", "scnr", "RGB ", {"an input profile (RGB)"}, nullptr},
      {"page_display.icc", "mntr", "RGB ", {"a display profile (RGB)"}, "editor_display_profile_refused.jpg"},
      {"page_link.icc", "link", "CMYK", {"a device link (CMYK)"}, nullptr},
      {"page_grey.icc", "prtr", "GRAY", {"a printer profile (GRAY)"}, nullptr},
  };
  for (const auto& r : refused) {
    const std::string path = editor_test::WriteProfile(r.name, r.deviceClass, r.space);
    wizard_test::BoxAnswerer answerer({IDOK}, 1, r.picture ? BoxPicture(r.picture) : nullptr);
    EXPECT_EQ(page->ChooseFile(path.c_str()), kVxNotEditableProfile);
    wizard_test::PumpUntil([&] { return !answerer.Texts().empty(); });
    ASSERT_EQ(answerer.Texts().size(), 1u) << r.name;
    const std::string box = answerer.Texts()[0];
    for (const std::string& told : r.told) EXPECT_NE(box.find(told), std::string::npos) << told << " in: " << box;
    EXPECT_NE(box.find(wizard_test::Quoted(path)), std::string::npos) << box;
    EXPECT_NE(box.find("choose an RGB or CMYK printer profile"), std::string::npos) << box;
  }
  EXPECT_EQ(data.Int("EditedProfileLoaded"), 0);
  const std::string other =
      editor_test::WriteProfile("page_other.icc", "prtr", "CMYK", "ProfilerType = 4\n", 0x02100000);
  const int republished = host_.Count(kVxCmdRepublishSteps);
  ASSERT_EQ(page->ChooseFile(other.c_str()), kQsaOk);
  EXPECT_EQ(host_.Count(kVxCmdRepublishSteps), republished + 1);
  EXPECT_EQ(page->TextOf(TVxEditorLoadProfilePage::kKind), QsaGetString(91045));
  EXPECT_EQ(page->TextOf(TVxEditorLoadProfilePage::kVersion), "2.10");
  EXPECT_EQ(page->TextOf(TVxEditorLoadProfilePage::kSpace), "CMYK");
  EXPECT_EQ(page->TextOf(TVxEditorLoadProfilePage::kDescription), "page_other.icc");
  Picture("editor_load_page.jpg");
  // A path longer than its line: shown without its middle.
  const QsaProfileLocation six = editor_test::Location(
      editor_test::WriteProfile("page_six_colour_printer_on_glossy_photo_paper_with_the_finest_dither.icc", "prtr",
                                "6CLR"));
  ASSERT_EQ(page->LoadEditedProfile(&six), kQsaOk);
  page->UpdateProfileDisplay();
  EXPECT_EQ(page->TextOf(TVxEditorLoadProfilePage::kKind), QsaGetString(91046));
  EXPECT_EQ(page->TextOf(TVxEditorLoadProfilePage::kPath), six.path);
  Picture("editor_load_page_long_path.jpg");
  Drop(page);
}

// Files that do not read as profiles, chosen after a good one: each is
// refused by its name with its fault and what to do, and the profile
// loaded before stays loaded and chosen.  The same files as the profile of
// the last use, loaded again on entering the page: a damaged one is
// refused the same way and the page stays with nothing loaded; one that is
// gone is left quietly.
TEST_F(EditorPages, LoadPageRefusesFilesThatDoNotReadAsProfilesByName) {
  const std::string text = temp_names::UniqueTempPath("notes.icc");
  std::ofstream(text, std::ios::binary) << std::string(400, 'x');
  const struct {
    std::string path;
    std::vector<std::string> told;
    const char* picture;
    bool damaged;  // told again as the profile of the last use
  } cases[] = {
      {editor_test::WriteCutProfile("half.icc"), {"ends early", "cut off"}, "editor_profile_cut_off.jpg", true},
      {editor_test::WriteCutProfile("header_only.icc", 100), {"too short"}, nullptr, true},
      {text, {"not a colour profile"}, nullptr, true},
      {temp_names::UniqueTempPath("gone.icc"), {"could not be opened"}, nullptr, false},
  };
  const auto expectRefusal = [](const std::string& box, const std::string& path, const std::vector<std::string>& told) {
    for (const std::string& t : told) EXPECT_NE(box.find(t), std::string::npos) << t << " in: " << box;
    for (const std::string& t : {wizard_test::Quoted(path), std::string("Choose another printer profile")})
      EXPECT_NE(box.find(t), std::string::npos) << t << " in: " << box;
  };
  TVxEditorWizardData data;
  auto* page = Show(new TVxEditorLoadProfilePage(&host_, &data));
  const std::string good = editor_test::WriteProfile("page_good.icc", "prtr", "CMYK");
  ASSERT_EQ(page->ChooseFile(good.c_str()), kQsaOk);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    {
      wizard_test::BoxAnswerer answerer({IDOK}, 1, c.picture ? BoxPicture(c.picture) : nullptr);
      EXPECT_NE(page->ChooseFile(c.path.c_str()), kQsaOk);
      wizard_test::PumpUntil([&] { return !answerer.Texts().empty(); });
      ASSERT_EQ(answerer.Texts().size(), 1u);
      expectRefusal(answerer.Texts()[0], c.path, c.told);
    }
    EXPECT_EQ(data.Int("EditedProfileLoaded"), 1);
    EXPECT_EQ(std::string(data.EditedPath().path), good);
    EXPECT_EQ(page->TextOf(TVxEditorLoadProfilePage::kPath), good);
  }
  Drop(page);
  for (const auto& c : cases) {
    SCOPED_TRACE("last used: " + c.path);
    TVxEditorWizardData reopened;
    std::snprintf(reopened.EditedPath().path, 1024, "%s", c.path.c_str());
    auto* again = new TVxEditorLoadProfilePage(&host_, &reopened);
    {
      wizard_test::BoxAnswerer answerer({IDOK}, 1,
                                        c.picture ? BoxPicture("editor_last_profile_cut_off.jpg") : nullptr);
      EXPECT_EQ(again->OnEnterPage(0, &host_), kQsaOk);  // before the page is made, as the wizard window does
      Show(again);
      if (c.damaged) wizard_test::PumpUntil([&] { return !answerer.Texts().empty(); });
      ASSERT_EQ(answerer.Texts().size(), c.damaged ? 1u : 0u);
      if (c.damaged) expectRefusal(answerer.Texts()[0], c.path, c.told);
    }
    EXPECT_EQ(reopened.Int("EditedProfileLoaded"), 0);
    EXPECT_EQ(again->CanGoNext(), 0);
    EXPECT_EQ(again->TextOf(TVxEditorLoadProfilePage::kPath), "");
    if (c.picture) Picture("editor_load_page_last_profile_cut_off.jpg");
    Drop(again);
  }
}

// A screen without a display profile: the page says what that means and
// what to do, Next is open and asks before going on with plain previews.
TEST_F(EditorPages, LoadPageGoesOnWithoutADisplayProfileAfterAsking) {
  TVxMonitorProfileStatus screen(0);
  screen.CheckScreen(-1);
  ASSERT_EQ(screen.readable, 0) << "the screen has a profile: " << screen.path;
  TVxEditorWizardData data;
  auto* page = Show(new TVxEditorLoadProfilePage(&host_, &data));
  const std::string message = page->TextOf(TVxEditorLoadProfilePage::kDisplayMessage);
  EXPECT_EQ(message, QsaGetString(91026));
  ASSERT_FALSE(message.empty());
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(message[0]))) << message;
  EXPECT_NE(message.find("monitor wizard"), std::string::npos) << message;
  EXPECT_EQ(page->CanGoNext(), 0) << "no profile chosen yet";
  ASSERT_EQ(page->ChooseFile(editor_test::WriteProfile("page_plain.icc", "prtr", "CMYK").c_str()), kQsaOk);
  EXPECT_EQ(page->CanGoNext(), 1);
  const int nexts = host_.Count(5000);
  {
    wizard_test::BoxAnswerer answerer(IDNO);
    page->OnNext();
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(91021)});
  }
  EXPECT_EQ(host_.Count(5000), nexts) << "No stays on the page";
  {
    wizard_test::BoxAnswerer answerer(IDYES);
    page->OnNext();
  }
  EXPECT_EQ(host_.Count(5000), nexts + 1);
  Picture("editor_load_page_no_display_profile.jpg");
  Drop(page);
}

// A display profile cut off: the page's lines name it and say what to do;
// the previews' opening of it tells the same by a box and goes on without
// it, as without a display profile.  A run tells it once: the previews
// that open it again (the test image, the adjustments) say nothing more,
// nor do they after the user agreed to go on with it, nor does Next
// taken again.  A profile file that is gone counts as none.
TEST_F(EditorPages, ADamagedDisplayProfileIsNamedAndThePreviewsGoOnWithoutIt) {
  const std::string cut = editor_test::WriteCutProfile("display_cut.icc");
  TVxEditorWizardData data;
  auto* page = Show(new TVxEditorLoadProfilePage(&host_, &data));
  page->DisplayStatus().CheckFile(temp_names::UniqueTempPath("display_gone.icc").c_str());
  page->ShowDisplayProfileStatus();
  EXPECT_EQ(page->TextOf(TVxEditorLoadProfilePage::kDisplayMessage), QsaGetString(91026));
  page->DisplayStatus().CheckFile(cut.c_str());
  page->ShowDisplayProfileStatus();
  EXPECT_EQ(wizard_test::Quoted(page->TextOf(TVxEditorLoadProfilePage::kDisplayDescription)), wizard_test::Quoted(cut));
  const std::string line = page->TextOf(TVxEditorLoadProfilePage::kDisplayMessage);
  for (const char* told : {"display profile is damaged", "plain RGB", "monitor wizard"})
    EXPECT_NE(line.find(told), std::string::npos) << told << " in: " << line;
  Picture("editor_load_page_damaged_display_profile.jpg");
  {
    wizard_test::BoxAnswerer answerer({IDOK}, 1, BoxPicture("display_profile_cut_off.jpg"));
    for (const char* previews : {"test image", "adjustments"})
      EXPECT_EQ(VxOpenDisplayProfileForPreviews(cut.c_str(), page->GetHWND(), &data.toldDamagedDisplayProfile),
                nullptr)
          << previews;
    ASSERT_EQ(answerer.Texts().size(), 1u);
    for (const std::string told : {wizard_test::Quoted(cut), std::string("ends early"), std::string("plain RGB"),
                                   std::string("monitor wizard")})
      EXPECT_NE(answerer.Texts()[0].find(told), std::string::npos) << told << " in: " << answerer.Texts()[0];
  }
  {
    TVxEditorWizardData agreed;
    wizard_test::BoxAnswerer answerer(IDYES);
    for (const char* next : {"first Next", "second Next"})
      EXPECT_TRUE(VxGoOnWithDisplayProfile(page->DisplayStatus(), page->GetHWND(), &agreed.toldDamagedDisplayProfile))
          << next;
    for (const char* previews : {"test image", "adjustments"})
      EXPECT_EQ(VxOpenDisplayProfileForPreviews(cut.c_str(), page->GetHWND(), &agreed.toldDamagedDisplayProfile),
                nullptr)
          << previews;
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(95245)});
  }
  wizard_test::BoxAnswerer none;
  QsaProfileRec* whole = VxOpenDisplayProfileForPreviews(HOST_OUTPUT_PROFILE, page->GetHWND(), nullptr);
  EXPECT_NE(whole, nullptr);
  if (whole) QsaICCFreeProfile(whole);
  EXPECT_EQ(VxOpenDisplayProfileForPreviews("", page->GetHWND(), nullptr), nullptr);
  EXPECT_TRUE(none.Texts().empty());
  Drop(page);
}

TEST_F(EditorPages, DonePageCleansTheNameAndSavesTheEditedProfile) {
  TVxEditorWizardData data;
  data.Variations()[0] = 12;
  data.Variations()[2] = -25;
  auto* page = ShowDonePage(&data, "done_source.icc", "CMYK", "Glossy paper");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->NameText(), "Glossy paper");
  EXPECT_TRUE(host_.Count(kVxCmdResumePolling) > 0);
  // Typing a colon: the edit notifies the page, which takes it out again.
  SetDlgItemTextA(page->GetHWND(), TVxEditorProfilingDonePage::kNameItem, "Glossy: paper");
  wizard_test::Pump();
  EXPECT_EQ(page->NameText(), "Glossy paper");
  SetDlgItemTextA(page->GetHWND(), TVxEditorProfilingDonePage::kNameItem, "a<b>c|d");
  wizard_test::Pump();
  EXPECT_EQ(page->NameText(), "abcd");
  Picture("editor_done_page.jpg");
  const std::string destination = temp_names::UniqueTempPath("done_saved.icc");
  ASSERT_EQ(page->SaveTo(destination.c_str(), page->NameText()), kQsaOk);
  EXPECT_EQ(data.isSaved, 1);
  EXPECT_EQ(data.UnsavedWork(), 0) << "the edits are in the saved profile";
  EXPECT_TRUE(std::ifstream(destination).good());
  Drop(page);
}

// Save over the profile loaded asks first, and Return keeps that profile
// as it was.
TEST_F(EditorPages, SavingOverTheLoadedProfileAsksAndReturnKeepsIt) {
  TVxEditorWizardData data;
  data.Variations()[0] = 12;
  auto* page = ShowDonePage(&data, "save_over_source.icc", "CMYK", "Glossy paper");
  ASSERT_NE(page, nullptr);
  const std::string source = data.EditedPath().path;
  const auto bytes = [&] {
    std::ifstream in(source, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string before = bytes();
  {
    wizard_test::BoxAnswerer answerer(wizard_test::kReturnKey);
    ClickItem(page, TVxEditorProfilingDonePage::kSaveOverItem);
    wizard_test::PumpUntil([&] { return !answerer.Texts().empty(); });
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{"Replace the profile \"" +
                                                         std::filesystem::path(source).filename().string() +
                                                         "\" with the edited one?"});
  }
  EXPECT_EQ(data.UnsavedWork(), kVxUnsavedEdits);
  EXPECT_TRUE(bytes() == before) << "the loaded profile was replaced";
  Drop(page);
}

// Save as clicked: the dialog has the caption of every wizard's Save as
// and proposes the name on the page; the profile goes where it was told,
// named as the file the user chose, and the page says where it went, as
// the other wizards do.  A name of 120 Cyrillic characters (240 bytes in
// UTF-8, more than the dialog's buffer of 260 bytes held with its folder)
// is saved and told whole; so is the name of a path of 259 characters, the
// longest the system takes, whose folder may give way in its middle ("...")
// for the line to lie whole within its place on the page.
TEST_F(EditorPages, DonePageSaveAsHasItsCaptionAndSaves) {
  std::string cyrillic, longName;
  for (int i = 0; i < 120; ++i) cyrillic += "\xD0\x96";  // "Zhe"
  while (temp_names::UniqueTempPath(longName).size() < 259 - 4) longName += "Proof_on_glossy_paper_";
  longName = longName.substr(0, 259 - 4 - temp_names::UniqueTempPath("").size()) + ".icc";
  const struct {
    std::string name;
    const char* picture;
  } saves[] = {
      {"save_as_edited.icc", "editor_done_page_saved_as.jpg"},
      {cyrillic + ".icc", "editor_done_page_saved_as_cyrillic.jpg"},
      {longName, "editor_done_page_saved_as_long_path.jpg"},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.name);
    TVxEditorWizardData data;
    auto* page = ShowDonePage(&data, "save_as_source.icc", "RGB ", "Matte paper");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->SavedPlaceText(), "");
    const std::string destination = temp_names::UniqueTempPath(save.name);
    DeleteFileA(destination.c_str());
    {
      wizard_test::FileDialogAnswerer answerer({destination});
      ClickItem(page, TVxEditorProfilingDonePage::kSaveAsItem);
      wizard_test::PumpUntil([&] { return !answerer.Dialogs().empty(); });
      const auto dialogs = answerer.Dialogs();
      ASSERT_EQ(dialogs.size(), 1u);
      EXPECT_EQ(dialogs[0].title, "Save the profile");
      EXPECT_EQ(dialogs[0].proposed, "Matte paper.ICC");
    }
    EXPECT_EQ(data.isSaved, 1);
    ASSERT_NE(GetFileAttributesA(destination.c_str()), INVALID_FILE_ATTRIBUTES) << destination;
    const std::string file = QsaGetFileName(destination.c_str()), stem = file.substr(0, file.size() - 4);
    char folder[kQsaPathSize] = {};
    QsaGetShownFolderOfPath(destination.c_str(), folder);
    EXPECT_EQ(page->NameText(), stem);
    if (save.name == "save_as_edited.icc") EXPECT_EQ(wizard_test::ProfileDescription(destination), stem);
    const std::string head = "The profile \"" + file + "\" was saved in ";
    if (save.name == longName)
      EXPECT_EQ(page->SavedPlaceText().substr(0, head.size()), head) << "the name whole";
    else
      EXPECT_EQ(page->SavedPlaceText(), head + folder + ".");
    Picture(save.picture);
    // Every line of it within the line's place.
    QsaRect place{}, needed{};
    page->GetItemRect(TVxEditorProfilingDonePage::kSavedPlaceItem, &place);
    page->SavedPlace().MeasureLines(page->SavedPlace().GetWrappedText(), &needed);
    EXPECT_LE(needed.right, place.right - place.left) << page->SavedPlace().GetWrappedText();
    EXPECT_LE(needed.bottom, place.bottom - place.top) << page->SavedPlace().GetWrappedText();
    DeleteFileA(destination.c_str());
    Drop(page);
  }
}

TEST_F(EditorPages, TestImageIsShownThroughTheProfileAndTurns) {
  TVxEditorWizardData data;
  std::snprintf(data.EditedPath().path, 1024, "%s", HOST_OUTPUT_PROFILE);
  data.ProfileSpace() = QsaFourCC("CMYK");
  data.Text("EditDirection") = "Proof";
  auto* page = Show(new TVxDCLoadTestImagePage(&data, &host_, false, true));
  EXPECT_EQ(page->CanGoNext(), 0);
  // In the proof direction a picture without its own profile, or with one
  // cut off (a TIFF's, a JPEG's chunk cut short or left out), is refused by
  // its name with what to load instead; so is a picture that cannot be read
  // (a PNG damaged in its pixel data) or that is too big to be read.
  const std::string pictures(TEST_PICTURES);
  std::ifstream png(pictures + "/landscape_with_profile.png", std::ios::binary);
  std::string damaged((std::istreambuf_iterator<char>(png)), {});
  damaged.replace(damaged.size() / 2, 64, 64, 'x');
  const std::string damagedPath = temp_names::UniqueTempPath("damaged.png");
  std::ofstream(damagedPath, std::ios::binary) << damaged;
  const std::vector<std::string> cutOff{"embedded", "cut off or damaged", "Save the picture again"};
  const struct {
    std::string path;
    std::vector<std::string> told;
    const char* picture;
  } refused[] = {
      {pictures + "/landscape.jpg", {"no colour profile", "embedded", "Lab TIFF"}, "editor_untagged_image_refused.jpg"},
      {WithCutProfile("cut_profile.tif"), cutOff, "editor_image_profile_cut_off.jpg"},
      {WithProfileChunkCut(pictures + "/landscape_with_profile.jpg", "chunk_cut.jpg", 0), cutOff,
       "editor_jpeg_profile_cut_off.jpg"},
      {WithProfileChunkCut(pictures + "/landscape_with_large_profile.jpg", "chunk_missing.jpg", 2), cutOff, nullptr},
      {damagedPath, {"could not be read", "damaged", "Load a TIFF, JPEG or PNG picture"}, "editor_unreadable_picture.jpg"},
      {AnnouncingTooMany(pictures + "/landscape_with_profile.jpg", "too_many.jpg"),
       {"too large", "more pixels than", "Load a smaller picture"}, "editor_picture_too_big.jpg"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.path);
    wizard_test::BoxAnswerer answerer({IDOK}, 1, r.picture ? BoxPicture(r.picture) : nullptr);
    EXPECT_NE(page->LoadImage(r.path.c_str()), kQsaOk);
    wizard_test::Pump();
    ASSERT_EQ(answerer.Texts().size(), 1u);
    EXPECT_NE(answerer.Texts()[0].find(wizard_test::Quoted(r.path)), std::string::npos) << answerer.Texts()[0];
    for (const std::string& told : r.told)
      EXPECT_NE(answerer.Texts()[0].find(told), std::string::npos) << told << " in: " << answerer.Texts()[0];
    EXPECT_EQ(data.Pixmap("TestImage"), nullptr);
    EXPECT_EQ(page->CanGoNext(), 0);
  }
  // 1600 x 1200 read at 800 x 600, whatever the kind of file: the preview
  // box takes it at 378 x 284.
  const struct {
    const char* file;
    const char* picture;
  } loaded[] = {{"/landscape_with_profile.png", "editor_test_image_page_png.jpg"},
                {"/landscape_with_profile.jpg", "editor_test_image_page.jpg"}};
  for (const auto& l : loaded) {
    SCOPED_TRACE(l.file);
    ASSERT_EQ(page->LoadImage((std::string(TEST_PICTURES) + l.file).c_str()), kQsaOk);
    ASSERT_NE(data.Pixmap("TestImage"), nullptr);
    EXPECT_EQ(data.Pixmap("TestImage")->colorSpace, QsaFourCC("CMYK"));
    EXPECT_EQ(data.Pixmap("TestImage")->width, 800);
    EXPECT_EQ(data.Pixmap("TestImage")->height, 600);
    EXPECT_EQ(page->CanGoNext(), 1);
    EXPECT_EQ(page->Shown().width, 378);
    EXPECT_EQ(page->Shown().height, 284);
    Picture(l.picture);
  }
  ASSERT_EQ(page->Rotate(true), kQsaOk);
  EXPECT_EQ(page->Shown().width, 213);
  EXPECT_EQ(data.Pixmap("TestImageForZooming")->height, 800);
  ASSERT_EQ(page->Rotate(false), kQsaOk);
  EXPECT_EQ(page->Shown().width, 378);
  Drop(page);
}

TEST_F(EditorPages, TheRegisteredWizardGoesFromLoadingToTheDirectionPage) {
  TVxEditorWizard wizard(&host_, VxEditorPageFactories(), nullptr);
  const QsaProfileLocation location = editor_test::Location(editor_test::WriteProfile("run.icc", "prtr", "RGB "));
  VxEditedProfileFacts facts;
  ASSERT_EQ(VxLoadEditedProfile(&location, wizard.EditorData(), &facts), kQsaOk);
  int32_t step = kVxEditorLoadStep;
  std::unique_ptr<TVxPageStep> page(wizard.NextPage(&step));
  EXPECT_EQ(step, kVxEditorDirectionStep);
  EXPECT_NE(dynamic_cast<TVxEditorChooseDirection*>(page.get()), nullptr);
}

// The names of the files the profile list shows.
std::vector<std::string> ListedNames(TNewFileChooser& list) {
  std::vector<std::string> names;
  for (int32_t entry = 1; entry <= list.GetCount(); ++entry) {
    char path[kQsaPathSize] = {}, text[256] = {};
    if (list.PathOfItem(entry, path) != kQsaOk) continue;  // the leading entry, separators
    list.GetItemText(entry, text, sizeof text);
    names.push_back(text);
  }
  return names;
}

TEST_F(EditorPages, LoadPageListsEditablePrinterProfilesAndKeepsTheChoice) {
  const std::string folder = temp_names::UniqueTempPath("editor_list");
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const auto& [name, deviceClass, space] : {std::tuple{"listed.icc", "prtr", "CMYK"},
                                                 std::tuple{"scanner.icc", "scnr", "RGB "}}) {
    const std::string made = editor_test::WriteProfile(name, deviceClass, space);
    ASSERT_TRUE(CopyFileA(made.c_str(), (folder + "\\" + name).c_str(), FALSE));
  }
  TVxEditorWizardData data;
  auto* page = new TVxEditorLoadProfilePage(&host_, &data);
  page->SetProfileFolder((folder + "\\").c_str());
  Show(page);
  EXPECT_EQ(ListedNames(page->Profiles()), std::vector<std::string>{"listed.icc"});
  // Choosing the listed profile loads it.
  ASSERT_EQ(page->Profiles().SelectFile((folder + "\\listed.icc").c_str()), kQsaOk);
  EXPECT_EQ(page->OnItemClicked(TVxEditorLoadProfilePage::kChooserItem), kQsaOk);
  EXPECT_EQ(data.Int("EditedProfileLoaded"), 1);
  EXPECT_EQ(std::string(data.EditedPath().path), folder + "\\listed.icc");
  // A profile from elsewhere joins the list; a refused one leaves the choice as it was.
  const std::string other = editor_test::WriteProfile("elsewhere.icc", "prtr", "RGB ");
  ASSERT_EQ(page->ChooseFile(other.c_str()), kQsaOk);
  const std::vector<std::string> listed = ListedNames(page->Profiles());
  EXPECT_NE(std::find(listed.begin(), listed.end(), QsaGetFileName(other.c_str())), listed.end());
  {
    wizard_test::BoxAnswerer answerer;
    EXPECT_EQ(page->ChooseFile((folder + "\\scanner.icc").c_str()), kVxNotEditableProfile);
  }
  char selected[kQsaPathSize] = {};
  ASSERT_EQ(page->Profiles().GetSelectedPath(selected), kQsaOk);
  EXPECT_STREQ(selected, other.c_str());
  EXPECT_EQ(std::string(data.EditedPath().path), other);
  Picture("editor_load_page_list.jpg");
  Drop(page);
}

TEST_F(EditorPages, RecentProfilesAreKeptInThePreferencesNewestLast) {
  TMainObj main;
  main.LoadPreferences();
  QsaRemoveProperty(main.GetPreferences(), "RecentEditorProfiles");
  const std::string folder = temp_names::UniqueTempPath("editor_recent");  // an empty colour folder
  CreateDirectoryA(folder.c_str(), nullptr);
  std::vector<std::string> made;
  for (int n = 0; n < 6; ++n)
    made.push_back(editor_test::WriteProfile("recent" + std::to_string(n) + ".icc", "prtr", "CMYK"));
  TVxEditorWizardData data;
  const auto open = [&] {
    auto* page = new TVxEditorLoadProfilePage(&host_, &data);
    page->SetProfileFolder((folder + "\\").c_str());
    return Show(page);
  };
  const auto stored = [&] {
    std::vector<std::string> paths;
    const QsaPropertyTree* recent = QsaGetSubTree(main.GetPreferences(), "RecentEditorProfiles");
    for (int n = 0; recent && QsaHasProperty(recent, std::to_string(n).c_str()); ++n)
      paths.push_back(QsaGetStringProperty(recent, std::to_string(n).c_str(), ""));
    return paths;
  };
  auto* page = open();
  for (int n : {0, 1, 2, 3, 4, 5, 1}) ASSERT_EQ(page->ChooseFile(made[n].c_str()), kQsaOk) << n;
  Drop(page);
  // Five at most, oldest first; choosing one again makes it the newest.
  EXPECT_EQ(stored(), (std::vector<std::string>{made[2], made[3], made[4], made[5], made[1]}));
  // A new page lists them newest first, without a file that has gone.
  DeleteFileA(made[3].c_str());
  page = open();
  std::vector<std::string> newestFirst;
  for (int n : {1, 5, 4, 2}) newestFirst.push_back(QsaGetFileName(made[n].c_str()));
  EXPECT_EQ(ListedNames(page->Profiles()), newestFirst);
  Drop(page);
  EXPECT_EQ(stored(), (std::vector<std::string>{made[2], made[4], made[5], made[1]}));
}

// The adjust page on the host's CMYK profile with the 1600 x 1200 test
// picture loaded through the test image page.
class EditorAdjustPage : public EditorPages {
 protected:
  void SetUp() override {
    EditorPages::SetUp();
    std::snprintf(data_.EditedPath().path, 1024, "%s", HOST_OUTPUT_PROFILE);
    data_.ProfileSpace() = QsaFourCC("CMYK");
    data_.Text("EditDirection") = "Proof";
    auto* loader = Show(new TVxDCLoadTestImagePage(&data_, &host_, false, true));
    ASSERT_EQ(loader->LoadImage((std::string(TEST_PICTURES) + "/landscape_with_profile.jpg").c_str()), kQsaOk);
    Drop(loader);
  }
  TVxEditorSetOptionsByPicturesPage* ShowAdjust() {
    auto* page = new TVxEditorSetOptionsByPicturesPage(&host_, &data_);
    EXPECT_EQ(page->Create(kQsaDialogChild, host_.GetHWND(), kPageArea, 0), kQsaOk);
    SetWindowPos(host_.GetHWND(), nullptr, 0, 0, 800, 680, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(page->GetHWND(), nullptr, 0, 0, 765, 620, SWP_NOMOVE | SWP_NOZORDER);
    page->Show();
    wizard_test::Pump();
    return page;
  }
  void ClickGroup(TVxEditorSetOptionsByPicturesPage* page, int32_t group) {
    ClickItem(page, page->GroupButtonItem(group));
  }
  TVxEditorWizardData data_;
};

TEST_F(EditorAdjustPage, VariationsBecomePositionsAndAreWrittenBackTruncated) {
  const int16_t variations[kVxVariationCount] = {13, -13, 100, 1, -2, 50, -100};
  std::copy(variations, variations + kVxVariationCount, data_.Variations());
  data_.Int("EditedLastScope") = 7;  // clamped to the last group
  auto* page = ShowAdjust();
  EXPECT_EQ(page->Group(), 3);
  const struct {
    int value;
    int16_t position;
    const char* text;
  } cases[] = {{kVxLightness, 10, "12"},       {kVxContrast, -10, "-12"},       {kVxSaturationX, 80, "100"},
               {kVxGrayBalanceX, 0, "0"},      {kVxGrayBalanceY, -1, "-1"},     {kVxColorCorrectionX, 40, "50"},
               {kVxColorCorrectionY, -80, "-100"}};
  const VxEditorPositions& p = page->Positions();
  const int16_t positions[kVxVariationCount] = {p.x[0], p.y[0], p.x[1], p.x[2], p.y[2], p.x[3], p.y[3]};
  for (const auto& c : cases) {
    EXPECT_EQ(positions[c.value], c.position) << c.value;
    EXPECT_STREQ(page->ValueText(c.value), c.text) << c.value;
  }
  // The base page holds the group's y with the opposite sign.
  EXPECT_EQ(page->GetPositionX(), 40);
  EXPECT_EQ(page->GetPositionY(), 80);
  Drop(page);
  const int16_t written[kVxVariationCount] = {12, -12, 100, 0, -1, 50, -100};
  for (int k = 0; k < kVxVariationCount; ++k) EXPECT_EQ(data_.Variations()[k], written[k]) << k;
}

TEST_F(EditorAdjustPage, GroupButtonsSwitchLimitsAndPositions) {
  data_.Variations()[kVxLightness] = 25;
  data_.Variations()[kVxContrast] = 50;
  auto* page = ShowAdjust();
  ASSERT_NE(page->GroupButtonItem(1), 0);
  Picture("editor_adjust_page.jpg");
  ClickGroup(page, 1);
  EXPECT_EQ(page->Group(), 1);
  EXPECT_EQ(data_.Int("EditedLastScope"), 1);
  EXPECT_EQ(page->GetMatrix().lowerY, 0);
  EXPECT_EQ(page->GetMatrix().upperY, 0);
  EXPECT_EQ(page->GetPositionX(), 0);
  Picture("editor_adjust_page_saturation.jpg");
  ClickGroup(page, 0);
  EXPECT_EQ(page->GetMatrix().lowerY, -80);
  EXPECT_EQ(page->GetMatrix().upperY, 80);
  EXPECT_EQ(page->GetPositionX(), 20);
  EXPECT_EQ(page->GetPositionY(), -40);
  Drop(page);
}

TEST_F(EditorAdjustPage, NextBuildsTheEditedProfileEachTime) {
  data_.Variations()[kVxLightness] = 40;
  auto* page = ShowAdjust();
  page->OnNext();
  QsaProfileRec* first = data_.EditedProfile();
  ASSERT_NE(first, nullptr);
  page->OnNext();  // the first profile is freed before the second is kept
  EXPECT_NE(data_.EditedProfile(), nullptr);
  Drop(page);
}

TEST_F(EditorAdjustPage, ValuesAreBoldAndClearOfTheResetAndUndoButtons) {
  auto* page = ShowAdjust();
  for (const TVxJpegTextButton3* button : {&page->GetResetButton(), &page->GetUndoButton()}) {
    const QsaRect& b = button->Rect();
    for (int k = 0; k < kVxVariationCount; ++k) {
      const QsaRect& v = page->ValueRect(k);
      EXPECT_TRUE(page->ValueStyle(k).styleFlags & kQsaTextBold) << k;
      EXPECT_FALSE(v.left < b.right && b.left < v.right && v.top < b.bottom && b.top < v.bottom) << k;
    }
  }
  Drop(page);
}

TEST_F(EditorAdjustPage, ResetAndUndoTextsFitTheirButtons) {
  auto* page = ShowAdjust();
  for (const TVxJpegTextButton3* button : {&page->GetResetButton(), &page->GetUndoButton()}) {
    const TVxStaticTextControl& label = button->GetLabel();
    QsaRect text{};
    label.MeasureLines(label.GetText(), &text);
    EXPECT_GT(text.right, 0) << label.GetText();
    EXPECT_LE(text.right, label.Rect().right - label.Rect().left) << label.GetText();
  }
  Drop(page);
}

// The grey and the red pixel previewed lighter.
std::vector<uint8_t> LighterPreview(TVxEditorSetOptionsByPicturesPage* page, int quick) {
  QsaPixmap* image = page->ComputePreview(editor_test::GreyAndRedPicture(), 16, 0, quick);
  auto* bytes = static_cast<uint8_t*>(QsaLockPixmap(image));
  std::vector<uint8_t> out(bytes, bytes + 2 * QsaGetPixmapPixelSize(image));
  QsaUnlockPixmap(image);
  QsaDisposePixmap(image);
  return out;
}

TEST_F(EditorAdjustPage, OriginalModeComputesEveryPreviewExactly) {
  char folder[1024] = {};
  ASSERT_EQ(QsaGetProgramFolder(folder), kQsaOk);
  const std::string config = std::string(folder) + QsaGetPathSeparator() + "Config";
  ASSERT_FALSE(std::ifstream(config).good()) << "a Config of the program folder is in the way";
  for (bool original : {false, true}) {
    SCOPED_TRACE(original);
    if (original) std::ofstream(config) << "EditorOriginalMode=1\n";
    auto* page = ShowAdjust();
    EXPECT_EQ(page->OriginalMode(), original);
    const std::vector<uint8_t> quick = LighterPreview(page, 1), exact = LighterPreview(page, 0);
    EXPECT_EQ(quick == exact, original);
    Drop(page);
  }
  std::remove(config.c_str());
}

TEST_F(EditorAdjustPage, AMissingProfileEndsTheSetUpWithItsStatus) {
  std::snprintf(data_.EditedPath().path, 1024, "%s", temp_names::UniqueTempPath("gone.icc").c_str());
  wizard_test::BoxAnswerer answerer;  // whatever the page says must not stop the test
  auto* page = new TVxEditorSetOptionsByPicturesPage(&host_, &data_);
  page->Create(kQsaDialogChild, host_.GetHWND(), kPageArea, 0);
  wizard_test::Pump();
  // The set-up stops at the profile, before any preview, with the open status.
  EXPECT_NE(page->InitPage(), kQsaOk);
  Drop(page);
}

}  // namespace
