#include "wizard/monitor/vx_color_field_page_win32.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/qsa_event.h"
#include "framework/core/window_services.h"
#include "framework/platform/cursors.h"
#include "wizard/core/vx_multi_screen_handler.h"
#include "wizard/core/vx_screen_look_win32.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/monitor/vx_monitor_indicator_dlg_win32.h"

namespace {

void SleepForPatch(uint32_t milliseconds) {
  VxLookAtMessagesUntil(milliseconds, 10, [] { return false; });
}
VxPatchWait patchWait = SleepForPatch;

constexpr uint32_t kFieldFlags = 0x805;
constexpr int32_t kSlowOwnerTimer = 500;  // ms of the opening page's timer while the mouse moves

}  // namespace

void VxSetPatchWait(VxPatchWait wait) { patchWait = wait ? wait : SleepForPatch; }
void VxWaitForPatch(uint32_t milliseconds) {
  GdiFlush();
  if (milliseconds > 0) patchWait(milliseconds);
}

void VxRestoreCursor() {
  for (int i = 0; i < 10; ++i) {
    if (::ShowCursor(TRUE) > 0) {
      ::ShowCursor(FALSE);
      return;
    }
  }
}

void VxHideCursorOnce() {
  if (::ShowCursor(FALSE) < -1) ::ShowCursor(TRUE);
}

void VxShowOverScreen(TDialog* window) {
  window->TDialog::Show();  // the window's own showing, not a page's work on showing
  SetWindowPos(window->GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // over the wizard's own window
  SetForegroundWindow(window->GetHWND());
  UpdateWindow(window->GetHWND());
  QsaSetScreenCover(window->GetHWND());
}

namespace {

// Its window, else null.
HWND LiveWindow(TDialog* window) { return VxWindowAlive(window) ? window->GetHWND() : nullptr; }

bool AmongWindows(const std::vector<HWND>& windows, HWND window) {
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// The thread's top-level windows that show, the one in front first.
std::vector<HWND> ThreadWindowsShown() {
  std::vector<HWND> shown;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM list) {
        if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown;
}

// The dialogs and boxes (of the dialog class) the windows own that show,
// handed to the frame: they stay when their owners go, and the frame gets
// the keyboard when they end.  A modal one held its owner: it holds the
// frame instead, which it lets go when it ends.
void HandOverBoxes(const std::vector<HWND>& windows, HWND frame) {
  for (HWND box : ThreadWindowsShown()) {
    char kind[16] = {};
    GetClassNameA(box, kind, sizeof kind);
    const HWND owner = GetWindow(box, GW_OWNER);
    if (std::strcmp(kind, "#32770") != 0 || AmongWindows(windows, box) || !AmongWindows(windows, owner)) continue;
    SetWindowLongPtrA(box, GWLP_HWNDPARENT, LONG_PTR(frame));
    if (!IsWindowEnabled(owner)) EnableWindow(frame, FALSE);
  }
}

// The window system's events that wait (a box just closed by a key, the
// activation the window manager gave its owner) taken in, as a message
// wait takes them, without dispatching a message: the wizard's frame is
// then asked for the keyboard after them, with the time of the last key, so
// that a window manager neither refuses it as older than the box's keys
// nor hands the keyboard to the windows going as those events come later.
void TakeWindowSystemEvents() { MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT); }

// The page's frame active again and the page's control with the keyboard.
void BringBackWizard(HWND frame) {
  if (!frame || !IsWindowVisible(frame)) return;
  SetForegroundWindow(frame);
  if (!IsChild(frame, GetFocus())) SetFocus(frame);  // the frame hands it on to the page
}

}  // namespace

void VxHideOverScreen(TDialog* page, std::initializer_list<TDialog*> windows) {
  std::vector<TDialog*> shown;
  std::vector<HWND> handles;
  for (TDialog* window : windows) {
    const HWND handle = LiveWindow(window);
    if (!handle) continue;
    handles.push_back(handle);
    if (IsWindowVisible(handle)) shown.push_back(window);
  }
  if (shown.empty()) return;
  TakeWindowSystemEvents();
  const HWND frame = page && page->GetHWND() ? GetAncestor(page->GetHWND(), GA_ROOT) : nullptr;
  const HWND active = GetActiveWindow();
  const bool boxActive = active && active != frame && !AmongWindows(handles, active) && IsWindowVisible(active);
  HandOverBoxes(handles, frame);
  QsaSetScreenCover(nullptr);
  for (const bool activeOne : {false, true})
    for (TDialog* window : shown)
      if ((window->GetHWND() == active) == activeOne) window->Hide();
  if (!boxActive) BringBackWizard(frame);
}

void VxCloseOverScreen(TDialog* page, std::initializer_list<TDialog*> windows) {
  VxHideOverScreen(page, windows);
  for (TDialog* window : windows)
    if (VxWindowAlive(window)) window->Close();
}

bool VxUserClosesOverScreen(TDialog* window, UINT message, WPARAM wParam) {
  if (message == WM_CLOSE) return true;
  if (message != WM_COMMAND || LOWORD(wParam) != IDCANCEL) return false;
  window->OnUserClose();
  return true;
}

namespace {

// The thread's windows the window owns that show, the one in front first.
std::vector<HWND> OwnedShown(HWND window) {
  std::vector<HWND> owned;
  for (HWND w : ThreadWindowsShown())
    if (GetWindow(w, GW_OWNER) == window) owned.push_back(w);
  return owned;
}

bool RaisedOrActivated(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE) return LOWORD(wParam) != WA_INACTIVE;
  return message == WM_WINDOWPOSCHANGED && !(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOZORDER);
}

// The window laid in front of all others, on the screen too.  Wine
// restacks a window on the screen only as it becomes the first in the
// program's order: one first there already, which the screen shows under
// the window that got the keyboard, is first laid under that window (which
// the screen leaves as it is) and then in front.
void LayInFront(HWND window, HWND under) {
  constexpr UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  SetWindowPos(window, under, 0, 0, 0, 0, keep);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, keep);
}

// Asks a window over the screen to lay the windows it owns in front of it.
UINT OwnedInFrontMessage() {
  static const UINT message = RegisterWindowMessageA("VxOwnedInFront");
  return message;
}

}  // namespace

bool VxKeepOwnedInFront(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == OwnedInFrontMessage()) {
    const std::vector<HWND> owned = OwnedShown(window);
    for (auto w = owned.rbegin(); w != owned.rend(); ++w) LayInFront(*w, window);
    return true;
  }
  if (RaisedOrActivated(message, wParam, lParam)) PostMessageA(window, OwnedInFrontMessage(), 0, 0);
  return false;
}

bool VxOverScreenGone(std::initializer_list<TDialog*> windows) {
  for (TDialog* window : windows) {
    const HWND handle = LiveWindow(window);
    if (handle && IsWindowVisible(handle) && QsaWindowShowsNowhere(handle)) return true;
  }
  return false;
}

bool VxWindowAlive(TDialog* window) { return window && QsaFindObject(window); }

bool VxBoxOverScreen(TDialog* window) {
  const HWND handle = LiveWindow(window);
  if (!handle || !IsWindowVisible(handle)) return false;
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  const bool menuOpen = GetGUIThreadInfo(GetCurrentThreadId(), &thread) && (thread.flags & GUI_INMENUMODE);
  return !IsWindowEnabled(handle) || menuOpen;
}

TVxMonitorColorFieldPage::TVxMonitorColorFieldPage(TVxProfilingData* data, TQsaObject* owner)
    : TVxMonitorWizardPage(owner, data, kVxColorFieldTemplate) {
  SetFlags(GetFlags() | kFieldFlags);
}

QsaStatus TVxMonitorColorFieldPage::OnInitDialog() {
  const QsaStatus status = TDialog::OnInitDialog();
  if (status != kQsaOk) return status;
  QsaRect screen{};
  TVxMultiScreenHandler().GetScreenRect(&screen, data_ ? int32_t(data_->monitorId) : 0);
  SetWindowRect(&screen);
  SavePosition();
  OnSize();
  field_.SetBackColor(QsaRGB{0, 0, 0});
  PaintColour(defaultColour_, 0);
  return kQsaOk;
}

// The user's close that comes while the instrument is located (handled in
// the flush, or waiting among the messages) stops the locating before its
// next patch; it reaches the page once the locating has returned, so that
// the page, which is still setting its work up, is not stopped under it.
int32_t TVxMonitorColorFieldPage::ShowAndLocate() {
  GetWindowRect(&windowRect_);
  OnSize();
  VxShowOverScreen(this);
  locating_ = true;
  stopAsked_ = false;
  QsaFlushMessageQueue();  // the window on the screen before anything is measured there
  const int32_t located = !data_ ? kVxLocateGoOn : TVxPatchLocator(data_, this).LocateInstrument();
  locating_ = false;
  if (stopAsked_) PostMessageA(GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
  return stopAsked_ || CloseWaiting() ? kVxLocateStopped : located;
}

// The field gone from the screen while the instrument is located is a
// close of it, which stops the page once the locating has returned.
bool TVxMonitorColorFieldPage::StopAsked() {
  if (VxOverScreenGone({this})) stopAsked_ = true;
  return stopAsked_ || CloseWaiting();
}

namespace {

bool ModifierKey(WPARAM key) { return key == VK_MENU || key == VK_CONTROL || key == VK_SHIFT; }

// Alt+F4 or Escape typed in the window, among its keys that wait.  A key
// combination comes as its modifiers' key-downs first (Alt's before F4's):
// those that lead the window's keys are taken in order and handled as the
// program's loop would (they only hold the modifier down), so that the key
// they lead to is seen at once, not when the window's keys are next taken.
bool CloseKeyWaiting(HWND window) {
  MSG m;
  while (PeekMessageA(&m, window, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) {
    if (m.message == WM_SYSKEYDOWN && m.wParam == VK_F4) return true;
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) return true;
    const bool leads = (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && ModifierKey(m.wParam);
    if (!leads || !PeekMessageA(&m, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) return false;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return false;
}

}  // namespace

// A close of the field among the messages that wait: its close box or
// Alt+F4 (the system's close), Escape typed in it, or the dialog manager's
// cancel.
bool TVxMonitorColorFieldPage::CloseWaiting() const {
  MSG m;
  const HWND w = GetHWND();
  return (PeekMessageA(&m, w, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_NOREMOVE) && (m.wParam & 0xFFF0) == SC_CLOSE) ||
         (PeekMessageA(&m, w, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE) && m.wParam == VK_F4) ||
         (PeekMessageA(&m, w, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && m.wParam == VK_ESCAPE) || CloseKeyWaiting(w) ||
         (PeekMessageA(&m, w, WM_COMMAND, WM_COMMAND, PM_NOREMOVE) && LOWORD(m.wParam) == IDCANCEL);
}

void TVxMonitorColorFieldPage::Hide() {
  TDialog::Hide();
  SetWindowRect(&windowRect_);
}

QsaStatus TVxMonitorColorFieldPage::HandleCommand(TQsaEvent* event, int32_t command) {
  const uintptr_t parameter = event ? event->GetParam() : 0;
  switch (command) {
    case kVxCmdShowDefaultColour:
      PaintColour(defaultColour_, 0);
      return kQsaOk;
    case kVxCmdShowColour:
      if (parameter) {
        QsaResetScreenSaverTimer();
        ShowPatch(*reinterpret_cast<const QsaRGB*>(parameter), kVxColorFieldWait, PatchRect());
      }
      return kQsaOk;
    case kVxCmdGetShownColour:
      if (parameter) *reinterpret_cast<QsaRGB*>(parameter) = CurrentColour();
      return kQsaOk;
    default: return TVxMonitorWizardPage::HandleCommand(event, command);
  }
}

bool TVxMonitorColorFieldPage::IsCommandEnabled(TQsaEvent* event) {
  if (event && event->GetCommand() == 307) return GetHWND() == nullptr;
  return TVxMonitorWizardPage::IsCommandEnabled(event);
}

QsaStatus TVxMonitorColorFieldPage::OnSize() {
  QsaRect client{};
  GetClientRect(&client);
  SetItemRect(kFieldItem, &client);
  field_.Attach(this, kFieldItem);
  Invalidate();
  GetWindowRect(&windowRect_);
  return kQsaOk;
}

QsaStatus TVxMonitorColorFieldPage::OnDraw(TQsaEvent* event) {
  const QsaStatus status = TVxMonitorWizardPage::OnDraw(event);
  field_.Refresh(true);
  return status;
}

void TVxMonitorColorFieldPage::OnMouseActivity(int) {
  if (!ownerPage_) return;
  ownerPage_->StopTimer();
  VxRestoreCursor();
  SetArrowCursor();
  ownerPage_->StartTimer(kSlowOwnerTimer);
}

void TVxMonitorColorFieldPage::Close() {
  SavePosition();
  TVxMonitorWizardPage::Close();
}

void TVxMonitorColorFieldPage::OnUserClose() {
  if (locating_) {
    stopAsked_ = true;
    return;
  }
  if (!ownerPage_) return Close();
  QsaSendCommand(ownerPage_, kVxCmdIndicatorStop, 0);
}

INT_PTR TVxMonitorColorFieldPage::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (VxKeepOwnedInFront(GetHWND(), message, wParam, lParam)) return TRUE;
  if (VxUserClosesOverScreen(this, message, wParam)) return TRUE;
  return TVxMonitorWizardPage::DialogProc(message, wParam, lParam);
}

QsaRect TVxMonitorColorFieldPage::PatchRect() const {
  if (!data_ || !data_->patchAreaKnown) return FieldRect();
  const QsaPoint a = ScreenToClient(data_->patchCorner1), b = ScreenToClient(data_->patchCorner2);
  return QsaRect{a.v, a.h, b.v, b.h};
}

void TVxMonitorColorFieldPage::PaintColour(QsaRGB colour, int32_t milliseconds) {
  field_.ShowPatch(colour, 0, FieldRect());
  VxWaitForPatch(uint32_t(milliseconds));
}

QsaRect TVxMonitorColorFieldPage::FieldRect() const {
  QsaRect rect{};
  field_.GetRect(&rect);
  return rect;
}

void TVxMonitorColorFieldPage::ShowPatch(QsaRGB colour, int32_t milliseconds, const QsaRect& rect) {
  shownRect_ = rect;
  shownWait_ = milliseconds;
  shownMark_ = QsaWindowsInFrontSoFar();
  field_.ShowPatch(colour, 0, rect);
  if (milliseconds > 0) WaitUntilOnScreen(colour, rect);
  VxWaitForPatch(uint32_t(milliseconds));
  currentColour_ = colour;
  colourShown_ = 1;
}

// On a busy system the drawing of a patch reaches the screen late (it is
// handed on to the display server), and a reading taken before would see
// the colour shown before.  The patch's settling time starts once the
// screen shows the colour at the middle of the patch or of one of its
// quarters (a window over the field may hide some of them).  A screen that
// is never seen to show it (one that cannot be read back) is no longer
// waited for on this page.  A field not shown yet (the colour a page
// starts with) shows nothing to wait for.
void TVxMonitorColorFieldPage::WaitUntilOnScreen(QsaRGB colour, const QsaRect& rect) {
  if (!screenReadBack_ || !IsWindowVisible(GetHWND()) || rect.right <= rect.left || rect.bottom <= rect.top) return;
  const QsaPoint corner = ClientToScreen(QsaPoint{rect.top, rect.left});
  const RECT onScreen{corner.h, corner.v, corner.h + (rect.right - rect.left), corner.v + (rect.bottom - rect.top)};
  screenReadBack_ = VxScreenShowsSoon(VxLookPoints(onScreen), colour, kVxReachScreenWait);
}

// A box, dialog or menu of the program that came in front since the patch
// was shown may have lain over it, or the screen may still show it where
// the instrument reads: the patch is shown again and settles before the
// reading.
QsaStatus TVxMonitorColorFieldPage::MeasureLab(double lab[3]) {
  while (colourShown_ && QsaWindowsInFrontSoFar() != shownMark_ && !StopAsked())
    ShowPatch(currentColour_, shownWait_, shownRect_);
  return VxMeasureColor(VxGetCurrentDevice(true), kQsaSigLab, lab);
}

void TVxMonitorColorFieldPage::HidePointer() {
  for (int i = 0; i < 3; ++i) QsaHideCursor();
}

void TVxMonitorColorFieldPage::ShowPointer() {
  for (int i = 0; i < 3; ++i) QsaShowCursor();
  SetArrowCursor();
}

void TVxMonitorColorFieldPage::PrepareInstrument() {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  if (!device || !data_->colorimeterHasAmbientMode) return;
  device->SetScreenType(data_->isLCDDisplay ? kScreenLCD : kScreenCRT);
  device->SelectKindQuiet(4);
  if (!data_->isLCDDisplay) {
    const int32_t modes[] = {kModeSingleEmission};
    device->Calibrate(modes, 1, 0);
  }
}

// Asked in front of the field, which covers the wizard.
bool TVxMonitorColorFieldPage::ContinueAfterSlowReading() {
  return QsaMessageBox(QsaGetString(90051), 3, nullptr, GetHWND(), 4) == kQsaOk;
}

QsaPoint TVxMonitorColorFieldPage::ClientToScreen(QsaPoint point) const {
  POINT p{point.h, point.v};
  ::ClientToScreen(GetHWND(), &p);
  return QsaPoint{int16_t(p.y), int16_t(p.x)};
}

QsaPoint TVxMonitorColorFieldPage::ScreenToClient(QsaPoint point) const {
  POINT p{point.h, point.v};
  ::ScreenToClient(GetHWND(), &p);
  return QsaPoint{int16_t(p.y), int16_t(p.x)};
}

TVxMonitorColorFieldPage* VxOpenColorField(TVxProfilingData* data, TVxWizardPage* page) {
  auto* field = new (std::nothrow) TVxMonitorColorFieldPage(data, page->GetOwnerWindow());
  if (!field) return nullptr;
  field->LinkOwner(page);
  // Owned by the wizard's window, so that it stays in front of it also
  // where a window manager activates that window after the field shows.
  if (field->Create(0, GetAncestor(page->GetHWND(), GA_ROOT), 0, 0) != kQsaOk) {
    field->Release();  // no window: nothing to close and no position to keep
    return nullptr;
  }
  return field;
}
