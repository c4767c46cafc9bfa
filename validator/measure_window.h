#pragma once
// The small window in which a validation run happens: the user puts the
// colorimeter on its patch area and presses "Start"; every colour the run
// wants measured is painted there and acknowledged once it is on the
// screen; the window closes when the run ends or the user presses "Stop"
// or Escape.  Closing, minimising or hiding the window stops the run, as
// does the window system's word that it is no longer exposed: a colour the
// instrument might not see is never measured.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "validator/message_broker.h"
#include "validator/model.h"
#include "validator/profile_fitness.h"

class Area;
class MeasureArea;

class MeasureWindow : public QWidget {
  Q_OBJECT
 public:
  MeasureWindow(QWidget* parent, Model& model, const QString& prompt);

  QPushButton* startButton() const { return pmStartButton; }
  MeasureArea* area() const { return measureArea; }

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
  void StopRun(StopCause cause);
  void RefuseProfile(ProfileFitness fitness, const QString& profile);

  Model& model_;
  bool measuring_ = false;
  bool acknowledgePending_ = false;  // a colour waits for the window system to show the window
  Area* frame = nullptr;
  QLabel* labelInstrument = nullptr;
  QLabel* pmLabel = nullptr;
  QPushButton* pmStartButton = nullptr;
  MeasureArea* measureArea = nullptr;
};
