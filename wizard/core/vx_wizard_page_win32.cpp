/*
 * Gives wizard pages their set-up, timed work, navigation and item placement. InitPage measures
 * the page, resets the item numbers and starts the timer, so it must run before items are added.
 * While busy_ is set, each tick calls DoPendingWork; BeginBusy and EndBusy switch that flag and
 * have the navigation state read again. OnNext and OnBack stop the timer before they ask to move,
 * and Stay restarts it.
 */
#include "wizard/core/vx_wizard_page_win32.h"

#include "framework/core/main_object.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/window_services.h"
#include "framework/platform/cursors.h"
#include "wizard/core/vx_about_dialog_win32.h"
#include "wizard/core/vx_wizard.h"

namespace {
constexpr uint32_t kPageTimerMs = 10;
}  // namespace

TVxWizardPage::TVxWizardPage(TQsaObject* owner, int16_t dialogId) : TVxDialog(dialogId), owner_(owner) {
  SetBackColor(kVxPageColor);
}

void TVxWizardPage::Send(int32_t command) {
  if (owner_) QsaSendCommand(owner_, command, 0);
}

// Once the program is to quit no further slice of work starts: the quit
// waits only for the handlers already running to return.
QsaStatus TVxWizardPage::OnTimer(TQsaEvent* event) {
  if (busy_ && !QsaIsQuitPending()) {
    QsaStatus status = DoPendingWork();
    // A cancelled slice ends the tick as handled, without the base handler; other failures go to
    // the caller.
    if (status == kQsaCancelled) return kQsaOk;
    if (status != kQsaOk) return status;
  }
  return TVxDialog::OnTimer(event);
}

INT_PTR TVxWizardPage::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) VxCloseSplashScreen();
  return TVxDialog::DialogProc(message, wParam, lParam);
}

QsaStatus TVxWizardPage::OnMouseMove(TQsaEvent* event) {
  const POINT point = GetMousePoint();
  // QsaPoint takes y before x. Outside the page, or while it is inactive, the TVxDialog handling
  // is bypassed.
  const bool inside = QsaPointInRect(QsaPoint{int16_t(point.y), int16_t(point.x)}, &pageRect_);
  return IsActive() && inside ? TVxDialog::OnMouseMove(event) : TDialog::OnMouseMove(event);
}

void TVxWizardPage::Close() {
  if (busy_) {
    // Cleared before closing, so that a late tick finds no work to do.
    busy_ = 0;
    UpdateNavigation();
  }
  TDialog::Close();
}

QsaStatus TVxWizardPage::OnCommand(TQsaEvent* event, int32_t item) {
  TVxDialog::OnCommand(event, item);
  // A command may have changed what the page allows, so navigation is read again after each one.
  UpdateNavigation();
  return kQsaOk;
}

QsaStatus TVxWizardPage::OnInitDialog() {
  const QsaStatus status = InitPage();
  // Must follow InitPage, since an item counts as spare only if it is still at the corner
  // afterwards. It runs after a failed set-up too.
  HideSparePlaceholders();
  return status;
}

// The template's placeholders wait at the page's corner until the page
// places them: those still there hold nothing, and shown they would paint
// a square of the dialog colour over the page's background.  (The items
// the page places are hidden by their controls or drawn over by the child
// window on them.)
void TVxWizardPage::HideSparePlaceholders() {
  HWND page = GetHWND();
  if (!page) return;
  for (HWND item = GetWindow(page, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    const LONG_PTR style = GetWindowLongPtrA(item, GWL_STYLE);
    char kind[16] = {};
    GetClassNameA(item, kind, sizeof kind);
    RECT place{};
    ::GetWindowRect(item, &place);
    // A null source window means screen coordinates; the rectangle is converted as two points.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&place), 2);
    const bool emptyText = lstrcmpiA(kind, "Static") == 0 && (style & SS_TYPEMASK) == SS_LEFT &&
                           GetWindowTextLengthA(item) == 0;
    if ((style & WS_VISIBLE) && emptyText && place.left == 0 && place.top == 0) ShowWindow(item, SW_HIDE);
  }
}

QsaStatus TVxWizardPage::InitPage() {
  SetTitle("VxpilotWizardWindow");
  QsaStatus status = TDialog::OnInitDialog();
  if (status != kQsaOk) {
    SetSkipBackground(0);
    return status;
  }
  RECT window{};
  ::GetWindowRect(GetHWND(), &window);
  // In client coordinates a page without a frame starts at 0, 0.
  MapWindowPoints(nullptr, GetHWND(), reinterpret_cast<POINT*>(&window), 2);
  pageRect_ = QsaRect{int16_t(window.top), int16_t(window.left), int16_t(window.bottom), int16_t(window.right)};
  nextItemId_ = 1;
  UpdateNavigation();
  StartTimer(kPageTimerMs);
  return kQsaOk;
}

void TVxWizardPage::OnNext() {
  // Stopped first, so that no new tick starts work while the queue is flushed and the page
  // changes.
  StopTimer();
  QsaFlushMessageQueue();
  RequestNext();
}

void TVxWizardPage::OnBack() {
  StopTimer();
  QsaFlushMessageQueue();
  RequestBack();
}

void TVxWizardPage::Stay() { StartTimer(kPageTimerMs); }

void TVxWizardPage::PlaceItem(int16_t item, int32_t x, int32_t y, int32_t width, int32_t height) {
  // Half the extra size goes on each side: a design 100 wider than kVxDesignWidth moves items 50
  // to the right.
  const int32_t dx = (designWidth_ - kVxDesignWidth) / 2, dy = (designHeight_ - kVxDesignHeight) / 2;
  const int32_t left = x + pageRect_.left + dx, top = y + pageRect_.top + dy;
  QsaRect rect{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
  SetItemRect(item, &rect);
}

void TVxWizardPage::AddItem(int16_t* item, int32_t x, int32_t y, int32_t width, int32_t height) {
  TakeItemId(item);
  PlaceItem(*item, x, y, width, height);
}

void TVxWizardPage::TakeItemId(int16_t* item) {
  // Numbers follow the order of the calls; a null pointer uses none up.
  if (item) *item = nextItemId_++;
}

int TVxWizardPage::BeginBusy() {
  // 1 tells the caller that work is already under way, 0 that it has just been marked as begun.
  if (busy_) return 1;
  busy_ = 1;
  UpdateNavigation();
  return 0;
}

void TVxWizardPage::EndBusy() {
  if (!busy_) return;
  busy_ = 0;
  UpdateNavigation();
}

void TVxWizardPage::SetCursorResource(int16_t id) { QsaSetProgramCursor(id); }

bool VxAgreedToDrop(const char* question, void* owner) {
  constexpr int32_t kSecondButton = 4;
  // Yes comes back as kQsaOk; any other result, a failed box included, counts as not agreed.
  return QsaMessageBox(question, kQsaBoxYesNo, nullptr, owner, kSecondButton) == kQsaOk;
}
