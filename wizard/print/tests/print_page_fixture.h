#pragma once
// The fixture of the print page tests under Wine: the wizard page fixture
// with the pixmap services as the program sets them up, and pictures of the
// wizard window saved beside the tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cmm/transform/pixmap_services.h"
#include "wizard/core/tests/page_test_fixture.h"

struct TsmHandle;

namespace wizard_test {

// The engine-handle release of a page's data that keeps the handle.
inline void KeepHandle(TsmHandle*) {}

class PrintPageTest : public PageTest {
 protected:
  void SetUp() override {
    QsaICCInstallPixmapServices();  // as the program does at its start
    PageTest::SetUp();
  }
  void Picture(const char* name) {
    RedrawWindow(host_.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    SaveScreenPicture(host_.GetHWND(), (std::string(TEST_OUTPUT_DIR) + "/") + name);
  }
  // A box answerer's teller that saves a picture of the box beside the tests.
  static std::function<void(const std::string&)> BoxPicture(const char* name) {
    return PictureOfBox((std::string(TEST_OUTPUT_DIR) + "/") + name);
  }
  // A mouse click at the centre of the page's item, and its messages handled.
  static void ClickItem(TVxWizardPage* page, int16_t item) {
    Click(*page, CentreOf(*page, item));
    Pump();
  }
};

}  // namespace wizard_test
