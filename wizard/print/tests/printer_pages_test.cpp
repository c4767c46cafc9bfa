// The printer wizard's pages under Wine: the separation page's buttons
// follow the printer type, a click chooses the technology, a double click
// goes on; the page is saved as a picture of the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/core/main_object.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_dialog_win32.h"
#include "wizard/print/vx_printer_separation_page_win32.h"
#include "wizard/print/vx_printer_wizard_data.h"

namespace {

using wizard_test::kPageArea;
using Host = wizard_test::PagesHost;

TEST(PrinterPages, SeparationButtonsChooseTheTechnology) {
  wizard_test::SetUpPicturesAndStyles();
  QsaLoadStrings("English");
  Host host;
  ASSERT_EQ(host.Create(0, nullptr, 0, 0), kQsaOk);
  SetWindowPos(host.GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  QsaSetMainWindow(host.GetHWND());
  TVxPrinterWizardData data;
  data.printerType = 3;
  data.predefinedSeparation = 7;
  auto* page = new TVxPrinterSeparationPage(&host, &data);
  ASSERT_EQ(page->Create(kQsaDialogChild, host.GetHWND(), kPageArea, 0), kQsaOk);
  page->Show();
  wizard_test::Pump();
  EXPECT_EQ(data.predefinedSeparation, 7);  // only a click writes the separation
  page->OnItemClicked(TVxPrinterSeparationPage::kFirstButton + 5);
  EXPECT_EQ(data.printerType, 5);
  EXPECT_EQ(data.predefinedSeparation, 1);
  EXPECT_STREQ(data.chartName, "Gravure");
  const int nexts = host.Count(5000);
  page->OnItemDoubleClicked(TVxPrinterSeparationPage::kFirstButton + 5);
  EXPECT_EQ(host.Count(5000), nexts + 1);
  page->OnItemDoubleClicked(TVxPrinterSeparationPage::kNoteItem);
  EXPECT_EQ(host.Count(5000), nexts + 1);
  RedrawWindow(host.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  wizard_test::SaveScreenPicture(host.GetHWND(), std::string(TEST_OUTPUT_DIR "/printer_separation_page.jpg"));
  page->Close();
  page->Release();
  host.Close();
}

}  // namespace
