#pragma once
// The windowless custom controls of the wizard program: a control draws
// into the rectangle of a placeholder item of a dialog (or an explicit
// rectangle) and, in a wizard dialog, takes part in its mouse, cursor and
// drawing passes.  Every operation on an unattached control does nothing.
#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/platform/geometry.h"
#include "wizard/core/vx_jpeg_image_win32.h"

class TDialog;
class TVxDialog;

constexpr int kVxHandCursor = 910;

// The drawing port for one control's drawing or measuring: on the control's
// window for the scope, its fore colour and (when a style is given) its text
// style put back at the end, then the port that was attached before (none,
// or another window's, such as one a progress bar left attached).
class TVxPortScope {
 public:
  explicit TVxPortScope(HWND window, const QsaTextStyle* style = nullptr);
  ~TVxPortScope();
  TVxPortScope(const TVxPortScope&) = delete;
  TVxPortScope& operator=(const TVxPortScope&) = delete;

 private:
  HWND previous_;
  bool switched_;
  bool styled_;
  QsaRGB fore_{};
  QsaTextStyle style_{};
};

class TVxUpdateInterface {
 public:
  virtual ~TVxUpdateInterface() = default;
  virtual void Update(int force) = 0;
};

class TVxControl : public TVxUpdateInterface {
 public:
  ~TVxControl() override;

  // Draws when forced, when always-redraw is set or when NeedsRedraw says so.
  void Update(int force) override;
  virtual int16_t GetItemId() const { return static_cast<int16_t>(itemId_); }
  virtual void AttachToDialog(TDialog* dialog, const QsaRect& rect);
  // Binds the control to the item's rectangle and registers it in a wizard dialog.
  virtual void Attach(TDialog* dialog, int16_t item);
  // The hand cursor over an enabled, visible control: 1; else 0.
  virtual int UpdateCursor();
  virtual int IsMouseOver();
  virtual void SetMouseState(int state) {}
  virtual void UpdateRectFromItem();
  virtual void GetRect(QsaRect* out);
  virtual void SetRect(const QsaRect& rect);
  virtual void Offset(int dh, int dv);
  virtual void Redraw();
  virtual void SetEnabled(int flag);
  virtual void SetVisible(int flag);
  virtual void Draw() {}
  virtual int NeedsRedraw() { return 1; }

  bool IsMouseButtonDown() const;
  // The item's window carries the text the control shows, as its name for
  // tools that read windows (the window itself draws nothing).
  void NameItem(const std::string& text) const;
  // Whether the rectangle meets the window's update rectangle (inclusive).
  bool IsInUpdateRect();
  // The mouse in the dialog's client coordinates.
  POINT MousePoint() const;

  TDialog* GetDialog() const { return dialog_; }
  TVxDialog* GetView() const { return view_; }
  const QsaRect& Rect() const { return rect_; }
  bool IsAttached() const { return dialog_ != nullptr; }
  int IsEnabled() const { return enabled_; }
  int IsVisible() const { return visible_; }
  int IsRegistered() const { return registered_; }
  void SetAlwaysRedraw(int flag) { alwaysRedraw_ = flag; }

 protected:
  TDialog* dialog_ = nullptr;
  TVxDialog* view_ = nullptr;
  int32_t itemId_ = 0;
  QsaRect rect_{};
  int32_t enabled_ = 1;
  int32_t visible_ = 1;
  int32_t registered_ = 0;
  int32_t alwaysRedraw_ = 0;
};

// Makes a placeholder item transparent and hidden (left visible when the
// preference "MakeControlsVisible" is 1, to show where controls lie).
void VxMakeItemTransparent(TDialog* dialog, int16_t item);
// Lets the keyboard reach the control of a transparent item that the user
// presses: a window of no size with the item's id, right behind the item
// in the dialog's order of windows, is a tab stop that the dialog manager
// gives the focus to (the item itself stays hidden: shown, it would hide
// the control that the dialog draws in its place); the item's rectangle
// is drawn again whenever that window takes or loses the focus.
void VxMakeItemFocusable(TDialog* dialog, int16_t item);
// Enables and shows (or disables and hides) that window as the item's
// control is; the focus it loses so goes to the dialog's next control, or
// where there is none stays with the dialog and comes back to the item
// once it is shown and enabled again.
void VxShowFocusableItem(TDialog* dialog, int16_t item, bool enabled, bool visible);
// The keyboard focus to the dialog's first control that takes it (after
// the window given, when one is), else to the dialog itself; nothing
// while the dialog's window is not in the active window.
void VxFocusFirstControl(HWND dialog, HWND after = nullptr);
// Whether that window has the keyboard focus.
bool VxItemHasFocus(const TDialog* dialog, int16_t item);

class TVxCustomControl : public TVxControl {
 public:
  void AttachToDialog(TDialog* dialog, const QsaRect& rect) override;
};

// A control that shows one picture stretched into its rectangle.
class TVxJpegControl : public TVxCustomControl {
 public:
  // Attaches, then loads the picture when a name is given (the name is
  // kept even when loading failed).
  void Create(TDialog* dialog, int16_t item, const char* name);
  // Loads and redraws when the name differs; the loader's status (the old
  // name stays on failure), else 0.
  QsaStatus SetImage(const char* name);
  void Update(int force) override;
  int UpdateCursor() override { return 0; }
  const TVxJpegImage& GetImage() const { return picture_; }

 private:
  TVxJpegImage picture_;
  std::string name_;
};
