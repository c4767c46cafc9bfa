// The dialog's two window procedures: the subclassing window procedure
// (activation, colours, owner drawing of framework controls, sizing
// limits, help) and the dialog procedure behind the dialog manager (events,
// commands, notifications, timer, scroll bars, painting, status reports).
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "framework/core/menu_update.h"
#include "framework/core/messages.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "framework/dialogs/controls_win32.h"
#include "framework/dialogs/dialog_win32.h"
#include "framework/dialogs/picture_services_win32.h"
#include "framework/platform/drawing_port_win32.h"

extern TDialog* qsaLastDialogDestroyed;

namespace {
// One flag for all dialogs: OnButtonDown sets it and OnButtonUp clears it, whether or not the
// dialog wants mouse events.
bool leftButtonDown = false;

// Maps a virtual key to the framework's key number, 0 for a key it has no number for. F3 to F12
// follow one another from 24, so F5 gives 24 + 2 = 26 and F12 gives 33, just below the 34 of the
// tab key.
uint8_t FrameworkKey(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_LEFT: return 14;
    case VK_RIGHT: return 15;
    case VK_UP: return 16;
    case VK_DOWN: return 17;
    case VK_PRIOR: return 18;
    case VK_NEXT: return 19;
    case VK_DELETE: return 20;
    case VK_HELP:
    case VK_F1: return 22;
    case VK_F2: return 23;
    case VK_TAB: return 34;
    default: return virtualKey >= VK_F3 && virtualKey <= VK_F12 ? uint8_t(24 + virtualKey - VK_F3) : 0;
  }
}

// Carries one mouse event through QsaForEachObject, whose callback has a single user pointer.
struct ControlCall {
  HWND window;
  QsaStatus (TControl::*handler)(TQsaEvent*);
  TQsaEvent* event;
};

// Objects that are not controls, or belong to another window, are passed over. The handler's
// status is dropped, so one control's failure is not reported and does not end the walk.
QsaStatus CallControl(void* userData, TQsaObject* object, void*) {
  auto* call = static_cast<ControlCall*>(userData);
  auto* control = dynamic_cast<TControl*>(object);
  if (control && control->IsItem(call->window, 0)) (control->*call->handler)(call->event);
  return kQsaOk;
}
}  // namespace

// The queue is flushed before the flag is read, so that a button message handled by the flush
// already counts. QsaIsLeftButtonFlagSet reads the flag as it stands.
bool QsaIsMouseButtonDown() {
  QsaFlushMessageQueue();
  return leftButtonDown;
}

bool QsaIsLeftButtonFlagSet() { return leftButtonDown; }

INT_PTR CALLBACK TDialog::StaticDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Windows sends WM_LBUTTONDBLCLK only to windows whose class has CS_DBLCLKS; OnButtonUp
    // depends on that message. The change applies to the window class, not to this window alone.
    SetClassLongPtrA(window, GCL_STYLE, GetClassLongPtrA(window, GCL_STYLE) | CS_DBLCLKS);
    // With a class cursor set, Windows would put that cursor back on mouse moves and undo what
    // UpdateCursor chose.
    SetClassLongPtrA(window, GCLP_HCURSOR, 0);
    auto* dialog = reinterpret_cast<TDialog*>(lParam);
    // The handle must be stored before DialogProc runs, since the layout and the handlers called
    // from there work on window_.
    dialog->SetHWND(window);
    dialog->DialogProc(message, wParam, lParam);
    // TRUE lets the dialog manager focus its default item. If the init handler has already focused
    // a child, FALSE keeps that choice.
    HWND focus = GetFocus();
    return focus && IsChild(window, focus) ? FALSE : TRUE;
  }
  // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, have no object to go to yet and
  // are answered with FALSE.
  auto* dialog = dynamic_cast<TDialog*>(QsaFindObject(window));
  return dialog ? dialog->DialogProc(message, wParam, lParam) : FALSE;
}

// A window whose object is gone (after WM_DESTROY, or while it ends) is
// finished by the dialog manager's default procedure.
LRESULT CALLBACK TDialog::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* dialog = dynamic_cast<TDialog*>(QsaFindObject(window));
  return dialog ? dialog->WindowProc(message, wParam, lParam) : DefDlgProcA(window, message, wParam, lParam);
}

// Handlers may show message boxes, whose message loops deliver further
// messages to this dialog, or may destroy it: the dialog is not touched
// once it was destroyed inside the message.
INT_PTR TDialog::DialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (textChangeGuard_) return TRUE;
  TQsaEvent event;
  INT_PTR result = FALSE;
  QsaStatus status = kQsaOk;
  // The marker is cleared for the length of this message, so finding this dialog in it afterwards
  // means the dialog was destroyed by this very message. The former value is kept for an outer
  // call that is still running.
  TDialog* destroyedBefore = qsaLastDialogDestroyed;
  qsaLastDialogDestroyed = nullptr;
  switch (message) {
    case WM_INITDIALOG:
      // Laying out resizes the window, and the WM_SIZE this sends arrives while the flag is set,
      // so OnSize is not called before OnInitDialog has run.
      inInitialisation_ = 1;
      // The rescaling for an Asian font is tried only when the design layout was not applied; both
      // would otherwise change the same items.
      if (!LayOutAtDesignScale() && QsaIsAsianLanguageLoaded()) RescaleForAsianFont();
      inInitialisation_ = 0;
      status = OnInitDialog();
      // A dialog whose init handler fails, or returns any other nonzero status, is not shown here;
      // the status goes on to ReportStatus.
      if (status == kQsaOk && !(flags_ & (kQsaDialogHidden | kQsaDialogChild))) Show();
      break;
    // From here window_ is null, which OnDraw, OnButtonUp and the forwarding mouse handlers test
    // before they use it.
    case WM_DESTROY: SetHWND(nullptr); break;
    case WM_SIZE:
      if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
        ::InvalidateRect(window_, nullptr, TRUE);
        if (!inInitialisation_) status = OnSize();
      }
      break;
    case WM_PAINT:
    case WM_SYNCPAINT: status = OnPaintMessage(); break;
    case WM_ERASEBKGND: result = backColorSet_; break;
    case WM_ACTIVATEAPP: wParam ? OnAppActivate(nullptr) : OnAppDeactivate(nullptr); break;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        UpdateCursor();
        result = TRUE;
      }
      break;
    case WM_DRAWITEM: QsaDrawComboBoxItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_NOTIFY: status = OnNotify(&event, reinterpret_cast<NMHDR*>(lParam), &result); break;
    case WM_COMMAND:
      status = OnCommandMessage(&event, wParam, lParam);
      QsaUpdateMenus(true);
      break;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command itself, so they are masked off before
      // comparing: 0xF063 still counts as SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        OnUserClose();
        QsaUpdateMenus(true);
        result = TRUE;
      }
      break;
    case WM_TIMER: status = OnTimerMessage(); break;
    case WM_HSCROLL:
    case WM_VSCROLL: status = OnScrollMessage(&event, message, wParam, lParam); break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: ItemColors(HDC(wParam), HWND(lParam), false, &result); break;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: ItemColors(HDC(wParam), HWND(lParam), true, &result); break;
    case WM_CTLCOLORDLG:
      if (!backColorSet_) break;
      SetBkColor(HDC(wParam), QsaRGBToColorRef(backColor_));
      return INT_PTR(QsaGetSolidBrush(QsaRGBToColorRef(backColor_)));
    case WM_MOUSEMOVE:
      if (mouseEvents_) OnMouseMove(nullptr);
      break;
    case WM_LBUTTONDOWN: status = OnButtonDown(&event, wParam, lParam); break;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: status = OnButtonUp(&event, message, lParam); break;
    case WM_DROPFILES:
      event.SetKind(kQsaEventDropFiles);
      event.SetParam(uintptr_t(wParam));
      status = OnDropFiles(&event);
      break;
    default: break;
  }
  // Only the pointer is compared; no member is read, as the object may be gone. The marker is left
  // set on this path, so an outer call for the same dialog also finds it and stops.
  if (qsaLastDialogDestroyed == this) return result;
  qsaLastDialogDestroyed = destroyedBefore;
  ReportStatus(status);
  return result;
}

// A status other than 0, 21305 and 20002 is shown once; statuses arising
// while it is shown (the box's message loop runs this dialog's handlers)
// are kept as the last status but not shown.
void TDialog::ReportStatus(QsaStatus status) {
  if (status == kQsaOk || status == kQsaHandled) return;
  lastStatus_ = status;
  if (status == kQsaCancelled || !reportErrors_) return;
  // Cleared before the box opens, because the box's message loop can bring further failures here.
  // The timer guard is lifted for the same time, so that OnTimer keeps running behind the box, and
  // is then put back.
  reportErrors_ = 0;
  int32_t timer = inTimer_;
  inTimer_ = 0;
  QsaShowError(status, window_);
  inTimer_ = timer;
  reportErrors_ = 1;
}

QsaStatus TDialog::OnCommandMessage(TQsaEvent* event, WPARAM wParam, LPARAM lParam) {
  int32_t id = LOWORD(wParam);
  int32_t code = HIWORD(wParam);
  // A command without a control window comes from a menu (code 0) or an accelerator (code 1). Its
  // id is the menu number times 100 plus the item, so 305 is item 5 of menu 3.
  if (lParam == 0 && (code == 0 || code == 1)) {
    event->SetKind(kQsaEventMenu);
    event->SetMenu(int16_t(id / 100));
    event->SetItem(int16_t(id % 100));
    return QsaDispatchEvent(event);
  }
  switch (code) {
    case BN_CLICKED: return OnCommand(nullptr, id);
    // List boxes send the same value, 1, for a changed selection, so the class decides. A combo
    // box is left out because its command is sent on CBN_SELENDOK, once the choice is final.
    case CBN_SELCHANGE: return GetItemClass(id) == kQsaItemComboBox ? QsaStatus(kQsaOk) : OnCommand(nullptr, id);
    case LBN_DBLCLK:
      event->SetDoubleClick(true);
      return GetItemClass(id) == kQsaItemListBox && IsItemEnabled(id) ? OnCommand(event, id) : QsaStatus(kQsaOk);
    // Remembers which entry was chosen when the combo box got the focus, so that CBN_SELENDOK can
    // go back to it.
    case CBN_SETFOCUS:
      comboInSelection_ = int16_t(id);
      selectionBeforeOpening_ = int16_t(SendDlgItemMessageA(window_, id, CB_GETCURSEL, 0, 0));
      return kQsaOk;
    // An entry with bit 0 set in its item data cannot be chosen; QsaDrawComboBoxItem greys it.
    // With entry 2 remembered, picking entry 4 whose data is 1 selects 2 again, while picking it
    // with data 0 makes 4 the remembered one. CB_ERR is -1 and has bit 0 set too, so it is ruled
    // out before the bit is tested.
    case CBN_SELENDOK: {
      if (id == comboInSelection_) {
        LRESULT selection = SendDlgItemMessageA(window_, id, CB_GETCURSEL, 0, 0);
        LRESULT data = SendDlgItemMessageA(window_, id, CB_GETITEMDATA, selection, 0);
        if (data != CB_ERR && (data & 1))
          SendDlgItemMessageA(window_, id, CB_SETCURSEL, selectionBeforeOpening_, 0);
        else
          selectionBeforeOpening_ = int16_t(selection);
      }
      // The list is still open at this notification; it is closed first so that the command
      // handler does not run with it hanging open.
      SendDlgItemMessageA(window_, id, CB_SHOWDROPDOWN, FALSE, 0);
      return OnCommand(nullptr, id);
    }
    case EN_CHANGE: return OnCommand(nullptr, id);
    default: return kQsaOk;
  }
}

// A control's own tip (a chooser's entry that its field cuts) is shown
// whole, from the dialog's copy, which lasts until the next tip.
void TDialog::CopyToolTipText(NMTTDISPINFOA* info) {
  // The tool's id is taken as the control's window handle, from which the item number is found.
  int32_t item = GetDlgCtrlID(reinterpret_cast<HWND>(info->hdr.idFrom));
  char text[256] = {};
  // An empty text in the structure's own buffer is the answer unless a better one is found below,
  // so a failing GetToolTipText shows no stale text.
  info->szText[0] = 0;
  info->lpszText = info->szText;
  const TControl* control = QsaFindControl(window_, item);
  controlTip_ = control ? control->GetOwnToolTip() : std::string();
  if (!controlTip_.empty()) {
    info->lpszText = controlTip_.data();
    return;
  }
  if (GetToolTipText(item, text, 0) != kQsaOk) return;
  lstrcpynA(info->szText, text, 80);  // at most 79 characters and the terminator
}

QsaStatus TDialog::OnNotify(TQsaEvent* event, NMHDR* header, INT_PTR* result) {
  if (!header) return kQsaOk;
  int32_t item = int16_t(header->idFrom);
  switch (header->code) {
    // The status of this command is dropped, as it is for the up-down and tree notifications
    // below, so its failure is not shown by ReportStatus. The other commands here pass theirs on.
    case NM_CLICK: OnCommand(nullptr, item); return kQsaOk;
    case NM_RCLICK: event->SetRightClick(true); return OnCommand(event, item);
    case NM_DBLCLK: event->SetDoubleClick(true); return OnCommand(event, item);
    case LVN_ITEMCHANGED: event->SetNotification(1); return OnCommand(event, item);
    case LVN_ENDLABELEDITA: {
      auto* edit = reinterpret_cast<NMLVDISPINFOA*>(header);
      // The text is null when the user cancelled the edit. The item then keeps its old text, but
      // the command is still sent, with the row as its parameter.
      if (edit->item.pszText) {
        LVITEMA change{};
        change.mask = LVIF_TEXT;
        change.iItem = edit->item.iItem;
        change.iSubItem = edit->item.iSubItem;
        change.pszText = edit->item.pszText;
        SendMessageA(header->hwndFrom, LVM_SETITEMA, 0, LPARAM(&change));
      }
      event->SetNotification(2);
      event->SetParam(uintptr_t(edit->item.iItem));
      *result = TRUE;
      return OnCommand(event, item);
    }
    case UDN_DELTAPOS:
      // The sign of the step picks the state: a delta of 1 gives 3, a delta of -1 gives 2.
      event->SetSpinState(reinterpret_cast<NMUPDOWN*>(header)->iDelta > 0 ? 3 : 2);
      OnCommand(event, item);
      return kQsaOk;
    case TVN_ENDLABELEDITA: {
      auto* edit = reinterpret_cast<NMTVDISPINFOA*>(header);
      if (edit->item.pszText) {
        TVITEMA change{};
        change.mask = TVIF_TEXT;
        change.hItem = edit->item.hItem;
        change.pszText = edit->item.pszText;
        SendMessageA(header->hwndFrom, TVM_SETITEMA, 0, LPARAM(&change));
      }
      OnCommand(event, item);
      return kQsaOk;
    }
    case TVN_SELCHANGEDA: OnCommand(event, item); return kQsaOk;
    case TTN_GETDISPINFOA:
      CopyToolTipText(reinterpret_cast<NMTTDISPINFOA*>(header));
      *result = TRUE;
      return kQsaOk;
    default: return kQsaOk;
  }
}

QsaStatus TDialog::OnTimerMessage() {
  // A handler that runs a message loop can receive the next WM_TIMER inside the first; that one is
  // dropped instead of starting OnTimer again.
  if (inTimer_) return kQsaOk;
  inTimer_ = 1;
  qsaLastDialogDestroyed = nullptr;
  QsaStatus status = OnTimer(nullptr);
  // The guard is a member, so it may be cleared only if the handler did not destroy the dialog.
  if (qsaLastDialogDestroyed != this) inTimer_ = 0;
  return status;
}

QsaStatus TDialog::OnScrollMessage(TQsaEvent* event, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND bar = reinterpret_cast<HWND>(lParam);
  // A scroll bar that belongs to the window itself sends no handle, which gives item 0.
  int32_t item = bar ? GetDlgCtrlID(bar) : 0;
  TControl* control = QsaFindControl(window_, item);
  if (!control) return kQsaOk;
  if (auto* scrollBar = dynamic_cast<TScrollBar*>(control)) {
    event->SetKind(kQsaEventScroll);
    event->SetMessage(message, uint32_t(wParam), int32_t(lParam));
    // The scroll bar handles the message before the command goes out. Other controls that send
    // scroll messages get only the command.
    scrollBar->HandleScroll(event, item);
  }
  return OnCommand(nullptr, item);
}

int32_t TDialog::ItemAtClientPoint(LPARAM lParam) {
  // While the mouse is captured the point may lie left of or above the client area. The casts keep
  // the sign, so 0xFFFB is read as -5 and not as 65531.
  POINT point{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
  HWND child = ChildWindowFromPoint(window_, point);
  return child && child != window_ ? GetDlgCtrlID(child) : 0;
}

QsaStatus TDialog::OnButtonDown(TQsaEvent* event, WPARAM wParam, LPARAM lParam) {
  // Capture makes the button-up message come to this window even when the button is released
  // outside it.
  CaptureMouse(window_);
  leftButtonDown = true;
  if (!mouseEvents_) return kQsaOk;
  event->SetKey(uint8_t(wParam & 0xFF));
  QsaStatus status = OnMouseDown(event);
  int32_t item = ItemAtClientPoint(lParam);
  // Remembered even for a disabled item; OnButtonUp compares the item under the release with it.
  pressedItem_ = item;
  event->SetItem(int16_t(item));
  event->SetKind(kQsaEventMouseDown);
  if (IsItemEnabled(item)) status = OnCommand(event, item);
  return status;
}

QsaStatus TDialog::OnButtonUp(TQsaEvent* event, UINT message, LPARAM lParam) {
  ReleaseCapture();
  leftButtonDown = false;
  if (!mouseEvents_ || !window_) return kQsaOk;
  // Without an event OnMouseUp sends no command and only tells the controls; the item's command is
  // sent once, below.
  OnMouseUp(nullptr);
  bool doubleClick = message == WM_LBUTTONDBLCLK;
  event->SetDoubleClick(doubleClick);
  int32_t item = ItemAtClientPoint(lParam);
  event->SetItem(int16_t(item));
  if (!doubleClick) event->SetKind(kQsaEventMouseUp);
  QsaStatus status = kQsaOk;
  // A release counts only on the item that was pressed: pressing 5 and releasing over 7 sends
  // nothing. A double click needs no such match, and because pressedItem_ is then -1, the
  // button-up that follows it does not send a second command for the item.
  if (IsItemEnabled(item) && (item == pressedItem_ || doubleClick)) status = OnCommand(event, item);
  pressedItem_ = -1;
  return status;
}

void TDialog::ForwardToControls(QsaStatus (TControl::*handler)(TQsaEvent*), TQsaEvent* event) {
  ControlCall call{window_, handler, event};
  QsaForEachObject(CallControl, &call, nullptr);
}

QsaStatus TDialog::OnMouseDown(TQsaEvent* event) {
  if (window_) ForwardToControls(&TControl::OnMouseDown, event);
  return kQsaOk;
}

QsaStatus TDialog::OnMouseMove(TQsaEvent* event) {
  // A child dialog passes moves and releases to its controls only if it has the child mouse flag.
  // OnMouseDown makes no such distinction.
  bool childOnly = (flags_ & kQsaDialogChild) && !(flags_ & kQsaDialogChildMouse);
  if (window_ && !childOnly) ForwardToControls(&TControl::OnMouseMove, event);
  return kQsaOk;
}

QsaStatus TDialog::OnMouseUp(TQsaEvent* event) {
  QsaStatus status = event ? OnCommand(event, event->GetItem()) : QsaStatus(kQsaOk);
  bool childOnly = (flags_ & kQsaDialogChild) && !(flags_ & kQsaDialogChildMouse);
  // A command handler that answers kQsaHandled keeps the release from the controls.
  if (!window_ || childOnly || status == kQsaHandled) return status;
  ForwardToControls(&TControl::OnMouseUp, event);
  return status;
}

QsaStatus TDialog::OnKeyMessage(UINT message, WPARAM keyCode, LPARAM) {
  TQsaEvent event;
  event.SetKind(kQsaEventKeyDown);
  event.SetKey(FrameworkKey(keyCode));
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return OnKeyDown(&event);
    case WM_CHAR: event.SetParam(uintptr_t(keyCode)); return OnKeyDown(&event);
    case WM_KEYUP:
    case WM_SYSKEYUP: return OnKeyUp(&event);
    default: return kQsaOk;
  }
}

// A paint whose handler opens a message box sees further paint messages
// for this dialog from the box's message loop: those are left to the
// dialog manager instead of drawing (and failing) again inside the first.
// The drawing port reaches the whole window, so a paint is clipped to the
// update region: what lies beyond it is still shown and is not drawn
// again (a focus moved, a box closed over a part of the dialog), so
// nothing may be painted over there.
QsaStatus TDialog::OnPaintMessage() {
  if (inPaint_) return kQsaOk;
  inPaint_ = 1;
  AttachDrawingPort();
  QsaStatus status = kQsaOk;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  const int kind = GetUpdateRgn(window_, region, FALSE);
  HDC dc = QsaGetDrawingDC();
  // Without a known update region or a device context there is nothing to clip to, so everything
  // is drawn.
  if (kind == ERROR || !dc) {
    status = OnDraw(nullptr);
  } else if (kind != NULLREGION) {
    ExtSelectClipRgn(dc, region, RGN_AND);
    // No BeginPaint is called here, so the region stays invalid after drawing. With a background
    // colour it is validated below; otherwise the dialog manager does it, as DialogProc returns
    // FALSE for paint messages.
    status = OnDraw(nullptr);
    // The dialog's own area only: its items paint themselves afterwards.
    if (backColorSet_ && status == kQsaOk && window_)
      RedrawWindow(window_, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
    ExtSelectClipRgn(dc, region, RGN_OR);
  }
  DeleteObject(region);
  QsaSetDrawingWindow(nullptr);
  inPaint_ = 0;
  return status;
}

QsaStatus TDialog::OnDraw(TQsaEvent* event) {
  if (!window_) return kQsaOk;
  // The background comes first, leaving out the visible controls' rectangles, and the controls
  // then draw into those gaps.
  DrawBackground(event);
  DrawControls(event);
  return kQsaOk;
}

static void ExcludeItem(HDC dc, const QsaRect& rect) {
  if (dc) ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
}

QsaStatus TDialog::DrawBackground(TQsaEvent*) {
  if (!backColorSet_ && !backgroundPicture_) return kQsaOk;
  AttachDrawingPort();
  RECT update{};
  bool hasUpdate = GetUpdateRect(window_, &update, FALSE) != FALSE;
  if (!hasUpdate) ::GetClientRect(window_, &update);
  QsaRect area = QsaRectFromRECT(update);
  // The loop below cuts each visible control out of the clip region so that the fill does not
  // flash over it. The saved region must be put back before DrawControls, or the controls could
  // not draw at all.
  HRGN saved = QsaSaveClipRegion();
  HDC dc = QsaGetDrawingDC();
  for (TQsaObject* object = QsaGetFirstObject(); object; object = object->GetNext()) {
    auto* control = dynamic_cast<TControl*>(object);
    if (!control || !control->IsItem(window_, 0) || !control->IsVisible()) continue;
    QsaRect rect{};
    GetItemRect(control->GetItemId(), &rect);
    ExcludeItem(dc, rect);
  }
  if (backColorSet_) {
    QsaSetForeColor(&backColor_);
    QsaPaintRect(&area);
  }
  if (backgroundPicture_) DrawBackgroundPicture(hasUpdate ? &update : nullptr);
  QsaRestoreClipRegion(saved);
  return kQsaOk;
}

void TDialog::DrawBackgroundPicture(const RECT* update) {
  const QsaPictureServices* services = QsaGetPictureServices();
  if (!services) return;
  QsaRect inside = update ? QsaRectFromRECT(*update) : QsaRect{};
  // Only an update lying wholly inside the picture's rectangle is drawn in part. If the picture
  // ends at 200 and the update reaches 250, the whole picture is drawn.
  if (!update || inside.left < backgroundRect_.left || inside.top < backgroundRect_.top ||
      inside.right > backgroundRect_.right || inside.bottom > backgroundRect_.bottom) {
    services->drawBitmapAt(backgroundPicture_, backgroundRect_);
    return;
  }
  BITMAP info{};
  GetObjectA(backgroundPicture_, sizeof info, &info);
  // The order is top, left, bottom, right, so a bitmap 200 wide and 100 high gives {0, 0, 100,
  // 200}.
  QsaRect whole{0, 0, int16_t(info.bmHeight), int16_t(info.bmWidth)};
  services->drawBitmapInWindow(backgroundPicture_, window_, backgroundRect_, inside, whole, true);
}

// Controls made later are drawn on top of those made earlier.
QsaStatus TDialog::DrawControls(TQsaEvent*) {
  int count = 0;
  for (TQsaObject* object = QsaGetFirstObject(); object && count < kQsaDialogItemSlots;
       object = object->GetNext()) {
    auto* control = dynamic_cast<TControl*>(object);
    if (control && control->IsItem(window_, 0)) controlList_[count++] = control;
  }
  // Clears what an earlier paint with more controls left in the list.
  for (int n = count; n < kQsaDialogItemSlots; ++n) controlList_[n] = nullptr;
  HRGN saved = QsaSaveClipRegion();
  HDC dc = QsaGetDrawingDC();
  // Goes from the last control collected to the first and clips each one's rectangle out once it
  // is drawn, so a control beneath cannot paint over the one above it.
  for (int n = count - 1; n >= 0; --n) {
    TControl* control = controlList_[n];
    if (!control->IsItem(window_, 0)) continue;
    control->OnDraw(nullptr);
    QsaRect rect{};
    GetItemRect(control->GetItemId(), &rect);
    ExcludeItem(dc, rect);
  }
  QsaRestoreClipRegion(saved);
  return kQsaOk;
}

bool TDialog::ItemColors(HDC dc, HWND itemWindow, bool withDialogColor, INT_PTR* brush) {
  int32_t id = GetDlgCtrlID(itemWindow);
  const QsaRGB* back = withDialogColor && backColorSet_ ? &backColor_ : nullptr;
  // Ids outside the colour tables, such as the 65535 often given to static texts, must not index
  // them; such an item can still take the dialog's colour.
  if (id >= 0 && id < kQsaDialogItemSlots) {
    if (itemTextColorSet_[id]) SetTextColor(dc, QsaRGBToColorRef(itemTextColor_[id]));
    // The item's own background wins over the dialog's. With neither, the function returns false
    // and leaves *brush as it was.
    if (itemBackColorSet_[id]) back = &itemBackColor_[id];
  }
  if (!back) return false;
  SetBkColor(dc, QsaRGBToColorRef(*back));
  *brush = INT_PTR(QsaGetSolidBrush(QsaRGBToColorRef(*back)));
  return true;
}

LRESULT TDialog::PassOn(UINT message, WPARAM wParam, LPARAM lParam) {
  // The dialog manager calls DialogProc from inside this call, and a handler there may destroy the
  // dialog, so no member is read afterwards.
  HWND window = window_;
  LRESULT result = CallWindowProcA(dialogManagerProc_, window, message, wParam, lParam);
  QsaUpdateMenus(false);
  return result;
}

void TDialog::LimitSizing(WPARAM edge, RECT* rect) {
  auto clamp = [](LONG size, int32_t low, int32_t high) { return size < low ? low : size > high ? high : size; };
  LONG width = clamp(rect->right - rect->left, minWidth_, maxWidth_);
  LONG height = clamp(rect->bottom - rect->top, minHeight_, maxHeight_);
  // The edge being dragged gives way and the opposite one stays. With a minimum width of 200,
  // dragging the left edge to 350 while the right is at 500 puts left back to 300.
  if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT) rect->bottom = rect->top + height;
  if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) rect->top = rect->bottom - height;
  if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) rect->left = rect->right - width;
  if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT) rect->right = rect->left + width;
}

// Sees each message before the dialog manager does. What it does not answer goes through PassOn
// and so reaches DialogProc.
LRESULT TDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (textChangeGuard_) return 0;
  INT_PTR brush = 0;
  switch (message) {
    case WM_MOVE: OnMove(); return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE) {
        OnActivate(nullptr);
        CallWindowProcA(dialogManagerProc_, window_, WM_NCACTIVATE, TRUE, 0);
      } else {
        HWND other = reinterpret_cast<HWND>(lParam);
        // The caption turns inactive when the focus goes to a framework window or no window is
        // named. For any other window, such as a message box, it stays drawn as active.
        if (!other || QsaFindObject(other)) CallWindowProcA(dialogManagerProc_, window_, WM_NCACTIVATE, FALSE, 0);
        OnDeactivate(nullptr);
      }
      break;
    // Windows' own caption changes are refused here. The WM_ACTIVATE case decides instead and
    // calls the dialog manager's procedure directly, past this answer.
    case WM_NCACTIVATE: return TRUE;
    case WM_ERASEBKGND:
      if (backColorSet_) return TRUE;
      break;
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      TControl* control = draw->CtlType == ODT_BUTTON || draw->CtlType == ODT_STATIC
                              ? QsaFindControl(window_, int32_t(wParam)) : nullptr;
      // Owner-drawn combo boxes, and buttons without a framework control, go on to DialogProc,
      // which hands them to QsaDrawComboBoxItem.
      if (!control) break;
      AttachDrawingPort();
      control->OnDraw(nullptr);
      return TRUE;
    }
    case WM_HELP: QsaSendCommandTo(this, kQsaCmdHelp, 0); return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      // Edit fields and list boxes do not take the dialog's background, only a colour set for the
      // item itself.
      bool withDialog = message != WM_CTLCOLOREDIT && message != WM_CTLCOLORLISTBOX;
      if (ItemColors(HDC(wParam), HWND(lParam), withDialog, &brush)) return brush;
      break;
    }
    case WM_CTLCOLORDLG:
      if (!backColorSet_) break;
      PassOn(message, wParam, lParam);
      SetBkColor(HDC(wParam), QsaRGBToColorRef(backColor_));
      return LRESULT(QsaGetSolidBrush(QsaRGBToColorRef(backColor_)));
    case WM_SIZING: LimitSizing(wParam, reinterpret_cast<RECT*>(lParam)); return TRUE;
    case WM_GETFONT:
      // LayOutAtDesignScale gives its font to the child windows only, so the dialog has to name it
      // here when asked.
      if (designFont_) return LRESULT(designFont_);
      break;
    default: break;
  }
  return PassOn(message, wParam, lParam);
}

LRESULT QsaDrawComboBoxItem(const DRAWITEMSTRUCT* item) {
  // An empty combo box sends item 0xFFFFFFFF, which the upper bound turns away.
  if (!item || item->CtlType != ODT_COMBOBOX || item->itemID >= 0x90000000u) return 0;
  char text[512] = {};
  SendMessageA(item->hwndItem, CB_GETLBTEXT, item->itemID, LPARAM(text));
  COLORREF oldText = GetTextColor(item->hDC);
  COLORREF oldBack = GetBkColor(item->hDC);
  bool inField = (item->itemState & ODS_COMBOBOXEDIT) != 0;
  // Greyed are the field of a disabled combo box and any entry with bit 0 set in its data, the
  // same bit that OnCommandMessage refuses as a choice.
  bool disabled = (inField && !IsWindowEnabled(item->hwndItem)) || (item->itemData & 1);
  if (disabled) {
    SetTextColor(item->hDC, GetSysColor(COLOR_GRAYTEXT));
  } else if ((item->itemState & ODS_SELECTED) && !inField) {
    SetTextColor(item->hDC, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkColor(item->hDC, GetSysColor(COLOR_HIGHLIGHT));
  } else {
    SetTextColor(item->hDC, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(item->hDC, GetSysColor(COLOR_WINDOW));
  }
  HBRUSH fill = CreateSolidBrush(GetBkColor(item->hDC));
  FillRect(item->hDC, &item->rcItem, fill);
  DeleteObject(fill);
  RECT rect = item->rcItem;
  DrawTextA(item->hDC, text, -1, &rect, DT_VCENTER | DT_SINGLELINE);
  // The device context belongs to the sender of the message, so it gets its colours back.
  SetTextColor(item->hDC, oldText);
  SetBkColor(item->hDC, oldBack);
  return 0;
}
