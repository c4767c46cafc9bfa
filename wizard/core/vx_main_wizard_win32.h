#pragma once
// The one window of the wizard program in which everything happens: the
// frame's view.  It shows one page at a time (the start page or a page of
// the running wizard) with the background, Back and Next, the running
// wizard's picture and name, up to 15 step rows and the help pane.  Pages
// and wizards ask for navigation with numbered commands; the window
// carries out the last request on its next 10 ms timer tick, so that no
// page is destroyed inside its own handler.  Next is its default button
// (Return presses it); the keyboard goes round the page's controls, then
// Back, Next and the help pane's arrows.  It also watches the current
// instrument and hands over to Vxcheck.  User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wizard/core/vx_help_pane_win32.h"
#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard.h"
#include "wizard/core/vx_wizard_page_win32.h"
#include "wizard/core/vx_wizard_selection.h"

constexpr int16_t kVxMainWizardTemplate = 900;
constexpr int kVxStepRows = 15;

// Commands of the main wizard window beyond those of the wizards.
enum : int32_t {
  kVxCmdPageNext = 5008,         // the current page's OnNext
  kVxCmdPageBack = 5009,         // the current page's OnBack
  kVxCmdDeviceChanged = 5011,
  kVxCmdGoToStep = 5014,         // parameter: step number
  kVxCmdReturnToStart = 5015,
  kVxCmdSuspendPolling = 5016,
  kVxCmdResumePolling = 5017,
  kVxCmdSuspendKeyPolling = 5018,
  kVxCmdResumeKeyPolling = 5019,
  kVxCmdSetSerial = 5020,        // parameter: serial number
  kVxCmdConnectionChanged = 10305,  // parameter: connected
  kVxCmdInstrumentKey = 10306,
  kVxCmdStartVxcheck = 10311,
};

// Where the start page plugs in: a new start page for the selection and
// the owner window.  Without a factory the start page is a bare page.
using TVxStartPageFactory = TVxWizardPage* (*)(TVxWizardSelection* selection, TQsaObject* owner);
void VxSetStartPageFactory(TVxStartPageFactory factory);
// The wizard of one kind (1 to 6): each wizard registers its factory.
using TVxWizardFactory = TVxWizard* (*)(TQsaObject* owner, const TVxWizardSelection& selection);
void VxRegisterWizardKind(int32_t wizardType, TVxWizardFactory factory);

// The 15 step rows: a state icon and a title each.
class TVxStepList {
 public:
  enum : int32_t { kDone = 0, kAhead = 1, kCurrent = 2, kEmpty = 3 };

  void Create(TDialog* dialog);
  // Shows the row with the title, hides it for an empty one.
  void SetRowTitle(int32_t row, const char* title);
  // Rows before done, the row current, rows after ahead.
  void SetCurrentRow(int32_t row);
  // Empties the rows from the last one down to the row.
  void ClearRowsFrom(int32_t row);
  void DrawIcons();

  int32_t GetState(int32_t row) const { return state_[row]; }
  const TVxJpegControl& GetIcon(int32_t row) const { return icon_[row]; }
  const TVxStaticTextControl& GetTitle(int32_t row) const { return title_[row]; }

 private:
  void SetState(int32_t row, int32_t state);

  int32_t state_[kVxStepRows]{};
  TVxJpegControl icon_[kVxStepRows];
  TVxStaticTextControl title_[kVxStepRows];
};

class TVxMainWizard : public TVxDialog {
 public:
  TVxMainWizard();
  ~TVxMainWizard() override;

  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override;
  bool IsCommandEnabled(TQsaEvent* event) override;
  // Carries out the pending navigation, then watches the instrument.
  QsaStatus OnTimer(TQsaEvent* event) override;
  QsaStatus OnMouseMove(TQsaEvent* event) override;
  // The current page's key handling first, then the window's own (the
  // blank character on its Back and Next buttons).
  QsaStatus OnKeyDown(TQsaEvent* event) override;
  QsaStatus OnDraw(TQsaEvent* event) override;
  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  QsaStatus OnInitDialog() override;
  void Close() override;
  QsaStatus OnItemClicked(int16_t item) override;

  // The user's consent when quitting drops work that no file holds: the
  // readings of a wizard waiting on the start page, or what the running
  // wizard and its page hold (WorkAtStake); Return keeps the work.  Then
  // the current page's (1 without a page): a page at long work ends it
  // and asks for the quit again, agreed to then.
  int CanQuit();
  // The same consent when the session ends (log-off, shut-down), asked at
  // once and only asked: a page's long work goes on meanwhile and after
  // (the session may yet go on); the end, if it comes, cuts it off.  While it asks about work at stake, the system is told why
  // the program holds the session up (shown beside it where the system
  // lists the programs that do).
  bool AgreesToEndSession();
  void UpdateHelp();
  QsaStatus ShowPage(TVxWizardPage* page, int backwards);
  void UpdateNavigationButtons();
  // Places an item in window pixels.
  void SetItemRectXYWH(int16_t item, int32_t x, int32_t y, int32_t width, int32_t height);

  TVxWizardSelection& Selection() { return selection_; }
  TVxWizardPage* GetCurrentPage() const { return currentPage_; }
  TVxWizard* GetWizard() const { return wizard_.get(); }
  // A wizard left for the start page with the readings its data holds.
  TVxWizard* GetWaitingWizard() const { return waiting_.get(); }
  int32_t GetStepNumber() const { return stepNumber_; }
  int32_t IsInstrumentConnected() const { return instrumentConnected_; }
  const TVxStepList& GetStepList() const { return steps_; }
  const TVxHelpPane& GetHelpPane() const { return *helpPane_; }
  const TVxStaticTextControl& GetWizardName() const { return wizardName_; }
  const std::string& GetHandOverPath() const { return handOverPath_; }
  const std::string& GetVxcheckPath() const { return vxcheckPath_; }

 private:
  QsaStatus GoNext();
  QsaStatus GoBack();
  QsaStatus ShowStartPage();
  // The step's page, or (past either end) a fresh start page, the wizard
  // left (LeaveWizard).
  QsaStatus ShowStepOrEnd(TVxPageStep* step, int backwards);
  void CreateWizard();
  // The wizard ends, or waits on the start page with its readings when
  // the user went back from it.
  void LeaveWizard(bool back);
  bool WaitsOnLeaving(bool back) const;
  // The work the running wizard's data and its current page hold that no
  // file holds (kVxUnsaved... bits; 0 without a wizard).
  int32_t WorkAtStake() const;
  // Whether the wizard waiting on the start page holds readings no file holds.
  bool WaitingWorkAtStake() const;
  // The questions of quitting about the work at stake (WorkAtStake and a
  // waiting wizard's readings); none once the user agreed to it for the
  // page.  Only asks: whether the user agreed.
  bool AgreesToDropWork();
  // Before the wizard is left for the start page: true when it waits there
  // or the user agrees to drop its work at stake.
  bool LeavingAgreed(bool back);
  // Asks before the work is dropped by quitting (else by leaving the
  // wizard), with what leaving also does; true when there is none or the
  // user agrees.
  bool AgreedToDrop(int32_t work, bool quitting);
  // Before a wizard starts: the waiting one goes on, or is dropped once the
  // user agrees; false when the user keeps it.
  bool TakeUpWaitingWizard();
  void ShowWizardName(const char* name);
  void PollInstrument();
  void SelectScreenOfWindow();
  void StartVxcheck();
  void ReleasePage();

  TVxJpegTextButton backButton_;
  TVxJpegTextButton nextButton_;
  TVxJpegControl wizardPicture_;
  TVxControl pageArea_;
  TVxWizardPage* currentPage_ = nullptr;
  std::unique_ptr<TVxWizard> wizard_;
  int32_t wizardType_ = kVxNoWizard;  // the kind of the wizard
  std::unique_ptr<TVxWizard> waiting_;  // left for the start page with readings
  int32_t waitingType_ = kVxNoWizard;
  int32_t stepNumber_ = kVxStartPageStep;
  TVxWizardSelection selection_;
  int16_t pendingCommand_ = 0;
  int32_t quitAgreed_ = 0;  // the quit a page asked for again once its work ended
  // Set while a navigation request shows its page: a press of Back or
  // Next handled meanwhile (the new page may look at its messages while
  // it sets itself up) would go on past that page.
  int32_t navigating_ = 0;
  TVxStepList steps_;
  std::unique_ptr<TVxHelpPane> helpPane_;
  TVxBackgroundImage background_;
  int32_t backgroundLoaded_ = 0;
  TVxStaticTextControl wizardName_;
  int32_t instrumentConnected_ = 0;
  int32_t instrumentSerial_ = 0;
  int32_t pollSuspended_ = 0;
  int32_t keyPollSuspended_ = 0;
  int32_t returnToStart_ = 0;
  uint32_t lastPoll_ = 0;
  int32_t polledOnce_ = 0;
  std::string vxcheckPath_;
  std::string handOverPath_;
};

// The hand-over text for Vxcheck: "niffumeulb", a TAB and the language
// ("zh_CN" as "Chinese"; at most 63 characters).
std::string VxHandOverText(const char* language);
