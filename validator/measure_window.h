#pragma once
// The small window in which a validation run happens: the user puts the
// colorimeter on its patch area and presses "Start"; every colour the run
// wants measured is painted there and acknowledged; the window closes when
// the run ends or the user presses "Stop".
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "validator/message_broker.h"
#include "validator/profile_fitness.h"

class Area;
class MeasureArea;
class Model;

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

 private:
  void BuildForm();
  void RetranslateForm();
  void Close();
  void RefuseProfile(ProfileFitness fitness, const QString& profile);

  Model& model_;
  bool measuring_ = false;
  Area* frame = nullptr;
  QLabel* labelInstrument = nullptr;
  QLabel* pmLabel = nullptr;
  QPushButton* pmStartButton = nullptr;
  MeasureArea* measureArea = nullptr;
};
