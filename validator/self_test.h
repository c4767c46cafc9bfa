#pragma once
// A run of the program without a person: it presses "Start Measurement",
// answers the questions with their default buttons, starts the run in the
// measure window, waits for its end, reports what the main window shows on
// the standard output, saves pictures of the windows and quits.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class MainWindow;
class Model;

class SelfTest : public QObject {
  Q_OBJECT
 public:
  // Pictures go to the folder ("mainwindow.png", "measurewindow.png",
  // "trendgraph.png"); an empty folder saves none.
  SelfTest(MainWindow& window, Model& model, const QString& pictureFolder);

 private:
  void StartWhenReady();
  void Start();
  void AnswerQuestions();
  void OnMessage(int message);
  void Finish();
  void Save(QWidget* widget, const QString& name) const;

  MainWindow& window_;
  Model& model_;
  QString folder_;
  static constexpr qint64 kReadyLimitMs = 60000;
  QTimer answers_;
  QTimer ready_;
  QElapsedTimer readySince_;
  int colours_ = 0;
};
