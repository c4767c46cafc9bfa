/*
 * Drives the application through one validation run without a user and reports on standard output
 * and by exit code. One timer waits for the start button and then clicks through to the
 * measurement, a second answers message boxes all along, and broker messages trigger a picture
 * during the run and Finish after it. The exit code is 0 for a finished run, 2 if the start button
 * stayed off, 3 without a measure window and 4 for a run that did not finish or was not stored.
 */
#include "validator/self_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>

#include "validator/image_push_button.h"
#include "validator/main_window.h"
#include "validator/measure_window.h"
#include "validator/message_broker.h"
#include "validator/model.h"
#include "validator/trend_graph.h"

namespace {

void Say(const QString& text) {
  std::printf("%s\n", text.toLocal8Bit().constData());
  // Flushed per line, as output to a pipe would otherwise sit in the buffer.
  std::fflush(stdout);
}

}  // namespace

SelfTest::SelfTest(MainWindow& window, Model& model, const QString& pictureFolder)
    : QObject(&window), window_(window), model_(model), folder_(pictureFolder) {
  connect(&answers_, &QTimer::timeout, this, &SelfTest::AnswerQuestions);
  // Runs for the object's whole life: a modal box has its own event loop, where this timer still
  // fires while the click that opened the box has yet to return.
  answers_.start(50);
  connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal, this,
          [this](Messages::Type message) { OnMessage(message); });
  // The instrument poll announces the colorimeter some time after the start,
  // later on a busy machine: the run starts once the start button is on.
  connect(&ready_, &QTimer::timeout, this, &SelfTest::StartWhenReady);
  readySince_.start();
  ready_.start(100);
}

void SelfTest::StartWhenReady() {
  // Past the limit control falls through to Start, which finds the button still off and reports
  // it.
  if (!window_.startButton()->isEnabled() && readySince_.elapsed() < kReadyLimitMs) return;
  ready_.stop();
  Start();
}

void SelfTest::Start() {
  if (!window_.startButton()->isEnabled()) {
    Say("Vxcheck self-test: the start button stayed off for " + QString::number(kReadyLimitMs / 1000) +
        " s (profile \"" + window_.monitorProfileLabel()->text() +
        "\", reference \"" + window_.referenceFileLabel()->text() + "\", instrument \"" +
        window_.measureDeviceLabel()->text() + "\")");
    QCoreApplication::exit(2);
    return;
  }
  window_.startButton()->click();  // the questions are answered while they are open
  if (!window_.measureWindow()) {
    Say("Vxcheck self-test: no measure window");
    QCoreApplication::exit(3);
    return;
  }
  window_.measureWindow()->startButton()->click();
}

void SelfTest::AnswerQuestions() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) return;
  Say("Vxcheck self-test: answered \"" + box->text() + "\"");
  // The default button wins, otherwise the first one; a box without buttons stays open.
  QAbstractButton* answer = box->defaultButton();
  if (!answer && !box->buttons().isEmpty()) answer = box->buttons().first();
  if (answer) answer->click();
}

void SelfTest::OnMessage(int message) {
  // The count rises only on ShowColor, and the test for equality takes the picture at the fourth
  // colour alone.
  if (message == Messages::ShowColor && ++colours_ == 4) Save(window_.measureWindow(), "measurewindow.png");
  if (message == Messages::MeasurementFinished) QTimer::singleShot(0, this, &SelfTest::Finish);
}

// Once the main window has told how the run ended (its box answered).
void SelfTest::Finish() {
  if (QApplication::activeModalWidget()) {
    // Trying again later instead of blocking lets the answering timer close the box.
    QTimer::singleShot(50, this, &SelfTest::Finish);
    return;
  }
  const RunOutcome outcome = model_.GetRunOutcome();
  if (outcome.state != RunState::Finished) {
    Say((outcome.state == RunState::NotStored ? "Vxcheck self-test: the run was not kept in the history: "
                                              : "Vxcheck self-test: the run did not finish: ") +
        QString::fromStdString(outcome.text));
    QCoreApplication::exit(4);
    return;
  }
  Save(&window_, "mainwindow.png");
  Save(window_.trendGraph(), "trendgraph.png");
  Say(QString("Vxcheck self-test: profile \"%1\", instrument \"%2\", %3 result rows, average dE2000 %4, %5 runs in "
              "the trend graph")
          .arg(window_.monitorProfileLabel()->text(), window_.measureDeviceLabel()->text())
          .arg(window_.resultTable()->rowCount())
          .arg(window_.averageLabel()->text())
          .arg(window_.trendGraph()->points().size()));
  QCoreApplication::exit(0);
}

// An empty folder turns pictures off, and a null widget is skipped.
void SelfTest::Save(QWidget* widget, const QString& name) const {
  if (folder_.isEmpty() || !widget) return;
  widget->grab().save(QDir(folder_).filePath(name));
}
