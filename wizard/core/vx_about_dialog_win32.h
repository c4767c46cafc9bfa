#pragma once
// The two windows of the program's picture "About": the splash screen,
// shown modally for about two seconds at start, and the About box of the
// Help menu.  Both size themselves to the picture and sit centred on the
// current screen.
#include <cstdint>

#include "framework/dialogs/dialog_win32.h"
#include "wizard/core/vx_control_win32.h"
#include "wizard/core/vx_dialog_win32.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"

constexpr int16_t kVxAboutTemplate = 1;
constexpr int16_t kVxSplashTemplate = 2;
constexpr uint32_t kVxSplashShowMs = 2000;
constexpr uint32_t kVxSplashTimerMs = 100;

class TVxAboutDialog : public TVxDialog {
 public:
  TVxAboutDialog() : TVxDialog(kVxAboutTemplate) {}
  // Title (string 90004), the picture button with a 5-pixel margin and,
  // when string 90001 or 90002 exists, their text below it, then the OK
  // button; centred.
  QsaStatus OnInitDialog() override;
  // A click on any item closes the box.
  QsaStatus OnItemClicked(int16_t item) override;

  const TVxJpegTextButton& GetPicture() const { return picture_; }
  const TVxStaticTextControl& GetText() const { return text_; }

 private:
  void PlaceOkButton(int32_t width, int32_t top);

  TVxJpegTextButton picture_;
  TVxStaticTextControl text_;
};

class TVxSplashScreen : public TDialog {
 public:
  // Registers itself as the program's one splash screen.
  TVxSplashScreen() : TDialog(kVxSplashTemplate) { current_ = this; }
  ~TVxSplashScreen() override;

  // The picture at the window's size, centred on the current screen; it
  // closes itself 2000 ms later (checked every 100 ms).
  QsaStatus OnInitDialog() override;
  QsaStatus OnTimer(TQsaEvent* event) override;
  QsaStatus OnDraw(TQsaEvent* event) override;
  // Any command closes it.
  QsaStatus OnCommand(TQsaEvent* event, int32_t item) override;

  uint32_t GetCloseTime() const { return closeTime_; }
  const TVxJpegControl& GetPicture() const { return picture_; }
  static TVxSplashScreen* Current() { return current_; }

 private:
  static TVxSplashScreen* current_;
  TVxJpegControl picture_;
  uint32_t closeTime_ = 0;
};

// Shows a new splash screen modally; it releases itself when it closes.
QsaStatus VxShowSplashScreen();
// Closes the splash screen when one is shown.
void VxCloseSplashScreen();
