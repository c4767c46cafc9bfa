#pragma once
// The small window in which a validation run happens: the user puts the
// colorimeter on its patch area and presses "Start"; every colour the run
// wants measured is painted there and acknowledged once the screen shows
// it, watched while it is read and confirmed once it is read; the window
// closes when the run ends or the user presses "Stop" or Escape.  Closing,
// minimising, hiding or moving the window stops the run, as does the
// window system's word that it is no longer exposed, or a screen that does
// not show the colour all over the patch (another window over it, the
// window rolled up), however briefly: a reading counts only when the
// screen showed its colour from before the reading began until it ended.
// Where the X server reports each drawing that reaches the screen, it is
// the judge: a busy computer delays its word, and so the run, but loses
// none of it.
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

#include "validator/message_broker.h"
#include "validator/model.h"
#include "validator/profile_fitness.h"
#include "validator/screen_pixels.h"
#include "validator/window_changes.h"

class Area;
class MeasureArea;

// Where the window system does not report the drawing on the screen,
// the window looks at the screen under its patch this often while a
// colour is read; a reading counts only if no two looks in it lay further
// apart than the largest gap (kLargestGap).  Otherwise the computer was
// too busy to watch it, and the colour is read again.
constexpr std::chrono::milliseconds kWatchInterval(10);

class MeasureWindow : public QWidget {
  Q_OBJECT
 public:
  MeasureWindow(QWidget* parent, Model& model, const QString& prompt);
  // A run that outlived its window would wait for colours no window shows.
  ~MeasureWindow() override;

  QPushButton* startButton() const { return pmStartButton; }
  MeasureArea* area() const { return measureArea; }
  // A run started here goes on until its end is announced (message 5),
  // also once it is stopped, while its thread ends.
  bool runGoesOn() const { return runGoesOn_; }
  // The colour shown is acknowledged and watched until its reading ends.
  bool colourWatched() const { return watching_; }

 signals:
  void runGoesOnChanged();

 public slots:
  void on_pmStartButton_clicked();
  void receiveMessage(Messages::Type xMessage);

 protected:
  void hideEvent(QHideEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildForm();
  void RetranslateForm();
  void Close();
  void AcknowledgeWhenOnScreen();
  std::optional<StopCause> WindowFault();
  std::optional<StopCause> PatchFault();
  void StopScreenWatch();
  bool PatchMoved();
  QRect PatchPlace() const;
  void LookAgainLater();
  void Watch();
  void WatchLook();
  std::optional<StopCause> WatchLoss() const;
  bool LookNow();
  bool SeesColour();
  void ConfirmReading();
  void Confirm();
  void SetRunGoesOn(bool goesOn);
  void Lose(StopCause seen);
  void JudgeLoss();
  StopCause CauseOf(StopCause seen) const;
  void StopRun(StopCause cause);
  void RefuseProfile(ProfileFitness fitness, const QString& profile);

  Model& model_;
  bool measuring_ = false;
  bool acknowledgePending_ = false;  // a colour waits for the window system to show the window
  int screenLooks_ = 0;              // the screen looked at for the colour now waiting
  bool runGoesOn_ = false;
  QRect patchPlace_;  // where the patch lies on the screen, from the run's first colour on
  // A colour is on the screen, acknowledged, and not yet confirmed after its
  // reading: the screen is looked at all the while.
  bool watching_ = false;
  QTimer* watch_ = nullptr;
  LookGaps gaps_;
  LookGaps::Clock::time_point lastLookStart_;
  LookGaps::Clock::time_point readingEnd_;
  // Where the window system allows, the screen is watched from a thread
  // of its own while a colour is read, held up by nothing the window does:
  // by the X server's reports of the drawing there, else by looks.
  ScreenWatch screenWatch_;
  WatchedBy watchedBy_ = WatchedBy::Caller;
  bool confirming_ = false;  // the reading is over: the server's word up to then is awaited
  // The colour was lost from the instrument: the run stops once the window
  // system has told what happened, with the cause told so far.
  std::optional<StopCause> lost_;
  QTimer* judge_ = nullptr;
  // Meanwhile the window system's word of the window's own frame is heard
  // as well, and, where the screen is watched by looks, of other windows
  // coming over the patch: on a desktop that composes, the window is not
  // told (no expose), and a look between two may miss a short cover.
  WindowChanges changes_;
  Area* frame = nullptr;
  QLabel* labelInstrument = nullptr;
  QLabel* pmLabel = nullptr;
  QPushButton* pmStartButton = nullptr;
  MeasureArea* measureArea = nullptr;
};
