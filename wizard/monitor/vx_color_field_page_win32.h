#pragma once
// The borderless window over the whole screen of the monitor under
// calibration that shows the colours the instrument measures there.  When
// shown on a monitor it first finds where the instrument hangs (see
// TVxPatchLocator) and from then on paints its patches only there.  The
// pages that open it tell it what to show with commands 10300, 10301 and
// 10307.  User-interface thread only.
#include <cstdint>
#include <initializer_list>

#include "wizard/core/vx_chart_controls_win32.h"
#include "wizard/monitor/vx_monitor_wizard_page_win32.h"
#include "wizard/monitor/vx_patch_locator.h"

constexpr int16_t kVxColorFieldTemplate = 9250;

enum : int32_t {
  kVxCmdShowDefaultColour = 10300,  // the default grey over the whole field, no wait
  kVxCmdShowColour = 10301,         // parameter: const QsaRGB*; painted, then 1000 ms
  kVxCmdGetShownColour = 10307,     // parameter: QsaRGB* receiving the colour shown
};

constexpr int32_t kVxColorFieldWait = 1000;  // ms a shown colour settles before it is measured

class TVxMonitorColorFieldPage : public TVxMonitorWizardPage, private TVxPatchScreen {
 public:
  enum : int16_t { kFieldItem = 1 };
  TVxMonitorColorFieldPage(TVxProfilingData* data, TQsaObject* owner);

  // The page that opened the field; its timer slows down while the mouse
  // moves over the field.
  void LinkOwner(TDialog* page) { ownerPage_ = page; }
  // The window over the screen of the wizard's monitor, the default grey
  // over the whole field on black.
  QsaStatus OnInitDialog() override;
  // Shows the window and locates the instrument: kVxLocateGoOn,
  // kVxLocateGaveUp, kVxLocateSaturated or, once its user closed it,
  // kVxLocateStopped (vx_patch_locator.h); that close then reaches the
  // opening page.
  virtual int32_t ShowAndLocate();
  void Show() override { ShowAndLocate(); }
  void Hide() override;
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  bool IsCommandEnabled(TQsaEvent* event) override;
  QsaStatus OnSize() override;
  QsaStatus OnDraw(TQsaEvent* event) override;
  void OnMouseActivity(int kind) override;
  void Close() override;
  // The user's close stops the opening page's work, as the indicator's
  // stop button does; the page closes the field.  So does Escape.
  void OnUserClose() override;
  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Whether the mouse lies over the field.
  int IsMouseOverField() const { return field_.IsMouseOver(); }
  QsaRGB CurrentColour() const { return colourShown_ ? currentColour_ : defaultColour_; }
  // Where 10301 paints: the located area (client coordinates), else the field.
  QsaRect PatchRect() const;

 private:
  void PaintColour(QsaRGB colour, int32_t milliseconds);
  void WaitUntilOnScreen(QsaRGB colour, const QsaRect& rect);
  // TVxPatchScreen
  QsaRect FieldRect() const override;
  QsaRGB ShownColour() const override { return CurrentColour(); }
  void SetFieldBackground(QsaRGB colour) override { field_.SetBackColor(colour); }
  void ShowPatch(QsaRGB colour, int32_t milliseconds, const QsaRect& rect) override;
  QsaStatus MeasureLab(double lab[3]) override;
  void HidePointer() override;
  void ShowPointer() override;
  void PrepareInstrument() override;
  bool ContinueAfterSlowReading() override;
  QsaPoint ClientToScreen(QsaPoint point) const override;
  QsaPoint ScreenToClient(QsaPoint point) const override;
  bool StopAsked() override;
  bool CloseWaiting() const;

  TVxColorField field_;
  QsaRGB defaultColour_{128, 128, 128};
  QsaRGB currentColour_{};
  int32_t colourShown_ = 0;
  QsaRect windowRect_{};
  TDialog* ownerPage_ = nullptr;
  bool screenReadBack_ = true;
  bool locating_ = false;   // ShowAndLocate under way
  // The patch last shown (ShowPatch), and QsaWindowsInFrontSoFar then.
  QsaRect shownRect_{};
  int32_t shownWait_ = 0;
  uint32_t shownMark_ = 0;
  bool stopAsked_ = false;  // its user's close came meanwhile
};

// Waits the milliseconds a painted patch needs to settle, looking at the
// message queue meanwhile so that the patch reaches the screen (tests may
// set another wait; null puts this one back).  No wait for 0.
using VxPatchWait = void (*)(uint32_t milliseconds);
void VxSetPatchWait(VxPatchWait wait);
void VxWaitForPatch(uint32_t milliseconds);
// Shows the mouse cursor again after any number of hides (at most ten
// show calls) and leaves it shown once.
void VxRestoreCursor();
// Hides the mouse cursor; hiding it again leaves it as it is.
void VxHideCursorOnce();
// Shows a window that covers the wizard's screen (the colour field, the
// projector's positioning picture) in front of the wizard's own windows,
// active and drawn; the indicator shown after it lies in front of it.  It
// is the screen's cover while it shows: boxes and dialogs opened meanwhile
// belong to it and lie in front of it (QsaBoxOwner).
void VxShowOverScreen(TDialog* window);
// Hides those of a page's windows over the screen that show (null ones and
// those gone passed over), the active one, which has the keyboard, last,
// and hands the keyboard back to the page.
// With a window manager, the keyboard of a window that goes is handed on by
// that manager, which passes over the windows it already knows are gone and
// tells the program only later, in a message to the window it chose.
// Hidden in this order, the others are gone when the one with the keyboard
// goes, and the manager chooses the wizard's own window, which stays: the
// windows may be closed at once.  Hidden the other way round, it may choose
// one of them, and once that is closed the message, and with it the
// keyboard, reaches no window.  Then the page's frame is made active again
// and the page gets the keyboard itself (a window that goes away does not
// always hand the activation back to its owner).
// A box or dialog they own that shows (the About box opened over them,
// say) stays in front, handed to the frame, which it holds as it held
// them; it keeps the keyboard and gives it to the frame when it ends.
void VxHideOverScreen(TDialog* page, std::initializer_list<TDialog*> windows);
// Hidden as VxHideOverScreen hides them, then closed: the way every page's
// windows over the screen go, at the end of the work and at every stop.
void VxCloseOverScreen(TDialog* page, std::initializer_list<TDialog*> windows);
// Escape typed in a window over the screen (the dialog manager's cancel)
// is its user's close, which stops the work shown there as the
// indicator's Stop does (its close box and Alt+F4 come as the system's
// close, OnUserClose).  A plain WM_CLOSE is no user's: another program
// sends it ("End task", taskkill, to every window of the program), and the
// frame, which gets its own, asks as a quit does; the work goes on
// meanwhile.  True when the message was one of those.
bool VxUserClosesOverScreen(TDialog* window, UINT message, WPARAM wParam);
// The windows a window over the screen owns that show (the indicator, a
// box) laid in front of it again, in their order, once it has been raised
// or made active: without a window manager, the window that gets the
// keyboard (the field, as a box over it closes) is raised on the screen
// over the windows it owns, which then stayed hidden under it.  Called
// with each message of the window; true for its own message, which asks
// for the laying once the activation has handed the keyboard on.
bool VxKeepOwnedInFront(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A box or dialog lies in front of the window over the screen and holds it
// (a modal one disables its owner), or a menu of the program is open over
// it (File opened from it): the work shown there waits meanwhile, as the
// box or the menu may cover the patch the instrument reads, and the menu
// takes its keys and clicks at once, not after each reading.
bool VxBoxOverScreen(TDialog* window);
// The dialog still exists (looked up in the object list); false for null.
bool VxWindowAlive(TDialog* window);
// One of the windows over the screen that show (null ones and those gone
// passed over) is seen nowhere any more: another program destroyed its
// window on the screen (QsaWindowShowsNowhere).  The work shown there ends
// as its stop ends it.
bool VxOverScreenGone(std::initializer_list<TDialog*> windows);

// A colour field over the wizard's screen, linked to the page that opens it;
// its owner is the page's owner, the main wizard window.  Null (nothing
// left behind) when it cannot be made or its window cannot be created.
TVxMonitorColorFieldPage* VxOpenColorField(TVxProfilingData* data, TVxWizardPage* page);
