#pragma once
// The fixture of the page tests under Wine: the test pictures and text
// styles, the pixmap services and the English strings as the program sets
// them up, a wizard window that notes the commands its page sends, and
// pictures of it saved beside the tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "cmm/transform/pixmap_services.h"
#include "framework/core/main_object.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_wizard_page_win32.h"

namespace wizard_test {

class PrintPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpPicturesAndStyles();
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
    Pump();
    return page;
  }
  void Picture(const char* name) {
    RedrawWindow(host_.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    SaveScreenPicture(host_.GetHWND(), std::string(TEST_OUTPUT_DIR "/") + name);
  }
  static void Drop(TVxWizardPage* page) {
    page->Close();
    page->Release();
  }
  PagesHost host_;
};

}  // namespace wizard_test
