/*
 * Runs the chart-corner dialog by laying out its items, drawing its own picture buttons and
 * turning mouse, key and timer events into commands for the base class. The button to act is
 * remembered in pressed_, and OnCommand lets a button's command through only if it matches, so
 * whatever leads to such a command must set pressed_ first. Mouse-down sets it and mouse-up
 * compares and sends the command, while Space and a change of the Control key set it directly.
 * Turning is the exception: Turn calls the base itself, so stored turns can be replayed without a
 * press.
 */
#include "wizard/print/vx_crop_image_dialog_win32.h"

#include "framework/core/menu_handle.h"
#include "framework/platform/cursors.h"
#include "wizard/core/vx_control_win32.h"
#include "wizard/core/vx_dialog_win32.h"
#include "wizard/core/vx_text_layout.h"

namespace {

constexpr int32_t kControlKey = 3, kAltKey = 8;  // framework key codes
constexpr int32_t kAltCursorOffset = 9;

struct ItemPlace {
  int16_t item;
  int16_t left, top, width, height;
};
// The scroll bars adjoin the view: the vertical one starts at 30 + 575 = 605, the horizontal one
// at 429, one below the view's end at 33 + 395 = 428.
constexpr ItemPlace kPlaces[] = {
    {TVxCropImageDialog::kViewItem, 30, 33, 575, 395},
    {TVxCropImageDialog::kVerticalItem, 605, 33, 15, 395},
    {TVxCropImageDialog::kHorizontalItem, 30, 429, 575, 15},
    {TVxCropImageDialog::kMagnifierItem, 413, 518, 60, 60},
    {TVxCropImageDialog::kReadoutItem, 30, 500, 340, 18},
    {TVxCropImageDialog::kCropButton, 33, 569, 26, 26},
    {TVxCropImageDialog::kZoomInButton, 90, 569, 26, 26},
    {TVxCropImageDialog::kZoomOutButton, 147, 569, 26, 26},
    {TVxCropImageDialog::kFitButton, 204, 569, 26, 26},
    {TVxCropImageDialog::kRotateRightButton, 260, 569, 26, 26},
    {TVxCropImageDialog::kRotateLeftButton, 328, 569, 26, 26},
    {TVxCropImageDialog::kStatusItem, 30, 456, 575, 36},
};

// Pictures and whether the button is a tool (toggle), by item from the crop button on.
struct ButtonLook {
  const char* picture;
  int toggle;
};
// The order has to follow the item numbers, because OnInitDialog pairs entry i with item
// kCropButton + i.
constexpr ButtonLook kLooks[] = {{"CroppCroppButton", 1},     {"CroppZoomPlusButton", 1},
                                 {"CroppZoomMinusButton", 1}, {"CroppFitButton", 0},
                                 {"CroppRotateCW", 0},        {"CroppRotateCCW", 0}};

bool IsTool(int32_t item) {
  return item == TVxCropImageDialog::kCropButton || item == TVxCropImageDialog::kZoomInButton ||
         item == TVxCropImageDialog::kZoomOutButton;
}

}  // namespace

TVxCropImageDialog::TVxCropImageDialog() {
  SetDialogId(kVxCropImageTemplate);
  SetItems(kViewItem, 0, kReadoutItem);
  // The base learns of one turn button only, the right one; a left turn reaches it through Turn,
  // which uses that same item.
  SetImageItems(
      QsaImageViewItems{kZoomInButton, kZoomOutButton, kRotateRightButton, kFitButton, kVerticalItem, kHorizontalItem});
  SetCropItems(QsaCropDialogItems{-1, -1, kMagnifierItem, -1, kCropButton});
}

QsaStatus TVxCropImageDialog::OnInitDialog() {
  if (GetParentDialog()) FitToPlaceholder();  // the page's host item, before the layout
  // The picture behind everything; without it the page's colour.
  backgroundShown_ = background_.Load("CropBackground", this) == kQsaOk;
  if (TDialog* parent = GetParentDialog(); parent && !backgroundShown_) {
    QsaRGB colour{};
    parent->GetBackColor(&colour);
    SetBackColor(colour);
  }
  LayOut();
  const QsaRect margins{};
  for (int16_t i = 0; i < kButtons; ++i)
    buttons_[i].Create(this, int16_t(kCropButton + i), kLooks[i].picture, "", kLooks[i].toggle, margins);
  VxMakeItemTransparent(this, kReadoutItem);
  status_.Create(this, kStatusItem, "", kVxTextLeft, 1, "");
  status_.SetTextStyle(2);
  // The base starts once the items have their places and controls. Its status is returned only
  // after the corner tool has been marked, so the mark is set even if the base reports a failure.
  const QsaStatus status = TCropImageDialog::OnInitDialog();
  CheckTool(kCropButton);
  return status;
}

void TVxCropImageDialog::LayOut() {
  for (const ItemPlace& p : kPlaces) {
    // The rectangle takes top, left, bottom, right: the view's 30, 33, 575, 395 becomes 33, 30,
    // 428, 605.
    QsaRect rect{p.top, p.left, int16_t(p.top + p.height), int16_t(p.left + p.width)};
    SetItemRect(p.item, &rect);
  }
}

void TVxCropImageDialog::RestoreStoredCorners() {
  LoadCorners();
  const int32_t turns = settings_ ? QsaGetIntegerProperty(settings_, "Rotation", 0) : 0;
  // The remainder keeps the sign of a negative number in C++, so it is shifted into 0 to 3: -1
  // gives 3 right turns, the same as one to the left, and 5 gives 1.
  for (int32_t i = 0; i < ((turns % 4) + 4) % 4; ++i) Turn(nullptr, 1);
  Invalidate();
}

// The base's turn button with the rotation type of the moment (1: a quarter
// turn to the right, 3: to the left).
QsaStatus TVxCropImageDialog::Turn(TQsaEvent* event, int32_t type) {
  const int32_t saved = GetRotateType();
  SetRotateType(type);
  // Calls the base directly, past the pressed_ test in this class's OnCommand. The former rotation
  // type is put back whatever the status.
  const QsaStatus status = TCropImageDialog::OnCommand(event, kRotateRightButton);
  SetRotateType(saved);
  return status;
}

void TVxCropImageDialog::CheckTool(int16_t item) {
  for (int16_t tool : {kCropButton, kZoomInButton, kZoomOutButton}) buttons_[tool - kCropButton].SetChecked(tool == item);
}

void TVxCropImageDialog::DrawButtons() {
  for (TVxJpegTextButton& button : buttons_) button.Update(1);
  status_.Update(1);
}

int16_t TVxCropImageDialog::ButtonUnderMouse() {
  for (int16_t i = 0; i < kButtons; ++i)
    if (buttons_[i].IsMouseOver()) return int16_t(kCropButton + i);
  return -1;
}

QsaStatus TVxCropImageDialog::OnCommand(TQsaEvent* event, int32_t item) {
  if (item < kCropButton || item > kRotateLeftButton) return TCropImageDialog::OnCommand(event, item);
  // A command that arrives while the mouse is down, or for a button that is not the remembered
  // one, is swallowed and reported as done.
  if (mouseDown_ || item != pressed_) return kQsaOk;
  // Cleared before the command is carried out, so that one press cannot act twice.
  pressed_ = -1;
  if (IsTool(item)) {
    CheckTool(int16_t(item));
    return TCropImageDialog::OnCommand(event, item);
  }
  if (item != kRotateLeftButton && item != kRotateRightButton) return TCropImageDialog::OnCommand(event, item);
  return Turn(event, item == kRotateLeftButton ? 3 : 1);
}

QsaStatus TVxCropImageDialog::OnMouseDown(TQsaEvent* event) {
  mouseDown_ = true;
  const int16_t button = ButtonUnderMouse();
  if (button >= 0) {
    // The base is not told of a press on a button, so it cannot take it for a click in the
    // picture.
    pressed_ = button;
    buttons_[button - kCropButton].SetMouseState(kVxMousePressed);
    return kQsaOk;
  }
  return TCropImageDialog::OnMouseDown(event);
}

QsaStatus TVxCropImageDialog::OnMouseUp(TQsaEvent* event) {
  // Has to be cleared before OnCommand is called below, which ignores button commands while it is
  // set.
  mouseDown_ = false;
  const int16_t button = ButtonUnderMouse();
  for (TVxJpegTextButton& b : buttons_) b.SetMouseState(kVxMouseReleased);
  // Pressing Fit (9) and letting go over zoom in (7) does nothing: the items differ, pressed_ is
  // cleared and the base gets the event.
  if (pressed_ >= 0 && button == pressed_) return OnCommand(event, button);
  pressed_ = -1;
  return TCropImageDialog::OnMouseUp(event);
}

QsaStatus TVxCropImageDialog::OnMouseMove(TQsaEvent* event) {
  for (TVxJpegTextButton& b : buttons_) b.SetMouseState(kVxMouseMoved);
  const QsaPoint mouse = MouseInClient();
  if (ButtonUnderMouse() < 0 && IsPointInItem(kViewItem, mouse)) return TCropImageDialog::OnMouseMove(event);
  SetArrowCursor();
  return kQsaOk;
}

QsaStatus TVxCropImageDialog::OnKeyDown(TQsaEvent* event) {
  HWND focus = GetFocus();
  // Only a direct child of this dialog counts; any other focus gives -1, and the key goes to the
  // base.
  const int16_t item = focus && GetParent(focus) == GetHWND() ? int16_t(GetDlgCtrlID(focus)) : int16_t(-1);
  const bool blank = event && event->GetKey() == 0 && event->GetParam() == ' ';
  if (!blank || mouseDown_ || item < kCropButton || item > kRotateLeftButton) return TCropImageDialog::OnKeyDown(event);
  const TVxJpegTextButton& button = Button(item);
  if (!button.IsEnabled() || !button.IsVisible()) return TCropImageDialog::OnKeyDown(event);
  // OnCommand would drop the command without this. The key is reported as taken whatever status
  // the command returns.
  pressed_ = item;
  OnCommand(event, item);
  return kQsaHandled;
}

QsaStatus TVxCropImageDialog::OnDraw(TQsaEvent* event) {
  const QsaStatus status = TCropImageDialog::OnDraw(event);
  // Drawn after the base, so that the buttons and the status text end up on top of what it paints.
  DrawButtons();
  return status;
}

QsaStatus TVxCropImageDialog::OnSize() {
  constexpr int32_t kRightEdge = 1, kBottomEdge = 2;
  for (int16_t item = kCropButton; item <= kRotateLeftButton; ++item) MoveItem(item, kRightEdge);
  MoveItem(kMagnifierItem, kRightEdge);
  MoveItem(kVerticalItem, kRightEdge);
  StretchItem(kVerticalItem, kBottomEdge);
  MoveItem(kHorizontalItem, kBottomEdge);
  StretchItem(kHorizontalItem, kRightEdge);
  // The buttons keep their own rectangles, which would stay at the old places if they were not
  // read again after the items have moved.
  for (TVxJpegTextButton& button : buttons_) button.UpdateRectFromItem();
  return TCropImageDialog::OnSize();  // which takes the new size as the next one's start
}

QsaStatus TVxCropImageDialog::DrawBackground(TQsaEvent* event) {
  if (!backgroundShown_) return TCropImageDialog::DrawBackground(event);
  background_.Draw(this);
  return kQsaOk;
}

QsaStatus TVxCropImageDialog::OnTimer(TQsaEvent* event) {
  const int16_t control = QsaIsKeyDown(kControlKey) ? 1 : 0;
  // Reacts to a change of the key, not to its being held. While the mouse is down the change is
  // not recorded, so it is noticed on the first timer event after the release.
  if (!mouseDown_ && control != controlSeen_) {
    controlSeen_ = control;
    // The base swaps between the corner tool and zooming; let that command pass.
    if (IsZoomTool())
      pressed_ = kCropButton;
    else if (GetTool() == kQsaToolCorner)
      pressed_ = kZoomInButton;
  }
  return TCropImageDialog::OnTimer(event);
}

int32_t TVxCropImageDialog::CursorShapeAt(QsaPoint point) {
  const int32_t shape = TCropImageDialog::CursorShapeAt(point);
  const bool corner = shape >= kQsaCursorUpperLeft && shape <= kQsaCursorLowerRight;
  // The key is asked for on each call, so the plain corner cursor returns once Alt is released.
  return GetTool() == kQsaToolCorner && corner && QsaIsKeyDown(kAltKey) ? shape + kAltCursorOffset : shape;
}
