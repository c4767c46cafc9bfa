/*
 * Sizes two windows to the picture they show and centres them on the current screen. The About box
 * creates its picture first, because the client size, the optional text and the OK button are all
 * placed from the picture's width and height. The splash screen runs modally and compares the
 * clock with a stored closing time on each timer tick, while a command ends it sooner. A static
 * pointer, set on construction and cleared on destruction, lets code that holds no pointer to the
 * splash screen close it.
 */
#include "wizard/core/vx_about_dialog_win32.h"

#include <cstdlib>
#include <new>
#include <string>

#include "framework/core/config_file.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_clock.h"
#include "wizard/core/vx_multi_screen_handler.h"

TVxSplashScreen* TVxSplashScreen::current_ = nullptr;

namespace {
constexpr int32_t kMargin = 5;
constexpr int32_t kTextHeight = 60;
constexpr int16_t kOkItem = 4;
constexpr int32_t kOkWidth = 80, kOkHeight = 24;  // the button's row adds its height and a margin
constexpr int32_t kTextOk = 13401;
constexpr const char* kPicture = "About";

// A missing string reads "-": it counts as empty.
std::string OptionalString(int32_t id) {
  std::string text = QsaGetString(id);
  return text == "-" ? std::string() : text;
}

// Moves the window so that its outer rectangle is centred on the current screen.
void CentreOnCurrentScreen(TSysDialog& dialog) {
  QsaRect window{};
  dialog.GetWindowRect(&window);
  QsaRect centred = TVxMultiScreenHandler().CenterRect(window.right - window.left, window.bottom - window.top, -1);
  dialog.SetWindowRect(&centred);
}

// Resizes the window so that its client area has the size, keeping its centre.
void SetClientSize(TSysDialog& dialog, int32_t width, int32_t height) {
  HWND window = dialog.GetHWND();
  // The window's own styles and menu turn the client size into an outer size, so that borders and
  // caption come on top of width and height.
  RECT outer{0, 0, width, height};
  AdjustWindowRectEx(&outer, DWORD(GetWindowLongA(window, GWL_STYLE)), GetMenu(window) != nullptr,
                     DWORD(GetWindowLongA(window, GWL_EXSTYLE)));
  QsaRect now{};
  dialog.GetWindowRect(&now);
  const int32_t outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
  // Two opposite edges add up to twice the centre, so the sum less the new size, halved, is the
  // new left or top. Edges 100 and 300 with a new width of 120 give 140 to 260, still centred on
  // 200.
  const int32_t left = (now.left + now.right - outerWidth) / 2, top = (now.top + now.bottom - outerHeight) / 2;
  QsaRect placed{int16_t(top), int16_t(left), int16_t(top + outerHeight), int16_t(left + outerWidth)};
  dialog.SetWindowRect(&placed);
}
}  // namespace

QsaStatus TVxAboutDialog::OnInitDialog() {
  QsaStatus status = TVxDialog::OnInitDialog();
  if (status != kQsaOk) return status;
  SetTitle(QsaGetString(90004));
  // The empty rectangle only holds the place until the picture's size is known; SetRect gives the
  // real one below.
  picture_.Create(this, 1, kPicture, "", 0, QsaRect{});
  const int32_t w = picture_.GetPictureWidth(), h = picture_.GetPictureHeight();
  const std::string text1 = OptionalString(90001), text2 = OptionalString(90002);
  const bool withText = !text1.empty() || !text2.empty();
  // A picture 200 high puts the button at 270 with text (200 + 5 + 60 + 5) and at 210 without.
  const int32_t buttonTop = h + kMargin + (withText ? kTextHeight : 0) + kMargin;
  SetClientSize(*this, w + 2 * kMargin, buttonTop + kOkHeight + kMargin);
  const QsaRect pictureRect{int16_t(kMargin), int16_t(kMargin), int16_t(kMargin + h), int16_t(kMargin + w)};
  SetItemRect(1, &pictureRect);
  picture_.SetRect(pictureRect);
  const QsaRect empty{};
  SetItemRect(2, &empty);
  if (withText) {
    const QsaRect textRect{int16_t(h + kMargin), int16_t(kMargin), int16_t(h + kMargin + kTextHeight),
                           int16_t(w + kMargin)};
    SetItemRect(3, &textRect);
    text_.Create(this, 3, (text1 + "\r\n" + text2).c_str(), kVxTextCentred | kVxTextMiddle | kVxTextWrap, 0, "");
    text_.SetBold(1);
    text_.SetHoverTracking(1);
    text_.SetBackColor({255, 255, 255});
    // A value that does not start with a number reads as 0, and 0 or less leaves the font size
    // alone.
    const int size = std::atoi(TVxConfigFile().GetValue("License Text Size").c_str());
    if (size > 0) text_.SetFontSize(int16_t(size));
  } else {
    ShowItem(3, false);
  }
  PlaceOkButton(w + 2 * kMargin, buttonTop);
  CentreOnCurrentScreen(*this);
  return kQsaOk;
}

// The box's one button, centred below the picture and text: Enter, Escape
// and a click close the box.
void TVxAboutDialog::PlaceOkButton(int32_t width, int32_t top) {
  const int32_t left = (width - kOkWidth) / 2;
  const QsaRect rect{int16_t(top), int16_t(left), int16_t(top + kOkHeight), int16_t(left + kOkWidth)};
  SetItemRect(kOkItem, &rect);
  SetItemText(kOkItem, QsaGetString(kTextOk), 0);
  ::SetFocus(GetDlgItem(GetHWND(), kOkItem));
}

QsaStatus TVxAboutDialog::OnItemClicked(int16_t) {
  Close();
  return kQsaOk;
}

TVxSplashScreen::~TVxSplashScreen() {
  // The check keeps the registration of a splash screen constructed after this one.
  if (current_ == this) current_ = nullptr;
}

QsaStatus TVxSplashScreen::OnInitDialog() {
  QsaStatus status = TDialog::OnInitDialog();
  if (status != kQsaOk) return status;
  // Centring can come before the sizing here, because SetClientSize keeps the window's centre.
  CentreOnCurrentScreen(*this);
  picture_.Create(this, 3, kPicture);
  const int32_t w = picture_.GetImage().GetWidth(), h = picture_.GetImage().GetHeight();
  const QsaRect pictureRect{0, 0, int16_t(h), int16_t(w)};
  SetItemRect(3, &pictureRect);
  picture_.SetRect(pictureRect);
  SetClientSize(*this, w, h);
  closeTime_ = VxTickCount() + kVxSplashShowMs;
  StartTimer(kVxSplashTimerMs);
  return kQsaOk;
}

QsaStatus TVxSplashScreen::OnTimer(TQsaEvent* event) {
  // The signed difference stays right when the tick count wraps past zero: a closing time of 16
  // seen from 0xFFFFFFF0 gives -32, so the window stays open.
  if (int32_t(VxTickCount() - closeTime_) > 0) {
    StopTimer();
    Close();
  }
  return TDialog::OnTimer(event);
}

QsaStatus TVxSplashScreen::OnDraw(TQsaEvent* event) {
  QsaStatus status = TDialog::OnDraw(event);
  picture_.Update(1);
  return status;
}

QsaStatus TVxSplashScreen::OnCommand(TQsaEvent*, int32_t) {
  StopTimer();
  Close();
  return kQsaOk;
}

QsaStatus VxShowSplashScreen() {
  auto* splash = new (std::nothrow) TVxSplashScreen;
  if (!splash) return kQsaOutOfMemory;
  return splash->DoModal(kQsaDialogReleaseOnClose, nullptr);
}

void VxCloseSplashScreen() {
  // OnCommand uses neither argument, so a null event will do.
  if (TVxSplashScreen* splash = TVxSplashScreen::Current()) splash->OnCommand(nullptr, 0);
}
