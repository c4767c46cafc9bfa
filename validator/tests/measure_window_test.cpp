#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <memory>

#include "validator/measure_area.h"
#include "validator/measure_window.h"
#include "validator/tests/test_profiles.h"
#include "validator/tests/validator_fixture.h"

using Norvane::Utilities::FileSystem::File;

namespace {

class MeasureWindowTest : public ValidatorFixture {
 protected:
  void TearDown() override {
    qunsetenv("VXCHECK_DISPLAY_PROFILE");
    ValidatorFixture::TearDown();
  }
};

TEST_F(MeasureWindowTest, ARunPaintsEachColourBeforeItIsMeasuredAndCloses) {
  qputenv("VXCHECK_DISPLAY_PROFILE", ProfilePath().c_str());
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile({{12, 200, 90}})));
  MeasureWindow window(nullptr, *model, "Put Vx on screen");
  window.show();
  EXPECT_EQ(window.pos(), QPoint(10, 10));
  EXPECT_EQ(window.size(), QSize(471, 532));
  EXPECT_FALSE(window.area()->isColorSet());
  // The colorimeter's sensor, centred on the screen, sees what the area paints.
  std::vector<QColor> painted;
  const auto watch = QObject::connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal, &window,
                                      [&](Messages::Type type) {
                                        if (type == Messages::ShowColor)
                                          painted.push_back(window.area()->grab().toImage().pixelColor(150, 100));
                                      });
  window.startButton()->click();
  EXPECT_EQ(window.startButton()->text(), "Stop");
  while (counts_[Messages::MeasurementFinished] == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QObject::disconnect(watch);
  EXPECT_EQ(model->GetRunOutcome().state, RunState::Finished);
  ASSERT_EQ(painted.size(), 3u);  // white, black, the reference colour
  EXPECT_EQ(painted[0], QColor(255, 255, 255));
  EXPECT_EQ(painted[1], QColor(0, 0, 0));
  EXPECT_EQ(painted[2], QColor(12, 200, 90));
  EXPECT_FALSE(window.isVisible());
  EXPECT_LT(model->GetCurrentResults().at(0).deltaE2000, 2.0f);
}

TEST_F(MeasureWindowTest, WithoutADisplayProfileNoRunStarts) {
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile({{12, 200, 90}})));
  MeasureWindow window(nullptr, *model, "Put Vx on screen");
  window.show();
  QString said;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      said = box->text();
      box->accept();
    }
  });
  window.startButton()->click();
  EXPECT_EQ(said, "No monitor profile set");
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(model->GetRunOutcome().state, RunState::None);
}

// A scanner's or a printer's profile of the display under the window, or
// a damaged one, is refused by name before anything is measured.
TEST_F(MeasureWindowTest, AnotherDevicesProfileIsRefusedByName) {
  const std::vector<std::pair<const char*, QString>> cases = {
      {"scnr", "is a scanner or camera profile"}, {"prtr", "is a printer profile"}, {"mntr", "is damaged"}};
  for (const auto& [deviceClass, what] : cases) {
    const std::string profile = ProfilePath() + "." + deviceClass + ".icc";
    QFile::remove(QString::fromStdString(profile));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(ProfilePath()), QString::fromStdString(profile)));
    StampDeviceClass(profile, deviceClass);
    if (std::string(deviceClass) == "mntr") DamageProfile(profile, ProfileDamage::TagBeyondFile);
    qputenv("VXCHECK_DISPLAY_PROFILE", profile.c_str());
    auto model = NewModel();
    model->SetReferenceFile(File(ReferenceFile({{12, 200, 90}})));
    MeasureWindow window(nullptr, *model, "Put Vx on screen");
    window.show();
    const QStringList told = BoxesTold([&] { window.startButton()->click(); });
    const QString name = QFileInfo(QString::fromStdString(profile)).fileName();
    ASSERT_EQ(told.size(), 1) << deviceClass;
    EXPECT_EQ(told[0], ": The display under this window cannot be validated against its profile: " + name + " " +
                           what + " (" + QDir::toNativeSeparators(QString::fromStdString(profile)) +
                           ").\n\nVxcheck validates a display against the display profile made for it (Vxpilot's "
                           "monitor wizard makes one); associate that profile with this display.");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(model->GetRunOutcome().state, RunState::None);
    EXPECT_EQ(counts_[Messages::ShowColor], 0);
  }
}

TEST_F(MeasureWindowTest, StopEndsTheRunAndHides) {
  qputenv("VXCHECK_DISPLAY_PROFILE", ProfilePath().c_str());
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile({{12, 200, 90}})));
  MeasureWindow window(nullptr, *model, "Put Vx on screen");
  window.show();
  window.startButton()->click();  // nobody shows the colours: the run waits for white
  window.startButton()->click();
  EXPECT_FALSE(window.startButton()->isEnabled());
  EXPECT_FALSE(window.isVisible());
  while (counts_[Messages::MeasurementFinished] == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_EQ(model->GetRunOutcome().state, RunState::Stopped);
  EXPECT_EQ(QSettings().value("MeasureWindow/Width").toInt(), 471);
}

// A run's thread never outlives its window: a window destroyed during its
// run stops the run, told as a closed window.  And an earlier run's end,
// announced only once a later run has started, closes nothing: the later
// window measures to its own end.
TEST_F(MeasureWindowTest, ARunEndsWithItsWindowAndAnEarlierEndClosesNoLaterWindow) {
  qputenv("VXCHECK_DISPLAY_PROFILE", ProfilePath().c_str());
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile({{12, 200, 90}})));
  auto first = std::make_unique<MeasureWindow>(nullptr, *model, "Put Vx on screen");
  first->show();
  first->startButton()->click();  // no event is handled: the run waits for its white
  first.reset();
  // Without handling events, so that the run's end stays unannounced.
  const QDeadlineTimer guard(30000);
  while (model->GetRunOutcome().state == RunState::Running && !guard.hasExpired()) QThread::msleep(1);
  EXPECT_EQ(model->GetRunOutcome().state, RunState::Stopped);
  EXPECT_EQ(model->GetRunOutcome().stop, StopCause::WindowClosed);
  MeasureWindow second(nullptr, *model, "Put Vx on screen");
  second.show();
  second.startButton()->click();
  while (second.isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_EQ(model->GetRunOutcome().state, RunState::Finished);
  EXPECT_EQ(counts_[Messages::MeasurementFinished], 2);
  EXPECT_EQ(Rows("MeasureSequence"), 1);
}

TEST_F(MeasureWindowTest, AreaShowsTheTargetUntilTheFirstColour) {
  MeasureArea area;
  area.resize(453, 386);
  const QImage target = area.grab().toImage();
  EXPECT_EQ(target.pixelColor(150, 100), QColor(255, 255, 255));  // the target picture's face
  area.setColor(QColor(12, 200, 90));
  const QImage patch = area.grab().toImage();
  EXPECT_EQ(patch.pixelColor(150, 100), QColor(12, 200, 90));
  EXPECT_EQ(patch.pixelColor(1, 1), target.pixelColor(1, 1));  // the overlay stays on top
  EXPECT_EQ(patch.pixelColor(440, 370), QColor(12, 200, 90));
}

}  // namespace
