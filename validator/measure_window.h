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

class Area;
class MeasureArea;

// While a colour is read, the window looks at the screen under its patch
// again this long after a look that took the given time: 20 ms, about a
// refresh of a desktop that composes, or where a look takes longer (a
// scaled screen has more pixels) eight times the look, so that the looks
// take at most a ninth of the time.
std::chrono::milliseconds WatchPause(std::chrono::milliseconds look);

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
  std::optional<StopCause> PatchFault();
  bool PatchMoved();
  QRect PatchPlace() const;
  void LookAgainLater();
  void Watch();
  void WatchLook();
  bool LookNow();
  void ConfirmReading();
  void Confirm();
  void SetRunGoesOn(bool goesOn);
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
  Area* frame = nullptr;
  QLabel* labelInstrument = nullptr;
  QLabel* pmLabel = nullptr;
  QPushButton* pmStartButton = nullptr;
  MeasureArea* measureArea = nullptr;
};
