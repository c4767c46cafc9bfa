// The editor's pages under Wine: the direction page's normalisation and
// buttons, the load page refusing a scanner profile and showing another
// profiler's and a multicolour profile, the done page's name field and
// save; each page is saved as a picture of the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "cmm/transform/pixmap_services.h"
#include "framework/core/main_object.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_main_wizard_win32.h"
#include "wizard/print/tests/editor_test_profiles.h"
#include "wizard/print/vx_editor_direction_page_win32.h"
#include "wizard/print/vx_editor_done_page_win32.h"
#include "wizard/print/vx_editor_load_page_win32.h"
#include "wizard/print/vx_editor_test_image_page_win32.h"
#include "wizard/print/vx_editor_wizard_win32.h"

namespace {

using wizard_test::kPageArea;
using Host = wizard_test::PagesHost;

class EditorPages : public ::testing::Test {
 protected:
  void SetUp() override {
    wizard_test::SetUpPicturesAndStyles();
    QsaICCInstallPixmapServices();  // as the program does at its start
    QsaLoadStrings("English");
    ASSERT_EQ(host_.Create(0, nullptr, 0, 0), kQsaOk);
    SetWindowPos(host_.GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    QsaSetMainWindow(host_.GetHWND());
  }
  void TearDown() override { host_.Close(); }
  template <typename Page>
  Page* Show(Page* page) {
    EXPECT_EQ(page->Create(kQsaDialogChild, host_.GetHWND(), kPageArea, 0), kQsaOk);
    page->Show();
    wizard_test::Pump();
    return page;
  }
  void Picture(const char* name) {
    RedrawWindow(host_.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wizard_test::SaveScreenPicture(host_.GetHWND(), std::string(TEST_OUTPUT_DIR "/") + name);
  }
  static void Drop(TVxWizardPage* page) {
    page->Close();
    page->Release();
  }
  Host host_;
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
  {
    wizard_test::BoxAnswerer answerer;
    const std::string scanner = editor_test::WriteProfile("page_scanner.icc", "scnr", "RGB ");
    EXPECT_EQ(page->ChooseFile(scanner.c_str()), kVxNotEditableProfile);
    wizard_test::Pump();
    ASSERT_EQ(answerer.Texts().size(), 1u);
    EXPECT_EQ(answerer.Texts()[0], QsaGetString(21530));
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
  const QsaProfileLocation six = editor_test::Location(editor_test::WriteProfile("page_six.icc", "prtr", "6CLR"));
  ASSERT_EQ(page->LoadEditedProfile(&six), kQsaOk);
  page->UpdateProfileDisplay();
  EXPECT_EQ(page->TextOf(TVxEditorLoadProfilePage::kKind), QsaGetString(91046));
  Drop(page);
}

TEST_F(EditorPages, DonePageCleansTheNameAndSavesTheEditedProfile) {
  TVxEditorWizardData data;
  const std::string source = editor_test::WriteProfile("done_source.icc", "prtr", "CMYK");
  std::snprintf(data.EditedPath().path, 1024, "%s", source.c_str());
  data.Int("EditedProfileIsOutputProfile") = 1;
  data.Text("EditedProfileInternalName") = "Glossy paper";
  data.Variations()[0] = 12;
  data.Variations()[2] = -25;
  QsaProfileRec* profile = nullptr;
  const QsaProfileLocation location = editor_test::Location(source);
  ASSERT_EQ(QsaICCOpenProfile(&profile, &location), kQsaOk);
  data.ReplaceEditedProfile(profile);
  auto* page = Show(new TVxEditorProfilingDonePage(&host_, &data));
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
  const std::string destination = ::testing::TempDir() + "done_saved.icc";
  ASSERT_EQ(page->SaveTo(destination.c_str()), kQsaOk);
  EXPECT_EQ(page->IsSaved(), 1);
  EXPECT_EQ(data.isSaved, 1);
  EXPECT_TRUE(std::ifstream(destination).good());
  Drop(page);
}

TEST_F(EditorPages, TestImageIsShownThroughTheProfileAndTurns) {
  TVxEditorWizardData data;
  std::snprintf(data.EditedPath().path, 1024, "%s", HOST_OUTPUT_PROFILE);
  data.ProfileSpace() = QsaFourCC("CMYK");
  data.Text("EditDirection") = "Proof";
  auto* page = Show(new TVxEditorLoadTestImagePage(&host_, &data));
  EXPECT_EQ(page->CanGoNext(), 0);
  {
    // In the proof direction a picture without its own profile is refused.
    wizard_test::BoxAnswerer answerer;
    EXPECT_NE(page->LoadImage(TEST_PICTURES "/landscape.jpg"), kQsaOk);
    wizard_test::Pump();
    ASSERT_EQ(answerer.Texts().size(), 1u);
    EXPECT_EQ(answerer.Texts()[0], QsaGetString(90817));
  }
  ASSERT_EQ(page->LoadImage(TEST_PICTURES "/landscape_with_profile.jpg"), kQsaOk);
  ASSERT_NE(data.Pixmap("TestImage"), nullptr);
  EXPECT_EQ(data.Pixmap("TestImage")->colorSpace, QsaFourCC("CMYK"));
  EXPECT_EQ(data.Pixmap("TestImage")->width, 800);
  EXPECT_EQ(page->CanGoNext(), 1);
  // 1600 x 1200 read at 800 x 600: the preview box takes it at 378 x 284.
  EXPECT_EQ(page->PreviewWidth(), 378);
  EXPECT_EQ(page->PreviewHeight(), 284);
  Picture("editor_test_image_page.jpg");
  ASSERT_EQ(page->Rotate(true), kQsaOk);
  EXPECT_EQ(page->PreviewWidth(), 213);
  EXPECT_EQ(data.Pixmap("TestImageForZooming")->height, 800);
  ASSERT_EQ(page->Rotate(false), kQsaOk);
  EXPECT_EQ(page->PreviewWidth(), 378);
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

}  // namespace
