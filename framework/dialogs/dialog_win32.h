#pragma once
// The framework dialog: a dialog window made from a template of the
// program's resources, modal or modeless, top-level or placed into an
// item of a parent dialog, turning its window messages into framework
// events and OnCommand calls.  Concrete dialogs derive from it and give
// their items behaviour in OnCommand.  User-interface thread only.
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/dialogs/dialog_template.h"
#include "framework/dialogs/sys_dialog_win32.h"

// Dialog flags.
enum : uint32_t {
  kQsaDialogReleaseOnClose = 0x1,
  kQsaDialogKeepPosition = 0x2,
  kQsaDialogColorView = 0x8,
  kQsaDialogModal = 0x10,
  kQsaDialogClosable = 0x20,
  kQsaDialogChild = 0x40,
  kQsaDialogInFrame = 0x80,
  kQsaDialogInFrameMode2 = 0x100,
  kQsaDialogHidden = 0x800,
  kQsaDialogStayOnTop = 0x4000,
  kQsaDialogChildMouse = 0x8000,
};

// Dialog commands.
enum : int32_t {
  kQsaCmdHelp = 312,
  kQsaCmdQuit = 210,
  kQsaCmdCreateDialog = 403,
  kQsaCmdCloseDialog = 404,
  kQsaCmdActivateDialog = 405,
  kQsaCmdModalDialog = 406,
  kQsaCmdApplyLayout = 407,
  kQsaCmdTopmostOn = 408,
  kQsaCmdTopmostOff = 409,
};

constexpr int kQsaDialogItemSlots = 100;   // items 0-99 carry colours and fonts
constexpr int kQsaDialogFontSlots = 100;
constexpr int kQsaDesignPixelsPerInch = 96;  // the screen a pixel design was drawn for
constexpr QsaRGB kQsaDefaultDialogColor{212, 208, 200};

class TControl;

class TDialog : public TSysDialog {
 public:
  explicit TDialog(int16_t dialogId = 0);
  ~TDialog() override;

  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  // The base dispatch, and data drops (kind 34) to OnDropData.
  QsaStatus HandleEvent(TQsaEvent* event) override;
  bool IsTarget(const void* key) override;
  bool IsCommandEnabled(TQsaEvent* event) override;
  QsaStatus OnDropFiles(TQsaEvent* event) override;
  QsaStatus OnMouseMove(TQsaEvent* event) override;
  QsaStatus OnMouseDown(TQsaEvent* event) override;
  QsaStatus OnMouseUp(TQsaEvent* event) override;
  QsaStatus OnKeyDown(TQsaEvent* event) override;
  QsaStatus OnDraw(TQsaEvent* event) override;
  QsaStatus OnActivate(TQsaEvent* event) override;
  QsaStatus OnDeactivate(TQsaEvent* event) override;
  QsaStatus OnAppActivate(TQsaEvent* event) override { return kQsaOk; }
  QsaStatus OnAppDeactivate(TQsaEvent* event) override;
  QsaStatus OnInit(TQsaEvent* event) override { return OnInitDialog(); }
  QsaStatus OnScroll(TQsaEvent* event) override { return kQsaScrollBase; }
  void Show() override;
  void GetWindowRect(QsaRect* out) override;
  QsaStatus SetWindowRect(const QsaRect* rect) override;
  QsaStatus SetWindowSize(QsaPoint size) override;

  // Window procedures (dialog_proc_win32.cpp).
  static INT_PTR CALLBACK StaticDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The keyboard message as a key event (kind 3) to OnKeyDown or OnKeyUp.
  virtual QsaStatus OnKeyMessage(UINT message, WPARAM keyCode, LPARAM lParam);

  virtual void UpdateCursor();
  virtual uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  // Modeless creation (or modal with flag 0x10); 0 when a window exists already.
  virtual QsaStatus Create(uint32_t flags, HWND parent, int16_t placeholder, int32_t ignored);
  // Runs the dialog modally; its last status.
  virtual QsaStatus DoModal(uint32_t flags, HWND parent);
  virtual QsaStatus OnInitDialog();
  virtual void Close();
  // The user closes the window (its close box, Alt+F4, the window
  // manager's close): Close.  A window that shows another's work (its
  // progress, its patches) ends that work instead, as its stop would.
  virtual void OnUserClose() { Close(); }
  // The item actions of a concrete dialog; event is null for plain clicks,
  // edit changes, list and combo selections and scroll bars.
  virtual QsaStatus OnCommand(TQsaEvent* event, int32_t item) { return kQsaOk; }
  // The tooltip text of an item into a buffer of 256 bytes; 0 to show it.
  virtual QsaStatus GetToolTipText(int32_t item, char* buffer, int32_t ignored);
  virtual QsaStatus OnDropFile(TQsaEvent* event, const char* path) { return kQsaOk; }
  // Drops (dialog_drops_win32.cpp): each data block of the event, while the
  // status is 0, to OnDropDataItem, which writes it to a temporary file,
  // offers that to OnDropFile and deletes it; the status of writing counts.
  virtual QsaStatus OnDropData(TQsaEvent* event);
  virtual QsaStatus OnDropDataItem(TQsaEvent* event, const QsaDropDataBlock& block);
  virtual QsaStatus OnMove();
  virtual bool IsForeground();
  virtual bool IsModal() const { return (flags_ & kQsaDialogModal) != 0; }
  virtual QsaStatus Activate();
  virtual QsaStatus Resize(QsaPoint* size);
  // Width and height into the size limits; 20003 for a null size.
  virtual QsaStatus ClampSize(QsaPoint* size);
  virtual void SetMinSize(int32_t width, int32_t height);
  virtual void SetMaxSize(int32_t width, int32_t height);
  virtual QsaStatus OnSize();
  virtual void AcceptFiles(bool flag);

  // Position memory (dialog_position_win32.cpp): the window rectangle under
  // "Position" in the dialog's settings; restored when the position mode is
  // not 0 and the dialog has no anchor, or in mode 1 once a position was
  // saved; otherwise placed beside its anchor dialog.
  virtual QsaStatus SavePosition();
  virtual QsaStatus RestorePosition(bool keepSize);
  // A child dialog takes the rectangle of its parent's placeholder item.
  virtual QsaStatus FitToPlaceholder();
  void SetPositionMode(int32_t mode) { positionMode_ = mode; }
  // Side 0 places the dialog left of the anchor, 1 right of it.
  void SetAnchor(TDialog* anchor, int32_t side) {
    anchorDialog_ = anchor;
    anchorSide_ = side;
  }

  // Items, fonts and text checks (dialog_items_win32.cpp).
  virtual bool IsItemEnabled(int32_t item) { return IsItemEnabledRaw(item); }
  virtual void EnableItem(int32_t item, bool flag) { EnableItemRaw(item, flag); }
  virtual void ShowItem(int32_t item, bool flag) { ShowItemRaw(item, flag); }
  virtual QsaStatus SetItemText(int32_t item, const char* text, int32_t ignored);
  // A size of -1 (or any negative size) reads at most kUnsizedItemText
  // bytes, the terminating zero included: the buffer must hold that many.
  static constexpr size_t kUnsizedItemText = 1024;
  virtual void GetItemText(int32_t item, char* buffer, int32_t size);
  virtual int32_t SetItemTextColor(int32_t item, QsaRGB color);
  virtual void ValidateItem(int32_t item);
  virtual void SetTitle(const char* text);
  virtual void GetTitle(char* buffer1024);
  virtual QsaStatus GetItemNumbers(int32_t item, int count, double* values);
  virtual QsaStatus SetItemNumbers(int32_t item, int count, const double* values, const char* format);
  virtual QsaStatus SetItemBackColor(int32_t item, QsaRGB color);
  virtual void SetBackColor(QsaRGB color);
  // The dialog draws no background colour of its own again.
  void ClearBackColor() { backColorSet_ = 0; }
  virtual void GetItemBackColor(QsaRGB* out, int32_t item);
  virtual void GetBackColor(QsaRGB* out);
  virtual QsaStatus DrawBackground(TQsaEvent* event);
  virtual QsaStatus OnMonitorChanged(int32_t newIndex, int32_t oldIndex) { return kQsaOk; }
  virtual void SetUserData(int32_t data) { userData_ = data; }
  virtual int32_t GetUserData() const { return userData_; }
  // Measures a text put into an item against the item's width and lines;
  // warns and logs the excess when the preferences ask for it.
  virtual QsaStatus CheckTextLength(int32_t item, const char* text);

  // The picture of the number or name (a data file or bitmap resource) as
  // the background of the item's rectangle (the whole window for an item
  // below 1); keepAspect makes the item as high as the picture's aspect
  // asks.  The loader's status; the old picture stays on failure.
  QsaStatus SetBackgroundPicture(int32_t item, int32_t number, const char* name, HMODULE module, bool keepAspect);
  HBITMAP GetBackgroundPicture() const { return backgroundPicture_; }
  void DrawItemText(int32_t item, bool ellipsis);
  // Item fonts (control_fonts_win32.cpp), items 0-99: mode 1 the dialog's
  // font in bold, mode 2 at the point size, mode 0 (or a font that cannot
  // be read) the dialog's own font.
  void SetControlFont(int32_t item, int32_t mode, int32_t size);
  void SetControlBold(int32_t item, int32_t flag);
  void SetControlFontSize(int32_t item, int32_t points);
  HFONT GetCachedFont(LOGFONTA* font);
  int32_t PointsToFontHeight(int32_t points);
  void MoveItem(int32_t item, int32_t directions);
  void StretchItem(int32_t item, int32_t directions);
  bool IsPointInItem(int32_t item, QsaPoint point);
  QsaStatus DrawControls(TQsaEvent* event);

  // A dialog of a pixel design (its pictures, its windowless controls and
  // the frame around it keep their size in pixels at every screen scale)
  // lays its template out, and gives its items the template's font, as
  // on a screen of 96 pixels an inch, whatever the screen's scale: its
  // items stay where its pixels are.  Set before the window is made
  // (dialog_scale_win32.cpp).
  void SetPixelDesign(bool on) { pixelDesign_ = on; }
  // The pixels an inch of the dialog's layout and item fonts: 96 for a
  // pixel design, else the screen's.
  int32_t LayoutPixelsPerInch();

  QsaStatus CreateFromTemplate(int16_t dialogId, HWND parent, bool modal);
  void CoverPlaceholder(HWND parent, int16_t placeholder);
  void RescaleForAsianFont();
  void EndWindow(bool modal, INT_PTR result);
  TDialog* GetParentDialog();
  void StartTimer(uint32_t milliseconds);
  void StopTimer();
  void SetCursorShape(int32_t shape);
  void SetWaitCursor() { SetCursorShape(-1); }
  void SetArrowCursor() { SetCursorShape(0); }
  void HideCursor();
  void RestoreCursor() { SetCursorShape(savedCursorShape_); }
  int32_t GetCursorShape() const { return cursorShape_; }
  void CaptureMouse(HWND window) { SetCapture(window); }
  int16_t GetLastStatus() const { return lastStatus_; }
  void SetMouseEvents(bool flag) { mouseEvents_ = flag ? 1 : 0; }
  int32_t GetDefaultButton() const { return defaultButton_; }

 protected:
  void SetDialogId(int16_t id) { dialogId_ = id; }

 private:
  // Dialog procedure parts (dialog_proc_win32.cpp).
  QsaStatus OnCommandMessage(TQsaEvent* event, WPARAM wParam, LPARAM lParam);
  QsaStatus OnNotify(TQsaEvent* event, NMHDR* header, INT_PTR* result);
  QsaStatus OnTimerMessage();
  QsaStatus OnScrollMessage(TQsaEvent* event, UINT message, WPARAM wParam, LPARAM lParam);
  QsaStatus OnButtonDown(TQsaEvent* event, WPARAM wParam, LPARAM lParam);
  QsaStatus OnButtonUp(TQsaEvent* event, UINT message, LPARAM lParam);
  QsaStatus OnPaintMessage();
  void ReportStatus(QsaStatus status);
  bool ItemColors(HDC dc, HWND item, bool withDialogColor, INT_PTR* brush);
  int32_t ItemAtClientPoint(LPARAM lParam);
  void CopyToolTipText(NMTTDISPINFOA* info);
  LRESULT PassOn(UINT message, WPARAM wParam, LPARAM lParam);
  void LimitSizing(WPARAM edge, RECT* rect);
  void ForwardToControls(QsaStatus (TControl::*handler)(TQsaEvent*), TQsaEvent* event);
  void SetTopmostApplied(bool on);
  // Before the first showing with flag 0x80: hosted in the main frame,
  // whose title becomes the dialog's.
  void ShowInFrame();
  void DeleteBackgroundPicture();
  // The template's layout and font at the design's scale, at
  // WM_INITDIALOG; false when the dialog is no pixel design or its
  // template's layout is not known.
  bool LayOutAtDesignScale();
  void DrawBackgroundPicture(const RECT* update);
  void ActivateNextFrameworkWindow();

  int32_t anchorSide_ = 0;
  TDialog* anchorDialog_ = nullptr;
  uint32_t flags_ = kQsaDialogClosable;
  QsaRect initialWindowRect_{};
  int16_t itemNumberBase_ = 1;
  QsaRGB backColor_ = kQsaDefaultDialogColor;
  HBITMAP backgroundPicture_ = nullptr;
  QsaRect backgroundRect_{};
  int32_t backColorSet_ = 0;
  int32_t minWidth_ = 40, minHeight_ = 40;
  int32_t maxWidth_ = 32767, maxHeight_ = 32767;
  int32_t screenIndex_ = 0;
  int32_t mouseEvents_ = 0;
  int32_t userData_ = 0;
  int32_t topmostApplied_ = 0;
  WNDPROC dialogManagerProc_ = nullptr;
  int16_t comboInSelection_ = 0;
  int16_t selectionBeforeOpening_ = 0;
  std::string controlTip_;  // the tip a control gave last, while the tooltip shows it
  int32_t textChangeGuard_ = 0;
  int16_t lastStatus_ = 0;
  int32_t inTimer_ = 0;
  int32_t reportErrors_ = 1;
  int32_t inInitialisation_ = 0;
  bool pixelDesign_ = false;
  QsaTemplateLayout designLayout_;  // of the template the window was made from
  HFONT designFont_ = nullptr;      // the items' font, from the font cache
  int32_t inPaint_ = 0;
  QsaRGB itemBackColor_[kQsaDialogItemSlots]{};
  int32_t itemBackColorSet_[kQsaDialogItemSlots]{};
  QsaRGB itemTextColor_[kQsaDialogItemSlots]{};
  int32_t itemTextColorSet_[kQsaDialogItemSlots]{};
  int32_t itemBold_[kQsaDialogItemSlots]{};
  int32_t itemSizeSet_[kQsaDialogItemSlots]{};
  int32_t itemPointSize_[kQsaDialogItemSlots]{};
  int32_t pressedItem_ = -1;
  TControl* controlList_[kQsaDialogItemSlots]{};
  int32_t defaultButton_ = 0;
  struct CachedFont {
    HFONT font;
    LOGFONTA logFont;
  };
  CachedFont fontCache_[kQsaDialogFontSlots]{};
  int32_t cursorShape_ = 0;
  int32_t savedCursorShape_ = 0;
  UINT_PTR timerRunning_ = 0;
};

// The most recently activated dialog; null when none.
TDialog* QsaGetActiveDialog();
void QsaSetActiveDialog(TDialog* dialog);
// Creates the dialog's window in the main frame's view and makes it the
// frame's content: mode 1 follows the view's size, mode 2 fits the frame
// to the dialog and the frame's bars.  0; nothing happens without a main
// frame or dialog.
QsaStatus QsaAttachDialog(TDialog* dialog, int32_t mode, int32_t noActivation);
// The dialog's layout from the GUI settings: background colour and
// picture, item rectangles and colours.  0.
QsaStatus QsaApplyDialogLayout(TDialog* dialog, int32_t dialogId);
// True while the active dialog is modal.
bool QsaIsModalDialogActive();
// Dispatches the pending messages, then whether the left button is down
// over a dialog.
bool QsaIsMouseButtonDown();
// The same flag as it stands, without dispatching.
bool QsaIsLeftButtonFlagSet();
// Paints one entry of an owner-drawn combo box; disabled entries grey.
LRESULT QsaDrawComboBoxItem(const DRAWITEMSTRUCT* item);
