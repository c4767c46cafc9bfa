/*
 * Sets up a test's folders, profile and simulated instrument, then drives a Model through a run
 * from inside an event loop. SetUp subscribes a lambda to the broker; it counts messages and,
 * while active_ points to a model, answers them as the measure window would. RunMeasurement sets
 * active_, starts the model and keeps the loop turning until the finish message is counted. Sql
 * and Rows then look at the database file through the sqlite3 program rather than through the
 * model.
 */
#include "validator/tests/validator_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <fstream>

#include "metrics/utilities/file_system.h"
#include "validator/instrument.h"
#include "validator/tests/test_profiles.h"

QStringList BoxesTold(const std::function<void()>& action, const QString& answer) {
  QStringList told;
  // A modal box blocks the action in an event loop of its own, and this timer still fires there,
  // so the box can be answered from outside. Several boxes in a row are answered one after
  // another.
  QTimer answers;
  QObject::connect(&answers, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    told << box->windowTitle() + ": " + box->text();
    QAbstractButton* chosen = box->button(QMessageBox::Ok);
    for (QAbstractButton* button : box->buttons())
      if (button->text() == answer) chosen = button;
    (chosen ? chosen : box->defaultButton())->click();
  });
  answers.start(10);
  action();
  return told;
}

void ValidatorFixture::SetUp() {
  savedData_ = qgetenv("XDG_DATA_HOME");
  savedTemp_ = qgetenv("TMPDIR");
  qputenv("XDG_DATA_HOME", dir_.filePath("data").toLocal8Bit());
  QDir().mkpath(dir_.filePath("data"));
  QDir().mkpath(dir_.filePath("tmp"));
  qputenv("TMPDIR", dir_.filePath("tmp").toLocal8Bit());
  // The user's runtime folder, where the hand-over file lies here, is the
  // same private folder.
  savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
  // The XDG rules want a runtime folder that its owner alone can enter, hence the permissions
  // before the variable points to it.
  QFile::setPermissions(dir_.filePath("tmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", dir_.filePath("tmp").toLocal8Bit());
  profile_ = dir_.filePath("display.icc").toStdString();
  WriteDisplayProfile(profile_, 2.1);
  OrvixSimulationAttach(kOrvixAttachDisplay);
  OrvixSimulationSetReadingTime(0);  // a test that covers a reading lets it last
  DetectInstrument();
  CalibrateInstrument();  // as the main window does before a run
  // The lambda captures this without a context object, so TearDown has to disconnect it; the
  // broker's single instance outlives the fixture.
  connection_ = QObject::connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal,
                                 [this](Messages::Type type) {
                                   messages_.push_back(type);
                                   ++counts_[type];
                                   if (!active_) return;
                                   if (type == Messages::ColorMeasured) {
                                     if (retake_ && retake_(active_->GetColorToShow()))
                                       active_->RetakeReading();
                                     else
                                       active_->AcknowledgeColor();
                                   }
                                   if (type != Messages::ShowColor) return;
                                   // With a limit of 2, colours 0 and 1 are acknowledged and the
                                   // third ShowColor ends here unanswered, with shown_ still 2.
                                   if (acknowledgeLimit_ >= 0 && shown_ >= acknowledgeLimit_) return;
                                   const RGBTriple c = active_->GetColorToShow();
                                   // The simulated screen must have the colour before the
                                   // acknowledgement lets the run read it.
                                   OrvixSimulationShowColor(c.r, c.g, c.b);
                                   if (beforeAcknowledge_) beforeAcknowledge_(shown_);
                                   ++shown_;
                                   active_->AcknowledgeColor();
                                 });
}

void ValidatorFixture::TearDown() {
  // Deliver can still reach the lambda, and the hooks may refer to locals of a test body that has
  // already ended, so they go first.
  beforeAcknowledge_ = nullptr;
  retake_ = nullptr;
  Deliver();
  QObject::disconnect(connection_);
  qputenv("XDG_DATA_HOME", savedData_);
  qputenv("TMPDIR", savedTemp_);
  qputenv("XDG_RUNTIME_DIR", savedRuntime_);
}

std::string ValidatorFixture::DatabasePath() const {
  return dir_.filePath("data/Norvane/VxcheckDatabase.vcsqlite").toStdString();
}

std::string ValidatorFixture::ReferenceFile(const std::vector<RGBTriple>& colours, const std::string& name) {
  const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
  std::ofstream out(path, std::ios::binary);
  out << "CGATS.17\r\nBEGIN_DATA_FORMAT\r\nSample_Name RGB_R RGB_G RGB_B\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\n";
  int n = 0;
  // The first colour, if it is pure red, becomes "P1 255 0 0"; int() prints the channels as
  // numbers whatever their type.
  for (const RGBTriple& c : colours) out << "P" << ++n << " " << int(c.r) << " " << int(c.g) << " " << int(c.b) << "\r\n";
  out << "END_DATA\r\n";
  return path;
}

// The sqlite3 shell reads the statement from a file (no quoting on the way).
std::string ValidatorFixture::Sql(const std::string& statement) {
  const std::string script = dir_.filePath("statement.sql").toStdString();
  // The temporary stream is closed at the end of this statement, so the script is complete before
  // the shell opens it.
  std::ofstream(script, std::ios::binary) << statement << ";\n";
  const std::string command = "sqlite3 '" + DatabasePath() + "' < '" + script + "'";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

int ValidatorFixture::Rows(const std::string& table, const std::string& where) {
  // A failed query prints no count, and std::stoi then throws, which fails the test instead of
  // passing for zero rows.
  return std::stoi(Sql("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where)));
}

std::unique_ptr<Model> ValidatorFixture::NewModel() {
  ModelTiming timing;
  timing.settle = std::chrono::milliseconds(0);
  timing.pollPeriod = std::chrono::milliseconds(20);
  return std::make_unique<Model>(timing);
}

void ValidatorFixture::RunMeasurement(Model& model, int acknowledgeLimit) {
  active_ = &model;
  acknowledgeLimit_ = acknowledgeLimit;
  shown_ = 0;
  // counts_ adds up over the whole test, so a second run has to wait for a count above this one.
  const int finishedBefore = counts_[Messages::MeasurementFinished];
  model.SetMonitorProfile(Norvane::Utilities::FileSystem::File(profile_));
  model.StartMeasurement();
  QEventLoop loop;
  QTimer guard;
  // After 30 seconds the loop ends without a finish message; the test sees that in counts_.
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (counts_[Messages::MeasurementFinished] > finishedBefore) loop.quit();
    if (acknowledgeLimit_ >= 0 && shown_ >= acknowledgeLimit_) model.StopMeasurement();
  });
  guard.start(30000);
  poll.start(5);
  loop.exec();
  // Messages still posted are handled while active_ is set; afterwards the caller may destroy the
  // model.
  Deliver();
  active_ = nullptr;
}
