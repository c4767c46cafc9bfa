#pragma once
// The fixture of a wizard's run under Wine in the main wizard window: the
// window in a host that stands for the main frame, Next pressed with the
// mouse, the current page and pictures of the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cmm/transform/pixmap_services.h"
#include "framework/core/main_object.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_main_wizard_win32.h"

namespace wizard_test {

// PumpUntil with the main window's timer ticks, for at most one and a half minutes.
inline bool PumpUntil(HWND window, const std::function<bool()>& done) { return PumpUntil(done, 90000, window); }

class MainWizardRun : public testing::Test {
 protected:
  static constexpr POINT kNextButton{940, 642};  // the main window's Next picture button
  static constexpr POINT kBackButton{895, 642};  // and its Back button

  // Pixmap services, English strings and preferences, as the program sets
  // them up at its start (pictures and styles come before the window).
  void SetUp() override {
    QsaICCInstallPixmapServices();
    QsaLoadStrings("English");
    main_.LoadPreferences();
  }

  // The main wizard window on its first page, after registering the wizard.
  void OpenWizard(void (*registerWizard)()) {
    host_ = CreateWindowA("STATIC", "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 1012, 675, nullptr, nullptr, nullptr,
                          nullptr);
    QsaSetMainWindow(host_);
    registerWizard();
    ASSERT_EQ(wizard_.Create(0, host_, 0, 0), kQsaOk);
    ShowWindow(host_, SW_SHOW);
    ShowWindow(wizard_.GetHWND(), SW_SHOW);
  }
  void CloseWizard() {
    wizard_.Close();
    QsaSetMainWindow(nullptr);
    DestroyWindow(host_);
  }
  template <typename Page>
  Page* Current() {
    return dynamic_cast<Page*>(wizard_.GetCurrentPage());
  }
  // Next (or Back) pressed on the main window, the step it leads to.
  int32_t Next() { return Press(kNextButton); }
  int32_t Back() { return Press(kBackButton); }
  int32_t Press(POINT button) {
    const int32_t from = wizard_.GetStepNumber();
    Click(wizard_, button);
    PumpUntil(wizard_.GetHWND(), [&] { return wizard_.GetStepNumber() != from; });
    return wizard_.GetStepNumber();
  }
  void Picture(const char* name) {
    RedrawWindow(wizard_.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    SaveScreenPicture(wizard_.GetHWND(), (std::string(TEST_OUTPUT_DIR) + "/") + name);
  }
  // A box answerer's teller that pictures the box, as Picture names it.
  static std::function<void(const std::string&)> BoxPicture(const char* name) {
    return PictureOfBox((std::string(TEST_OUTPUT_DIR) + "/") + name);
  }

  // The program registers its text styles before it makes the main
  // window, whose controls take their styles when they are made.
  struct PicturesAndStyles {
    PicturesAndStyles() { SetUpPicturesAndStyles(); }
  };

  TMainObj main_;
  HWND host_ = nullptr;
  PicturesAndStyles picturesAndStyles_;
  TVxMainWizard wizard_;
};

}  // namespace wizard_test
