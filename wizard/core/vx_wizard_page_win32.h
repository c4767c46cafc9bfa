#pragma once
// The base of every wizard page: a wizard dialog that talks to its owner,
// the main wizard window, only through numbered commands, lays its items
// out in the design coordinates of a 655 x 517 frame, and does long work
// in slices on its 10 ms timer.
#include <cstdint>
#include <string>

#include "wizard/core/vx_dialog_win32.h"
#include "wizard/core/vx_wizard_step.h"

constexpr int16_t kVxDefaultPageTemplate = 1000;
constexpr int32_t kVxDesignWidth = 655;
constexpr int32_t kVxDesignHeight = 517;
constexpr QsaRGB kVxPageColor{221, 221, 221};
// A page's answer to quitting (CanQuit): refused, agreed, or agreed once
// its own long work has stopped (it stops it, and asks for the quit again).
enum : int { kVxQuitRefused = 0, kVxQuitNow = 1, kVxQuitOnceStopped = 2 };

class TVxWizardPage : public TVxDialog, public TVxPageStep {
 public:
  explicit TVxWizardPage(TQsaObject* owner, int16_t dialogId = kVxDefaultPageTemplate);
  ~TVxWizardPage() override = default;

  // While busy: one slice of DoPendingWork; 20002 ends the tick quietly,
  // another status is returned for the framework to show.
  QsaStatus OnTimer(TQsaEvent* event) override;
  // Hover handling only while active and inside the page's rectangle.
  QsaStatus OnMouseMove(TQsaEvent* event) override;
  // A button pressed on a page closes the splash screen, as on the main window.
  INT_PTR DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The page's initialisation, then its spare placeholders hidden.
  QsaStatus OnInitDialog() override;
  // Ends busy work (telling the owner), then closes.
  void Close() override;
  QsaStatus OnCommand(TQsaEvent* event, int32_t item) override;
  void OnMouseActivity(int kind) override { UpdateNavigation(); }

  // Before the page replaces the current one; backwards: reached by Back.
  virtual QsaStatus OnEnterPage(int backwards, TQsaObject* mainWindow) { return kQsaOk; }
  // Title, the framework's initialisation, the page rectangle, the first
  // item id, the owner told, the 10 ms timer.
  virtual QsaStatus InitPage();
  // The page's consent to quitting beyond the work at stake, which the
  // main window asks about (kVxQuit...).
  virtual int CanQuit() { return kVxQuitNow; }
  // The same consent when the session ends, only asked: the page's work
  // goes on meanwhile, as the session may yet go on; if it ends, the end
  // cuts the work off.
  virtual bool AgreesToEndSession() { return true; }
  // The work the page holds of its own that leaving it would drop
  // (kVxUnsaved... bits of the profiling data); the base: none.
  virtual int32_t UnsavedWork() const { return 0; }
  virtual void OnNext();
  virtual void OnBack();
  virtual int CanGoNext() { return 1; }
  virtual int CanGoBack() { return 1; }
  // One slice of long work: 0 to go on, 20002 when cancelled, else an error.
  virtual QsaStatus DoPendingWork() { return kQsaOk; }
  // The help of what the page offers, where that differs from the step's
  // usual help: a folder inside the step's help folder; empty for the
  // step's own help.
  virtual std::string HelpState() const { return ""; }

  // The item's rectangle from design coordinates.
  void PlaceItem(int16_t item, int32_t x, int32_t y, int32_t width, int32_t height);
  // Hands out the next item id and places it.
  void AddItem(int16_t* item, int32_t x, int32_t y, int32_t width, int32_t height);
  void TakeItemId(int16_t* item);
  void RequestNext() { Send(5000); }
  void RequestBack() { Send(5001); }
  void RequestQuit() { Send(5002); }
  // The page stays after all (its owner refused the way out it asked
  // for): its timer, stopped by OnNext and OnBack, runs again.
  void Stay();
  void UpdateNavigation() { Send(5010); }
  // 1 (and nothing else) when already busy.
  int BeginBusy();
  void EndBusy();
  void SetCursorResource(int16_t id);

  int32_t IsBusy() const { return busy_; }
  const QsaRect& GetPageRect() const { return pageRect_; }
  TQsaObject* GetOwnerWindow() const { return owner_; }

 protected:
  void SetDesignSize(int32_t width, int32_t height) {
    designWidth_ = width;
    designHeight_ = height;
  }

 private:
  void Send(int32_t command);
  void HideSparePlaceholders();

  TQsaObject* owner_;
  int16_t nextItemId_ = 1;
  int32_t busy_ = 0;
  int32_t designWidth_ = kVxDesignWidth;
  int32_t designHeight_ = kVxDesignHeight;
  QsaRect pageRect_{};
};

// Asks before work of the run (readings, a profile, edits) is dropped, No
// the default button: true on Yes.
bool VxAgreedToDrop(const char* question, void* owner);
