#pragma once
// The fixture of the wizard page tests under Wine: the test pictures, text
// styles and English strings, a wizard window on top that notes the commands
// its pages send, and the pages shown in it and dropped again.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/core/main_object.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_wizard_page_win32.h"

namespace wizard_test {

// Closes and releases a page a test made.
inline void DropPage(TVxWizardPage* page) {
  page->Close();
  page->Release();
}

// Host: the wizard window, PagesHost or a window derived from it.
template <typename Host>
class PageTestOn : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpPicturesAndStyles();
    QsaLoadStrings("English");
    ASSERT_EQ(host_.Create(0, nullptr, 0, 0), kQsaOk);
    SetWindowPos(host_.GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    QsaSetMainWindow(host_.GetHWND());
  }
  void TearDown() override { host_.Close(); }
  // The page made in the wizard window's page area and shown.
  template <typename Page>
  Page* Show(Page* page) {
    EXPECT_EQ(page->Create(kQsaDialogChild, host_.GetHWND(), kPageArea, 0), kQsaOk);
    page->Show();
    Pump();
    return page;
  }
  static void Drop(TVxWizardPage* page) { DropPage(page); }
  Host host_;
};
class PageTest : public PageTestOn<PagesHost> {};

}  // namespace wizard_test
