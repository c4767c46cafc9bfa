/*
 * Runs the life of a dialog window: making it from a template resource, placing and showing it,
 * following its activation and closing it. Create and DoModal meet in CreateFromTemplate, which
 * hands the object to the dialog procedure as the creation parameter; OnInitDialog then exchanges
 * the window procedure and applies the layout, so it needs window_ set. A modal creation comes
 * back after the dialog has ended, a modeless one while the window is still open. The dialogs
 * share activeDialog, which OnActivate moves and which closing or destroying the active dialog
 * gives up.
 */
#include "framework/dialogs/dialog_win32.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "framework/core/help.h"
#include "framework/core/kesa_view.h"
#include "framework/core/menu_update.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/platform_services.h"
#include "framework/core/resource_modules.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "framework/dialogs/dialog_template.h"
#include "framework/dialogs/window_position_win32.h"
#include "framework/platform/cursors.h"

// Names an object whose destructor has run: good for comparing addresses, not for reaching
// members.
TDialog* qsaLastDialogDestroyed = nullptr;

namespace {
TDialog* activeDialog = nullptr;

// The face name and point size of the system's GUI font.
void GetGuiFont(char* face32, int32_t* points) {
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  if (!font) font = GetStockObject(SYSTEM_FONT);
  LOGFONTA logFont{};
  // These stand when no font can be read: an empty face name and 10 points.
  face32[0] = 0;
  *points = 10;
  if (!font || !GetObjectA(font, sizeof logFont, &logFont)) return;
  lstrcpynA(face32, logFont.lfFaceName, LF_FACESIZE);
  // The font height is in pixels, negative when it leaves out the internal leading. A height of
  // -11 at 96 pixels an inch is 11 * 72 / 96 = 8.25, which MulDiv rounds to 8 points.
  HDC screen = GetDC(nullptr);
  *points = MulDiv(logFont.lfHeight < 0 ? -logFont.lfHeight : logFont.lfHeight, 72, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
}

// The East-Asian template font: the shell dialog font on the NT platform.
void AsianTemplateFont(char* face32) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  // Only takes the size GetGuiFont writes; the caller asks for 8 points whatever comes back here.
  int32_t points = 8;
  if (GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT)
    lstrcpyA(face32, "MS Shell Dlg");
  else
    GetGuiFont(face32, &points);
}

// The cursor of a shape: a system cursor name, or a resource number.
struct ShapeCursor {
  LPCSTR system;
  int resource;
};

// At most one field is filled. Shape 5, for example, takes kResources[2], resource 902; shape -2
// leaves both empty, which UpdateCursor turns into no cursor at all. Shape 17 ends in the last
// line with 910, as would any number outside the range, but SetCursorShape has already made those
// 0.
ShapeCursor CursorOfShape(int32_t shape) {
  static const int kResources[] = {901, 904, 902, 903, 908, 905, 906, 907};  // shapes 3 to 10
  static const int kRepeated[] = {901, 904, 902, 903};                       // shapes 12 to 15
  if (shape == -2) return {nullptr, 0};
  if (shape == -1) return {IDC_WAIT, 0};
  if (shape == 0 || shape == 1) return {IDC_ARROW, 0};
  if (shape == 2) return {IDC_CROSS, 0};
  if (shape >= 3 && shape <= 10) return {nullptr, kResources[shape - 3]};
  if (shape == 11) return {IDC_SIZEALL, 0};
  if (shape >= 12 && shape <= 15) return {nullptr, kRepeated[shape - 12]};
  return {nullptr, shape == 16 ? 909 : 910};
}
}  // namespace

TDialog* QsaGetActiveDialog() { return activeDialog; }
void QsaSetActiveDialog(TDialog* dialog) { activeDialog = dialog; }
bool QsaIsModalDialogActive() { return activeDialog && activeDialog->IsModal(); }

TDialog::TDialog(int16_t dialogId) { dialogId_ = dialogId; }

TDialog::~TDialog() {
  if (window_) QsaMessageBox("Attention: TDialog will be deleted, but window is not closed!", kQsaBoxInformation,
                             nullptr, nullptr, 0);
  // Given up before Close, so that Close does not go looking for another window to activate. Close
  // called from here is TDialog's own, even if a derived class overrides it, since the derived
  // part is already destroyed.
  if (activeDialog == this) activeDialog = nullptr;
  if (window_) Close();
  qsaLastDialogDestroyed = this;
}

// The window handle is a key too; testing window_ first keeps a null key from matching a dialog
// without a window.
bool TDialog::IsTarget(const void* key) { return TQsaElement::IsTarget(key) || (window_ && key == window_); }

QsaStatus TDialog::Create(uint32_t flags, HWND parent, int16_t placeholder, int32_t) {
  if (window_) return kQsaOk;
  // The flags are added to those already set, so a flag from an earlier creation stays in force
  // when the dialog is opened again.
  flags_ |= flags;
  if (!(flags_ & kQsaDialogChild)) {
    SetTopMost((flags_ & kQsaDialogStayOnTop) != 0);
  } else {
    parentWindow_ = parent;
    placeholderItem_ = placeholder;
  }
  QsaStatus status = dialogId_ ? CreateFromTemplate(dialogId_, parent, IsModal()) : QsaStatus(kQsaOk);
  // After a modal run the window is normally gone and this is passed over. A modeless child gets
  // its rectangle and its place in the Z order here, before Show below.
  if (parent && placeholder && window_) {
    QsaRect target{};
    QsaGetItemRectIn(parent, placeholder, &target);
    SetWindowRect(&target);
    CoverPlaceholder(parent, placeholder);
  }
  if (status == kQsaOk && (flags_ & kQsaDialogChild) && !(flags_ & kQsaDialogHidden)) Show();
  if (positionMode_ != 0) RestorePosition(false);
  // Without a template no WM_INITDIALOG arrives, so the initialisation is called directly.
  // TDialog's version returns at once without a window, but an override can still do its work.
  if (status == kQsaOk && dialogId_ == 0) return OnInitDialog();
  return status;
}

// A child window is made below its siblings, so under its placeholder item:
// it goes just above the item, and the item is clipped by it, or a repaint
// of the item (a window closed over both, say) paints over the child's
// drawing and over its own items, which are not repainted then.
void TDialog::CoverPlaceholder(HWND parent, int16_t placeholder) {
  HWND item = GetDlgItem(parent, placeholder);
  if (!item) return;
  // SetWindowPos inserts a window below the one it is given, so to land just above the item the
  // child goes below the item's upper neighbour. With no neighbour the item is the top sibling and
  // HWND_TOP serves; if the neighbour is the child itself, it is already in place.
  HWND above = GetWindow(item, GW_HWNDPREV);
  if (above != window_)
    SetWindowPos(window_, above ? above : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowLongPtrA(item, GWL_STYLE, GetWindowLongPtrA(item, GWL_STYLE) | WS_CLIPSIBLINGS);
}

QsaStatus TDialog::DoModal(uint32_t flags, HWND parent) {
  QsaStatus status = Create(flags | kQsaDialogModal, parent, 0, 0);
  // Create's status tells whether the dialog ran; the outcome of its work is in lastStatus_. It is
  // copied before Release, after which the object may no longer exist.
  if (status == kQsaOk) status = lastStatus_;
  if (flags_ & kQsaDialogReleaseOnClose) Release();
  return status;
}

QsaStatus TDialog::CreateFromTemplate(int16_t dialogId, HWND parent, bool modal) {
  HMODULE module = QsaFindResourceModule(RT_DIALOG, MAKEINTRESOURCEA(dialogId));
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(dialogId), RT_DIALOG);
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const void* stored = loaded ? LockResource(loaded) : nullptr;
  if (!stored) return QsaLastErrorStatus(false);
  auto dialogTemplate = static_cast<LPCDLGTEMPLATEA>(stored);
  size_t templateSize = SizeofResource(module, resource);
  // Owns the exchanged template that dialogTemplate may point into, so it has to live until the
  // window is made, and does so to the end of the function.
  std::vector<uint8_t> exchanged;
  if (QsaIsAsianLanguageLoaded()) {
    char face[LF_FACESIZE] = {};
    AsianTemplateFont(face);
    // If the font cannot be exchanged, as in a template without DS_SETFONT, the stored template is
    // used as it is.
    if (QsaReplaceTemplateFont(static_cast<const uint8_t*>(stored), templateSize, face, 8, &exchanged) == kQsaOk) {
      dialogTemplate = reinterpret_cast<LPCDLGTEMPLATEA>(exchanged.data());
      templateSize = exchanged.size();
    }
  }
  // What a pixel design's window is laid out from once it is made.
  if (pixelDesign_ &&
      QsaReadTemplateLayout(reinterpret_cast<const uint8_t*>(dialogTemplate), templateSize, &designLayout_) != kQsaOk)
    designLayout_ = QsaTemplateLayout{};
  HWND owner = parent ? parent : QsaGetOwnerWindow();
  if (modal) {
    owner = QsaBoxOwner(owner);
    // Set beforehand because the call below does not return until the dialog ends; Show then finds
    // the dialog visible and skips its steps for a first showing.
    visible_ = 1;
    const QsaNestedLoop dialogLoop;
    const QsaKeyboardComesBack keyboard(owner);
    QsaNoteWindowInFront();
    // The result is the value given to EndDialog, 0 from Close, and is passed on as the status; a
    // dialog that could not be made gives -1.
    INT_PTR result = DialogBoxIndirectParamA(module, dialogTemplate, owner, StaticDialogProc, LPARAM(this));
    return QsaStatus(result);
  }
  // WM_INITDIALOG is sent during this call, with this object as its lParam, so the dialog's
  // initialisation is over before the handle is returned.
  HWND made = CreateDialogIndirectParamA(module, dialogTemplate, owner, StaticDialogProc, LPARAM(this));
  return made ? kQsaOk : kQsaOleFailed;
}

// Brings the window and its items to the size they would have with a font of 6 by 13 pixels. A
// rectangle of 4 by 8 dialog units maps to the present font's average width and height: at a width
// of 7, edges 100 and 400 become 85 and 342, so a width of 300 shrinks to 257.
void TDialog::RescaleForAsianFont() {
  RECT units{0, 0, 4, 8};
  MapDialogRect(window_, &units);
  if (units.right <= 0 || units.bottom <= 0) return;
  auto scale = [&](RECT* rect) {
    rect->left = rect->left * 6 / units.right;
    rect->right = rect->right * 6 / units.right;
    rect->top = rect->top * 13 / units.bottom;
    rect->bottom = rect->bottom * 13 / units.bottom;
  };
  RECT rect{};
  ::GetWindowRect(window_, &rect);
  scale(&rect);
  // The scaled edges are screen coordinates and serve only for the difference; the window keeps
  // its corner.
  SetWindowPos(window_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOMOVE | SWP_NOZORDER);
  for (int32_t item = 0; item < kQsaDialogItemSlots; ++item) {
    QsaRect itemRect{};
    if (!GetItemWindow(item)) continue;
    GetItemRect(item, &itemRect);
    RECT r = QsaRectToRECT(itemRect);
    scale(&r);
    itemRect = QsaRectFromRECT(r);
    SetItemRect(item, &itemRect);
  }
}

QsaStatus TDialog::OnInitDialog() {
  if (!window_) return kQsaOk;
  // The former procedure is the dialog manager's, kept so that messages can still be handed to it.
  // This must happen once for a window: a second time would store StaticWindowProc as its own
  // predecessor.
  dialogManagerProc_ = WNDPROC(SetWindowLongPtrA(window_, GWLP_WNDPROC, LONG_PTR(StaticWindowProc)));
  QsaSetWindowIcon(window_, dialogId_);
  QsaApplyDialogLayout(this, dialogId_);
  QsaUpdateMenus(true);
  defaultButton_ = LOWORD(SendMessageA(window_, DM_GETDEFID, 0, 0));
  tooltipWindow_ = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, nullptr, nullptr);
  if (topmostRequest_) {
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    topmostApplied_ = 1;
  }
  // Measured last, after the layout has had its chance to change the window.
  TSysDialog::GetWindowRect(&initialWindowRect_);
  return kQsaOk;
}

void TDialog::Show() {
  if (!visible_ && window_) {
    // Hosting comes before the base class shows the window, and only while visible_ is still 0.
    if (flags_ & kQsaDialogInFrame) ShowInFrame();
    QsaSetWindowIcon(window_, dialogId_);
  }
  TSysDialog::Show();
}

void TDialog::ShowInFrame() {
  QsaHostWindowInMainFrame(window_, (flags_ & kQsaDialogInFrameMode2) ? CKesaView::kFitFrame : CKesaView::kFollowView, 0);
  if (HWND frame = QsaFindHostFrame(window_)) {
    char title[257] = {};
    GetWindowTextA(window_, title, sizeof title);
    SetWindowTextA(frame, title);
  }
}

// Without a window the caller's rectangle is left untouched, so it should hold a sensible value
// beforehand.
void TDialog::GetWindowRect(QsaRect* out) {
  if (window_ && out) TSysDialog::GetWindowRect(out);
}

QsaStatus TDialog::SetWindowRect(const QsaRect* rect) {
  return window_ && rect ? TSysDialog::SetWindowRect(rect) : QsaStatus(kQsaOk);
}

QsaStatus TDialog::SetWindowSize(QsaPoint size) { return window_ ? TSysDialog::SetWindowSize(size) : QsaStatus(kQsaOk); }

// Walks down the Z order from this window, so it has to run while the window still exists. When a
// framework window is found, activeDialog is left for that window's activation to change; when
// none is, it becomes null.
void TDialog::ActivateNextFrameworkWindow() {
  for (HWND next = GetWindow(window_, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
    if (QsaFindObject(next)) {
      SetActiveWindow(next);
      return;
    }
  }
  activeDialog = nullptr;
}

void TDialog::Close() {
  if (window_) {
    DeleteBackgroundPicture();
    for (CachedFont& entry : fontCache_) {
      if (entry.font) DeleteObject(entry.font);
      entry = CachedFont{};
    }
    // This font belongs to the cache emptied above, so the handle is only forgotten here, not
    // deleted a second time.
    designFont_ = nullptr;
    if (activeDialog == this) ActivateNextFrameworkWindow();
    EndWindow(IsModal(), 0);
    QsaMarkMenusForUpdate();
  }
  // A modal dialog is left to DoModal, which releases it once the modal loop has returned.
  if ((flags_ & kQsaDialogReleaseOnClose) && !IsModal())
    MarkForDeletion();
}

// The handle is kept in a local because the object is detached from its window first. A modal
// window must end through EndDialog, which makes the modal loop return with the result;
// DestroyWindow would not do that.
void TDialog::EndWindow(bool modal, INT_PTR result) {
  HWND window = window_;
  SetHWND(nullptr);
  if (modal)
    EndDialog(window, result);
  else
    DestroyWindow(window);
}

QsaStatus TDialog::HandleCommand(TQsaEvent* event, int32_t command) {
  // For the two creating commands the parameter holds the dialog flags; without an event they are
  // 0.
  uintptr_t parameter = event ? event->GetParam() : 0;
  switch (command) {
    case kQsaCmdHelp:
      if (helpId_ == 0) helpId_ = dialogId_;
      return QsaShowHelp(helpId_, nullptr, window_);
    case kQsaCmdCreateDialog: return window_ ? QsaStatus(kQsaOk) : Create(uint32_t(parameter), nullptr, 0, 0);
    case kQsaCmdCloseDialog:
      if (!window_) return kQsaOk;
      Close();
      // An override of Close may keep the window open, which is reported as cancelled.
      return window_ ? QsaStatus(kQsaCancelled) : QsaStatus(kQsaOk);
    case kQsaCmdActivateDialog:
      if (window_) Activate();
      return kQsaOk;
    case kQsaCmdModalDialog: return window_ ? QsaStatus(kQsaOk) : DoModal(uint32_t(parameter), nullptr);
    case kQsaCmdApplyLayout: return QsaApplyDialogLayout(this, dialogId_);
    case kQsaCmdTopmostOn:
      if (topmostRequest_ && !topmostApplied_) SetTopmostApplied(true);
      return kQsaOk;
    case kQsaCmdTopmostOff:
      if (topmostRequest_ && topmostApplied_) SetTopmostApplied(false);
      return kQsaOk;
    default: return TSysDialog::HandleCommand(event, command);
  }
}

void TDialog::SetTopmostApplied(bool on) {
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS;
  if (on) {
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, keep);
  } else {
    // HWND_NOTOPMOST alone would leave the window above all ordinary windows, so over the program
    // now in front; the second call puts it just behind that one. The third has an effect only if
    // the second left the window topmost, as it does nothing to an ordinary window.
    SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
    SetWindowPos(window_, GetForegroundWindow(), 0, 0, 0, 0, keep);
    SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
  }
  topmostApplied_ = on ? 1 : 0;
}

bool TDialog::IsCommandEnabled(TQsaEvent* event) {
  switch (event->GetCommand()) {
    case kQsaCmdCreateDialog:
    case kQsaCmdModalDialog: return window_ == nullptr;
    case kQsaCmdCloseDialog:
      // A close command carrying the quit command as its parameter also closes a dialog that lacks
      // the closable flag.
      return window_ && ((flags_ & kQsaDialogClosable) || event->GetParam() == uintptr_t(kQsaCmdQuit));
    case 301: case 302: case 303: case 304: return false;
    case kQsaCmdActivateDialog: return !IsForeground() && !QsaIsModalDialogActive();
    case kQsaCmdHelp:
    case kQsaCmdApplyLayout: return true;
    default: return TSysDialog::IsCommandEnabled(event);
  }
}

QsaStatus TDialog::OnKeyDown(TQsaEvent* event) {
  // A key event that carries an item number counts as that item's action.
  return event && event->GetItem() > 0 ? OnCommand(event, event->GetItem()) : QsaStatus(kQsaOk);
}

QsaStatus TDialog::OnActivate(TQsaEvent*) {
  if (!topmostRequest_) QsaSendCommand(nullptr, kQsaCmdTopmostOn, 0);
  // The dialog active until now is told to draw its caption as inactive. The message goes straight
  // to its dialog manager procedure, past StaticWindowProc, so both its window and that procedure
  // must be there.
  if (activeDialog && activeDialog != this && activeDialog->window_ && activeDialog->dialogManagerProc_)
    CallWindowProcA(activeDialog->dialogManagerProc_, activeDialog->window_, WM_NCACTIVATE, FALSE, 0);
  activeDialog = this;
  QsaMarkMenusForUpdate();
  Invalidate();
  return kQsaOk;
}

// No foreground window at all (for a moment while windows change) is no
// other program in front.
static bool ForegroundOfAnotherThread(HWND window) {
  HWND foreground = GetForegroundWindow();
  // The returned values are thread ids, so it is threads that are compared, not processes.
  return foreground && GetWindowThreadProcessId(foreground, nullptr) != GetWindowThreadProcessId(window, nullptr);
}

QsaStatus TDialog::OnDeactivate(TQsaEvent*) {
  QsaMarkMenusForUpdate();
  // Moving between windows of the same thread keeps the topmost state; it is dropped only when
  // another thread's window is in front.
  if (window_ && ForegroundOfAnotherThread(window_)) QsaSendCommand(nullptr, kQsaCmdTopmostOff, 0);
  return kQsaOk;
}

QsaStatus TDialog::OnAppDeactivate(TQsaEvent*) {
  if (window_ && ForegroundOfAnotherThread(window_)) QsaSendCommand(nullptr, kQsaCmdTopmostOff, 0);
  return kQsaOk;
}

bool TDialog::IsForeground() {
  // A child window is never the foreground window itself, so the question goes up through the
  // parents to the top-level dialog. A parent that is no TDialog leaves the plain comparison
  // below.
  if ((flags_ & kQsaDialogChild) && parentWindow_)
    if (TDialog* parent = GetParentDialog()) return parent->IsForeground();
  return window_ && GetForegroundWindow() == window_;
}

QsaStatus TDialog::Activate() {
  if (QsaIsModalDialogActive()) {
    MessageBeep(MB_OK);
    return kQsaCancelled;
  }
  BringToFront();
  return kQsaOk;
}

TDialog* TDialog::GetParentDialog() {
  return parentWindow_ ? dynamic_cast<TDialog*>(QsaFindObject(parentWindow_)) : nullptr;
}

QsaStatus TDialog::OnMove() {
  int32_t index = GetMonitorIndex();
  if (index != screenIndex_) {
    int32_t old = screenIndex_;
    // Stored before the call, so OnMonitorChanged already sees the new index and further moves on
    // the same monitor report nothing.
    screenIndex_ = index;
    OnMonitorChanged(index, old);
  }
  return kQsaOk;
}

QsaStatus TDialog::Resize(QsaPoint* size) {
  // The limits are written back into the caller's size, which afterwards holds the size really
  // asked for.
  QsaStatus status = ClampSize(size);
  if (status != kQsaOk) return status;
  SetWindowSize(*size);
  return OnSize();
}

QsaStatus TDialog::ClampSize(QsaPoint* size) {
  if (!size) return kQsaBadArgument;
  // The minimum is tested first and wins if the limits contradict each other. With the default
  // limits a width of 20 becomes 40.
  size->h = int16_t(size->h < minWidth_ ? minWidth_ : size->h > maxWidth_ ? maxWidth_ : size->h);
  size->v = int16_t(size->v < minHeight_ ? minHeight_ : size->v > maxHeight_ ? maxHeight_ : size->v);
  return kQsaOk;
}

// The limits count from the next ClampSize on; the window as it stands is not resized.
void TDialog::SetMinSize(int32_t width, int32_t height) {
  minWidth_ = width;
  minHeight_ = height;
}

void TDialog::SetMaxSize(int32_t width, int32_t height) {
  maxWidth_ = width;
  maxHeight_ = height;
}

QsaStatus TDialog::OnSize() {
  TSysDialog::GetWindowRect(&initialWindowRect_);
  Invalidate();
  return kQsaOk;
}

void TDialog::AcceptFiles(bool flag) {
  // Nothing is remembered without a window, so this has to be called once the window is made.
  if (window_) DragAcceptFiles(window_, flag);
}

void TDialog::UpdateCursor() {
  ShapeCursor cursor = CursorOfShape(cursorShape_);
  if (cursor.system) {
    SetCursor(LoadCursorA(nullptr, cursor.system));
  } else if (cursor.resource) {
    QsaSetProgramCursor(cursor.resource);
  } else {
    SetCursor(nullptr);
  }
}

void TDialog::SetCursorShape(int32_t shape) {
  // Any number outside -2 to 17 falls back to shape 0, the arrow.
  cursorShape_ = shape >= -2 && shape <= 17 ? shape : 0;
  UpdateCursor();
}

void TDialog::HideCursor() {
  // One shape is remembered, so hiding does not nest: call RestoreCursor before hiding again.
  savedCursorShape_ = cursorShape_;
  SetCursorShape(-2);
}

void TDialog::StartTimer(uint32_t milliseconds) {
  // The timer has the fixed id 1, so starting it again replaces the running one with the new
  // interval. A failed start leaves timerRunning_ at 0.
  if (window_) timerRunning_ = SetTimer(window_, 1, milliseconds, nullptr);
}

void TDialog::StopTimer() {
  // A window's timers go with it, so after closing only the mark is left to clear.
  if (timerRunning_ && window_) KillTimer(window_, 1);
  timerRunning_ = 0;
}

QsaStatus TDialog::GetToolTipText(int32_t, char* buffer, int32_t) {
  buffer[0] = 0;
  return kQsaOk;
}
