#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMessageBox>
#include <QTimer>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "outside/orvix/orvix_simulation.h"
#include "validator/form_helpers.h"
#include "validator/image_push_button.h"
#include "validator/main_window.h"
#include "validator/measure_window.h"
#include "validator/trend_graph.h"
#include "validator/tests/covered_reading.h"
#include "validator/tests/history_faults.h"
#include "validator/tests/managed_screen.h"
#include "validator/tests/other_client.h"
#include "validator/tests/test_profiles.h"
#include "validator/tests/validator_fixture.h"

using Norvane::Utilities::FileSystem::File;

namespace {

class MainWindowTest : public ValidatorFixture {
 protected:
  void SetUp() override {
    ValidatorFixture::SetUp();
    suiteProfile_ = ProfilePath() + ".suite.icc";
    QFile::copy(QString::fromStdString(ProfilePath()), QString::fromStdString(suiteProfile_));
    StampSuiteCreator(suiteProfile_);
    ShowProfile(suiteProfile_);
  }
  void TearDown() override {
    qunsetenv("VXCHECK_DISPLAY_PROFILE");
    ValidatorFixture::TearDown();
  }
  static void ShowProfile(const std::string& path) { qputenv("VXCHECK_DISPLAY_PROFILE", path.c_str()); }
  // Waits until the controller's device poll has seen the attached instruments.
  static void AwaitDevice(Model& model, bool present) {
    for (int i = 0; i < 500 && model.GetDeviceName().empty() == present; ++i) QThread::msleep(10);
    EXPECT_NE(model.GetDeviceName().empty(), present);
    QCoreApplication::processEvents();
  }
  std::string suiteProfile_;
};

TEST_F(MainWindowTest, StartButtonNeedsReferenceInstrumentAndSuiteProfile) {
  // reference file, instrument, suite profile on the display
  const std::vector<std::tuple<bool, bool, bool>> cases = {
      {true, true, true}, {false, true, true}, {true, false, true}, {true, true, false}, {false, false, false}};
  const std::string reference = ReferenceFile({{255, 0, 0}});
  for (const auto& [hasReference, hasInstrument, hasSuiteProfile] : cases) {
    SCOPED_TRACE(testing::Message() << hasReference << hasInstrument << hasSuiteProfile);
    OrvixSimulationAttach(hasInstrument ? kOrvixAttachDisplay : kOrvixAttachNone);
    ShowProfile(hasSuiteProfile ? suiteProfile_ : ProfilePath());
    auto model = NewModel();
    MainWindow window(*model);
    if (hasReference) model->SetReferenceFile(File(reference));
    AwaitDevice(*model, hasInstrument);
    Deliver();
    window.updateProfileState();
    EXPECT_EQ(window.startButton()->isEnabled(), hasReference && hasInstrument && hasSuiteProfile);
    EXPECT_EQ(window.monitorProfileLabel()->text().toStdString(),
              hasSuiteProfile ? "display.icc.suite.icc" : "Not a Norvane profile");
    EXPECT_EQ(window.measureDeviceLabel()->text().toStdString(),
              hasInstrument ? "Orvix Display" : "No device connected");
  }
  qunsetenv("VXCHECK_DISPLAY_PROFILE");  // a display without any profile
  OrvixSimulationAttach(kOrvixAttachDisplay);
  auto model = NewModel();
  MainWindow window(*model);
  model->SetReferenceFile(File(reference));
  AwaitDevice(*model, true);
  window.updateProfileState();
  EXPECT_EQ(window.monitorProfileLabel()->text(), "No profile set");
  EXPECT_FALSE(window.startButton()->isEnabled());
}

TEST_F(MainWindowTest, ClipboardOfAnEmptySequenceHasHeaderAndTitlesOnly) {
  auto model = NewModel();
  MainWindow window(*model);
  std::string clipboard;
  window.createClipboardHeader(clipboard);
  window.addMeasurementsToClipboard(clipboard);
  EXPECT_EQ(clipboard,
            "Profile:\t\nEvaluation Date:\t\nAverage dE2000:\t0.00\n\n\n"
            "Color\t\t\tMeasured\t\t\tExpected\t\t\tdE2000\n"
            "R\tG\tB\tL\ta\tb\tL\ta\tb\n");
}

TEST_F(MainWindowTest, ClipboardAndTableOfAMeasuredRun) {
  auto model = NewModel();
  MainWindow window(*model);
  model->SetReferenceFile(File(ReferenceFile({{255, 0, 0}, {12, 200, 90}})));
  RunMeasurement(*model);
  Deliver();
  std::string clipboard;
  window.createClipboardHeader(clipboard);
  window.addMeasurementsToClipboard(clipboard);
  const QStringList lines = QString::fromStdString(clipboard).split('\n');
  ASSERT_EQ(lines.size(), 10);  // three header lines, two empty, two titles, two samples, the end
  EXPECT_EQ(lines[0], "Profile:\tdisplay.icc");
  EXPECT_EQ(lines[2], "Average dE2000:\t" + QString::number(*model->GetCurrentAverageDeltaE2000(), 'f', 2));
  const QStringList fields = lines[8].split('\t');
  ASSERT_EQ(fields.size(), 10);
  EXPECT_EQ(fields.mid(0, 3), QStringList({"12", "200", "90"}));
  for (int i = 3; i < 10; ++i) EXPECT_TRUE(fields[i].contains(QRegularExpression("^-?\\d+\\.\\d{3}$"))) << i;
  EXPECT_EQ(lines[9], "");
  QTableWidget* table = window.resultTable();
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, 0)->background().color(), QColor(255, 0, 0));
  EXPECT_FALSE(table->item(0, 0)->flags() & (Qt::ItemIsSelectable | Qt::ItemIsEditable));
  EXPECT_TRUE(table->item(0, 1)->text().contains(QRegularExpression("^L= {0,2}-?\\d+\\.\\d\\d\\na=")));
  EXPECT_EQ(window.averageLabel()->text(), QString::number(*model->GetCurrentAverageDeltaE2000(), 'f', 2));
}

// A message queued while the table is refilled waits until the refill is
// over: the handler lets no event in, so it cannot be entered again.
TEST_F(MainWindowTest, TableRefillDoesNotLetOtherMessagesIn) {
  auto model = NewModel();
  MainWindow window(*model);
  model->SetReferenceFile(File(ReferenceFile({{255, 0, 0}, {0, 0, 255}, {9, 9, 9}})));
  RunMeasurement(*model);
  Deliver();
  int nested = 0, depth = 0;
  const auto watch = QObject::connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal, &window,
                                      [&](Messages::Type) { nested += depth; });
  MessageBroker::Post(Messages::CurrentSequenceChanged);
  MessageBroker::Post(Messages::HistoryChanged);
  const int before = counts_[Messages::HistoryChanged];
  ++depth;
  window.receiveMessage(Messages::CurrentSequenceChanged);
  --depth;
  EXPECT_EQ(counts_[Messages::HistoryChanged], before);  // still queued
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(window.resultTable()->rowCount(), 3);
  Deliver();
  EXPECT_EQ(counts_[Messages::HistoryChanged], before + 1);
  EXPECT_EQ(window.resultTable()->rowCount(), 3);
  QObject::disconnect(watch);
}

// Presses the start button and answers every question box with the button
// of the given text (or the default one); returns the questions' texts.
QStringList StartAnswering(MainWindow& window, const QString& answer) {
  QStringList asked;
  QTimer answers;
  QObject::connect(&answers, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    asked << box->text();
    QAbstractButton* chosen = box->defaultButton();
    for (QAbstractButton* button : box->buttons())
      if (button->text().remove('&') == answer) chosen = button;
    chosen->click();
  });
  answers.start(10);
  window.startButton()->click();
  return asked;
}

TEST_F(MainWindowTest, StartFlowAsksAndCalibratesAsTheInstrumentNeeds) {
  struct Case {
    int attach;
    QString answer;
    QStringList asked;
    bool opens;
  };
  const QString flat = "please place the Orvix Display on a clean planar surface";
  const std::vector<Case> cases = {
      {kOrvixAttachDisplay, "OK", {"Display type?", flat}, true},
      {kOrvixAttachDisplay, "Cancel", {"Display type?", flat}, false},
      {kOrvixAttachDisplay | kOrvixDisplayAmbient, "LCD", {"Display type?"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.join(" / ").toStdString() + " " + c.answer.toStdString());
    OrvixSimulationAttach(c.attach);
    auto model = NewModel();
    MainWindow window(*model);
    model->SetReferenceFile(File(ReferenceFile({{255, 0, 0}})));
    AwaitDevice(*model, true);
    Deliver();
    EXPECT_EQ(StartAnswering(window, c.answer), c.asked);
    ASSERT_EQ(window.measureWindow() != nullptr, c.opens);
    if (c.opens) EXPECT_TRUE(window.measureWindow()->isVisible());
  }
}

// "&Show Help" that cannot show the document says why and what to do: on a
// desktop without an opener for the installed document, and for a language
// without one.
TEST_F(MainWindowTest, HelpThatCannotBeShownSaysWhatToDo) {
  const QByteArray path = qgetenv("PATH");
  QTemporaryDir noPrograms;
  qputenv("PATH", noPrograms.path().toLocal8Bit());
  const QString before = QDir::currentPath();
  QDir::setCurrent(QCoreApplication::applicationDirPath());  // where Help/English.pdf lies
  auto model = NewModel();
  MainWindow window(*model);
  const std::vector<std::pair<QString, QString>> cases = {
      {"English", "English.pdf cannot be opened: no program for PDF documents is set up on this desktop.\n\n"
                  "Install a PDF viewer, or open the document with one yourself."},
      {"Klingon", "Klingon.pdf is missing.\n\nInstall Vxcheck again to get it back."}};
  for (const auto& [language, text] : cases) {
    window.setLanguage(language);
    const QStringList told = BoxesTold([&] { window.showHelp(); });
    ASSERT_EQ(told.size(), 1) << language.toStdString();
    EXPECT_TRUE(told[0].startsWith("Help: The help document " + QDir::toNativeSeparators(QDir::currentPath())))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].endsWith(text)) << told[0].toStdString();
  }
  QDir::setCurrent(before);
  qputenv("PATH", path);
}

// A long reference path stays whole in the label and its tool tip without
// widening the window: the label draws it shortened.
TEST_F(MainWindowTest, ALongReferencePathDoesNotWidenTheWindow) {
  auto model = NewModel();
  MainWindow window(*model);
  const std::string reference = ReferenceFile({{255, 0, 0}}, std::string(200, 'r') + ".txt");
  model->SetReferenceFile(File(reference));
  Deliver();
  const QString whole = QString::fromStdString(File(reference).GetAbsoluteName());
  EXPECT_EQ(window.referenceFileLabel()->text(), whole);
  EXPECT_EQ(window.referenceFileLabel()->toolTip(), whole);
  EXPECT_LE(window.minimumSizeHint().width(), window.minimumWidth());
}

TEST_F(MainWindowTest, SmallSavedSizeOpensAtTheMinimum) {
  auto model = NewModel();
  QSettings().setValue("MainWindow/Width", 300);
  QSettings().setValue("MainWindow/Height", 200);
  MainWindow window(*model);
  EXPECT_EQ(window.size(), QSize(1000, 680));
  EXPECT_EQ(window.windowTitle(), "Norvane Vxcheck");
}

// A copy of the suite's display profile at the path, its class changed,
// and damaged where asked.
void CopyProfile(const std::string& from, const QString& to, const char* deviceClass,
                 std::optional<ProfileDamage> damage = std::nullopt) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
  QFile::remove(to);
  ASSERT_TRUE(QFile::copy(QString::fromStdString(from), to));
  StampDeviceClass(to.toStdString(), deviceClass);
  if (damage) DamageProfile(to.toStdString(), *damage);
}

// The strip names the display's profile whatever the length of its path,
// and says what a profile of another device or a damaged one is; only a
// display profile of the suite's own that reads lets a run start.
TEST_F(MainWindowTest, TheProfileStripSaysWhatTheProfileIs) {
  const QString folder = QFileInfo(QString::fromStdString(ProfilePath())).path();
  const QString deep = folder + "/" + QString(60, 'd') + "/" + QString(60, 'e') + "/" + QString(60, 'f') + "/" +
                       QString(60, 'g');
  QString tooDeep = folder;
  for (int i = 0; i < 6; ++i) tooDeep += "/" + QString(200, QChar('p' + i));
  struct Case {
    QString path;
    const char* deviceClass;
    QString label;
    bool starts;
    std::optional<ProfileDamage> damage;
  };
  const std::vector<Case> cases = {
      {deep + "/display.icc", "mntr", "display.icc", true},
      {folder + "/scanner.icc", "scnr", "scanner.icc is a scanner or camera profile", false},
      {folder + "/printer.icc", "prtr", "printer.icc is a printer profile", false},
      {folder + "/link.icc", "link", "link.icc is no display profile", false},
      {tooDeep + "/display.icc", "mntr", "The profile's path is too long", false},
      {folder + "/cut.icc", "mntr", "cut.icc is damaged", false, ProfileDamage::CutOff},
      {folder + "/size.icc", "mntr", "size.icc is damaged", false, ProfileDamage::SizeBeyondFile},
      {folder + "/table.icc", "mntr", "table.icc is damaged", false, ProfileDamage::TagBeyondFile},
      {folder + "/short.icc", "mntr", "short.icc is damaged", false, ProfileDamage::SizeShortOfFile},
      {folder + "/nosize.icc", "mntr", "nosize.icc is damaged", false, ProfileDamage::NoSize},
      {folder + "/curve.icc", "mntr", "curve.icc is damaged", false, ProfileDamage::CurveOfNoType},
  };
  OrvixSimulationAttach(kOrvixAttachDisplay);
  auto model = NewModel();
  MainWindow window(*model);
  model->SetReferenceFile(File(ReferenceFile({{255, 0, 0}})));
  AwaitDevice(*model, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.size());
    CopyProfile(suiteProfile_, c.path, c.deviceClass, c.damage);
    ShowProfile(c.path.toStdString());
    window.updateProfileState();
    EXPECT_EQ(window.monitorProfileLabel()->text(), c.label);
    EXPECT_EQ(window.startButton()->isEnabled(), c.starts);
  }
  EXPECT_GT(deep.size(), 260);
}

// The strip looks at the display's profile at every move of the window and
// every refresh; a large profile is read once, not at each of them.
TEST_F(MainWindowTest, TheStripReadsTheProfileOnce) {
  const long long size = 16ll << 20;
  const std::string big = ProfilePath() + ".big.icc";
  ASSERT_TRUE(QFile::copy(QString::fromStdString(suiteProfile_), QString::fromStdString(big)));
  PadProfile(big, size);
  ShowProfile(big);
  auto model = NewModel();
  MainWindow window(*model);
  window.show();
  Deliver();
  EXPECT_EQ(window.monitorProfileLabel()->text(), "display.icc.big.icc");
  const long long read = BytesRead();
  for (int i = 0; i < 5; ++i) {
    window.move(window.pos() + QPoint(10, 0));
    Deliver();
    window.updateProfileState();
  }
  EXPECT_LT(BytesRead() - read, size / 4);
  EXPECT_EQ(window.monitorProfileLabel()->text(), "display.icc.big.icc");
}

// A run that did not end as it should is told with its cause when the
// measure window has closed: an instrument that failed, a reference file
// emptied since it was chosen, a run the user stopped.
TEST_F(MainWindowTest, ARunThatDidNotEndAsItShouldIsTold) {
  struct Case {
    const char* name;
    std::function<void(const std::string& reference)> before;
    int acknowledged;  // colours acknowledged before the run is stopped (-1: not stopped)
    QString told;
  };
  const std::vector<Case> cases = {
      {"instrument", [](const std::string&) { OrvixSimulationFailNext(5, "lamp off"); }, -1,
       "Measurement: The validation did not come to its end: Error while communicating with instrument: lamp off.\n\n"
       "Nothing of it was kept; start it again once that is mended."},
      {"emptied reference", [this](const std::string&) { ReferenceFile({}, "told.txt"); }, -1,
       "Measurement: The validation did not come to its end: The reference file \"%1\" holds no colours.\n\n"
       "Nothing of it was kept; start it again once that is mended."},
      {"stopped", [](const std::string&) {}, 2, "Measurement: The validation was stopped.\n\nNothing of it was kept."},
      {"too busy", [this](const std::string&) { retake_ = [](const RGBTriple&) { return true; }; }, -1,
       "Measurement: The validation was stopped: the computer was too busy to watch the Measuring window's patch "
       "area while its colours were read: a colour read while it could not be watched closely enough is read "
       "again, and one was read 5 times so.\n\nNothing of it was kept; close the programs that keep the computer "
       "busy, then validate again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = NewModel();
    MainWindow window(*model);
    const std::string reference = ReferenceFile({{255, 0, 0}, {0, 0, 255}}, "told.txt");
    model->SetReferenceFile(File(reference));
    c.before(reference);
    const QStringList told = BoxesTold([&] {
      RunMeasurement(*model, c.acknowledged);
      Deliver();
    });
    retake_ = nullptr;
    const QString expected = c.told.contains("%1") ? c.told.arg(QString::fromStdString(reference)) : c.told;
    EXPECT_EQ(told, expected.isEmpty() ? QStringList() : QStringList{expected});
  }
}

// The ways a user ends a run half-way, through the program: the Measuring
// window paints the colours on the screen, where the colorimeter reads
// them (over a tenth of its integration time), and is stopped with its
// Stop button, Escape, its title bar's close button or minimised just
// after it has shown the first reference colour.  On a screen with a
// window manager it is also minimised there, hidden by another program,
// moved, rolled up to its title bar, sent to another desktop or another
// desktop is shown, or a window
// kept on top or a frameless popup comes over its patch area, just before
// it shows that colour (or, once more, just after the last colour was
// read), once the screen shows the change: the colours are no longer where
// the instrument rests.  And things come and go while a colour is read:
// a popup for 50 ms half-way through the reading of the first (the white),
// the middle and the last patch, the window rolled up and down again
// within 350 ms, a window kept on top for 850 ms as a reading begins.  Each
// way stops the run: nothing of it is stored (the history stays row for
// row as it was, the reading of the colour then under way included), the
// table shows nothing of it, and the main window says that it was stopped
// and why, each way by its own cause.  A run left alone is stored without
// a word.  A run the program stopped as too busy to watch its patch (on a
// busy computer) is an honest answer that says nothing of the way: it is
// run again.  The offscreen platform has no window manager: there the
// table runs again on a screen with one.
TEST_F(MainWindowTest, ARunEndedHalfWayKeepsNothingAndIsTold) {
  struct Case {
    const char* name;
    std::function<void(MeasureWindow&)> end;  // none: the run is left alone (or covered)
    QString told;
    bool managed = false;  // with a window manager, before the window handles the message:
    Messages::Type message = Messages::ShowColor;
    int nth = 3;  // the first reference colour's
    std::optional<CoveredReading> covered = std::nullopt;  // with a window manager
  };
  using ManagedScreen::CoverKind;
  using std::chrono::milliseconds;
  const auto covered = [](CoverKind kind, int patch, CoverStart start, int length) {
    return CoveredReading{kind, patch, start, milliseconds(length)};
  };
  const QString stopped = "Measurement: The validation was stopped", kept = "\n\nNothing of it was kept.";
  const QString covers =
      stopped + ": another window lay over the Measuring window's patch area, so the instrument did not see its "
                "colours alone.\n\nNothing of it was kept; keep the patch area in view and free until the "
                "validation ends.";
  const auto offScreen = [&](const QString& how) {
    return stopped + ": its Measuring window was " + how +
           ", so its colours were no longer on the screen under the instrument.\n\nNothing of it was kept; keep "
           "the Measuring window in view until the validation ends.";
  };
  const QString rolledUp = offScreen("rolled up to its title bar");
  const QString otherDesktop = offScreen("sent to another desktop, or another desktop was shown");
  std::unique_ptr<QWidget> cover;  // a window over the patch area, where the instrument rests
  const QColor coverColour(150, 40, 160);
  const auto coverPatch = [&](Qt::WindowFlags flags) {
    cover = std::make_unique<QWidget>(nullptr, flags);
    SetBackground(*cover, coverColour);
    cover->setGeometry(ManagedScreen::kSensor.adjusted(-40, -40, 40, 40));
    cover->show();
    cover->raise();
    ManagedScreen::Await([&] { return ManagedScreen::ScreenColour(ManagedScreen::kSensor.center()) == coverColour; });
  };
  const std::vector<Case> cases = {
      {"left alone", nullptr, ""},
      {"Stop", [](MeasureWindow& measure) { measure.startButton()->click(); }, stopped + "." + kept},
      {"Escape",
       [](MeasureWindow& measure) {
         // The key reaches the focus widget first, as the user's key does.
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QCoreApplication::sendEvent(measure.focusWidget() ? measure.focusWidget() : measure.startButton(), &escape);
       },
       stopped + "." + kept},
      {"close button", [](MeasureWindow& measure) { measure.windowHandle()->close(); },
       stopped + ": its Measuring window was closed." + kept},
      {"minimised", [](MeasureWindow& measure) { measure.showMinimized(); }, offScreen("minimised")},
      {"minimised by the window manager",
       [](MeasureWindow& measure) {
         ManagedScreen::Minimise(*measure.windowHandle());
         ManagedScreen::Await([&] { return !measure.windowHandle()->isExposed(); });
       },
       offScreen("minimised"), true},
      {"sent to another desktop",
       [](MeasureWindow& measure) {
         ManagedScreen::SendToDesktop(*measure.windowHandle(), 1);
         ManagedScreen::Await([&] { return !measure.windowHandle()->isExposed(); });
       },
       otherDesktop, true},
      {"another desktop shown",
       [](MeasureWindow& measure) {
         ManagedScreen::ShowDesktop(1);
         ManagedScreen::Await([&] { return !measure.windowHandle()->isExposed(); });
       },
       otherDesktop, true},
      {"hidden by another program",
       [](MeasureWindow& measure) {
         OtherClient().Unmap(uint32_t(measure.winId()));
         ManagedScreen::Await([&] { return !measure.windowHandle()->isExposed(); });
       },
       offScreen("minimised, hidden or covered"), true},
      {"moved",
       [](MeasureWindow& measure) {
         const QPoint before = measure.pos();
         ManagedScreen::Move(*measure.windowHandle(), QPoint(520, 10));
         ManagedScreen::Await([&] { return measure.pos() != before; });
       },
       stopped + ": its Measuring window was moved, so its colours were no longer where the instrument was put." +
           "\n\nNothing of it was kept; leave the Measuring window where it is until the validation ends.",
       true},
      {"rolled up",
       [](MeasureWindow& measure) {
         ManagedScreen::Shade(*measure.windowHandle());
         ManagedScreen::Await([&] { return ManagedScreen::Shaded(*measure.windowHandle()); });
       },
       rolledUp, true},
      {"a window kept on top", [&](MeasureWindow&) { coverPatch(Qt::Tool | Qt::WindowStaysOnTopHint); }, covers,
       true},
      {"a frameless popup", [&](MeasureWindow&) { coverPatch(Qt::ToolTip); }, covers, true},
      {"a window kept on top once the last colour was read",
       [&](MeasureWindow&) { coverPatch(Qt::Tool | Qt::WindowStaysOnTopHint); }, covers, true,
       Messages::ColorMeasured, 5},
      {"a popup during the white's reading", nullptr, covers, true, Messages::ShowColor, 0,
       covered(CoverKind::Popup, 0, CoverStart::DuringReading, 50)},
      {"a popup during the middle patch's reading", nullptr, covers, true, Messages::ShowColor, 0,
       covered(CoverKind::Popup, 2, CoverStart::DuringReading, 50)},
      {"a popup during the last patch's reading", nullptr, covers, true, Messages::ShowColor, 0,
       covered(CoverKind::Popup, 4, CoverStart::DuringReading, 50)},
      {"rolled up and down as a reading begins", nullptr, rolledUp, true, Messages::ShowColor, 0,
       covered(CoverKind::RolledUp, 2, CoverStart::AtReading, 350)},
      {"a window kept on top as the last reading begins", nullptr, covers, true, Messages::ShowColor, 0,
       covered(CoverKind::KeptOnTop, 4, CoverStart::AtReading, 850)},
  };
  const bool managedScreen = ManagedScreen::Here();
  const std::vector<RGBTriple> colours = {{0, 0, 255}, {255, 255, 0}, {20, 20, 20}};
  OrvixSimulationSetReadingTime(0.1);
  const auto tooBusy = [](const RunOutcome& outcome) {
    return outcome.state == RunState::Stopped && outcome.stop == StopCause::TooBusy;
  };
  for (const Case& c : cases) {
    if (c.managed && !managedScreen) continue;
    SCOPED_TRACE(c.name);
    bool again = false;
    do {
      auto model = NewModel();
      MainWindow window(*model);
      std::optional<CoverTiming> timing;
      if (c.covered) timing.emplace(*c.covered, [&] { return static_cast<QWidget*>(window.measureWindow()); });
      window.show();
      model->SetReferenceFile(File(ReferenceFile(colours)));
      AwaitDevice(*model, true);
      Deliver();
      const int runs = Rows("MeasureSequence");
      const std::string history = runs ? Sql("SELECT * FROM MeasureSequence ORDER BY ID") : "";
      std::map<Messages::Type, int> seen;
      const auto changing = QObject::connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal, &window,
                                             [&](Messages::Type type) {  // before the Measuring window's own handling
                                               if (timing) timing->BeforeWindow(type);
                                               if (++seen[type] == c.nth && type == c.message && c.managed && c.end)
                                                 c.end(*window.measureWindow());
                                             });
      StartAnswering(window, "OK");
      ASSERT_NE(window.measureWindow(), nullptr);
      MeasureWindow& measure = *window.measureWindow();
      const auto ending = QObject::connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal, &window,
                                           [&](Messages::Type type) {  // after the Measuring window's own handling
                                             if (timing) timing->AfterWindow(type);
                                             if (type == Messages::ShowColor && seen[type] == 3 && c.end &&
                                                 !c.managed)
                                               c.end(measure);
                                           });
      const int finished = counts_[Messages::MeasurementFinished];
      const QStringList told = BoxesTold([&] {
        measure.startButton()->click();
        while (counts_[Messages::MeasurementFinished] == finished)
          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        for (int pass = 0; pass < 3; ++pass) Deliver();  // the outcome is told once the window has closed
      });
      QObject::disconnect(changing);
      QObject::disconnect(ending);
      cover.reset();
      if (timing) {
        EXPECT_TRUE(timing->Begun());
      }
      timing.reset();
      again = tooBusy(model->GetRunOutcome());
      if (again) {
        std::cout << c.name << ": too busy, run again" << std::endl;
        continue;
      }
      EXPECT_EQ(told.join("\n---\n").toStdString(), c.told.toStdString());
      EXPECT_FALSE(measure.isVisible());
      if (!c.end && !c.covered) {
        EXPECT_EQ(model->GetRunOutcome().state, RunState::Finished);
        EXPECT_EQ(Rows("MeasureSequence"), runs + 1);
        // The colorimeter read the painted colours: a small difference.
        ASSERT_EQ(window.resultTable()->rowCount(), int(colours.size()));
        EXPECT_LT(*model->GetCurrentAverageDeltaE2000(), 2.0);
        continue;
      }
      EXPECT_EQ(model->GetRunOutcome().state, RunState::Stopped);
      EXPECT_EQ(Rows("MeasureSequence"), runs);
      EXPECT_EQ(Sql("SELECT * FROM MeasureSequence ORDER BY ID"), history);
      EXPECT_EQ(window.resultTable()->rowCount(), 0);
    } while (again);
  }
  if (managedScreen) return;
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  QString output;
  EXPECT_TRUE(ManagedScreen::RunTestThere(QString("%1.%2").arg(test.test_suite_name(), test.name()), &output))
      << output.toStdString();
}

// Points the mouse at the place and clicks there, as the user does.
void ClickAt(QWidget& widget, const QPoint& at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &move);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
}

// While a run goes on, nothing in the main window starts another run or
// replaces what the run will show: Start Measurement is off, and a click
// that comes all the same starts nothing; a click on a past run in the
// trend graph leaves the table to the run.  The run is stored and shown
// whole, Start Measurement is on again, and the next run measures to its
// own end.
TEST_F(MainWindowTest, DuringARunNothingStartsAnotherOrReplacesWhatItShows) {
  auto model = NewModel();
  MainWindow window(*model);
  window.show();
  const std::vector<RGBTriple> colours = {{0, 0, 255}, {255, 255, 0}, {20, 20, 20}};
  model->SetReferenceFile(File(ReferenceFile(colours)));
  RunMeasurement(*model);  // a past run in the graph
  const int past = model->GetCurrentSequenceId();
  OrvixSimulationAttach(kOrvixAttachDisplay);  // the sensor sees the screen again
  AwaitDevice(*model, true);
  Deliver();
  TrendGraph& graph = *window.trendGraph();
  graph.grab();
  ASSERT_EQ(graph.points().size(), 1u);
  const QPoint pastRun = graph.plotRect().topLeft() + graph.PixelOf(graph.points()[0]);
  StartAnswering(window, "OK");
  MeasureWindow* measure = window.measureWindow();
  ASSERT_NE(measure, nullptr);
  bool startable = true;
  QStringList asked;
  int shown = 0;
  const auto during = QObject::connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal, &window,
                                       [&](Messages::Type type) {  // the first reference colour is on the screen
                                         if (type != Messages::ShowColor || ++shown != 3) return;
                                         startable = window.startButton()->isEnabled();
                                         asked = BoxesTold([&] { window.on_pmStartMeasurementButton_clicked(); });
                                         ClickAt(graph, pastRun);
                                       });
  const int finished = counts_[Messages::MeasurementFinished];
  measure->startButton()->click();
  // Until the run ends, or its window is gone.
  while (counts_[Messages::MeasurementFinished] == finished && window.measureWindow() == measure)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  Deliver();
  QObject::disconnect(during);
  EXPECT_FALSE(startable);
  EXPECT_EQ(asked.join(" / ").toStdString(), "");
  ASSERT_EQ(window.measureWindow(), measure);
  EXPECT_EQ(model->GetRunOutcome().state, RunState::Finished);
  EXPECT_EQ(Rows("MeasureSequence"), 2);
  EXPECT_NE(model->GetCurrentSequenceId(), past);
  EXPECT_EQ(window.resultTable()->rowCount(), int(colours.size()));
  EXPECT_TRUE(window.startButton()->isEnabled());
  StartAnswering(window, "OK");
  MeasureWindow& next = *window.measureWindow();
  next.startButton()->click();
  while (next.isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_EQ(model->GetRunOutcome().state, RunState::Finished);
  EXPECT_EQ(Rows("MeasureSequence"), 3);
}

// A reference file a run cannot measure is refused by name, with what is
// wrong with it, found as "Reference.txt" in the working folder at start
// or chosen through the File menu (a folder or a link to nothing is not
// chosen there): empty, only blank lines, other text, a value of 300, no
// colours, a folder, a link to a file that is gone (also through another
// link, named by the name at the end), links that lead round in a loop.
TEST_F(MainWindowTest, AReferenceFileARunCannotMeasureIsNamedWithWhatIsWrong) {
  const QString top = QFileInfo(QString::fromStdString(ReferenceFile({}))).path();
  const auto write = [](const QByteArray& text) {
    return [text](const QString& path) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(text);
    };
  };
  struct Kind {
    const char* name;
    std::function<void(const QString& path)> make;
    QString fault;
  };
  const std::vector<Kind> kinds = {
      {"empty", write(""), "is empty (0 bytes)"},
      {"blank", write("\n\n  \r\n\t\n"), "holds only blank lines"},
      {"text", write("Colours to check:\nred, green and blue\n"), "holds no line BEGIN_DATA_FORMAT"},
      {"300", write("BEGIN_DATA_FORMAT\nSample_Name RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nBEGIN_DATA\nP1 255 0 0\n"
                    "P2 300 0 0\nEND_DATA\n"),
       "holds the value 300 on line 6, outside 0 to 255"},
      {"no colours", write("BEGIN_DATA_FORMAT\nSample_Name RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nBEGIN_DATA\nEND_DATA\n"),
       "holds no colours"},
      {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, "is a folder, not a file"},
      {"link to nothing",
       [](const QString& path) { ASSERT_TRUE(QFile::link(QFileInfo(path).path() + "/moved/colours.txt", path)); },
       "is a link to %1/moved/colours.txt, which does not exist"},
      {"link to a link to nothing",
       [](const QString& path) {
         const QString middle = QFileInfo(path).path() + "/colours.txt";
         ASSERT_TRUE(QFile::link(QFileInfo(path).path() + "/moved/colours.txt", middle));
         ASSERT_TRUE(QFile::link(middle, path));
       },
       "is a link to %1/moved/colours.txt, which does not exist"},
      {"link to itself", [](const QString& path) { ASSERT_TRUE(QFile::link(path, path)); },
       "is a link in a loop of links, which leads to no file"},
      {"links in a loop",
       [](const QString& path) {
         const QString other = QFileInfo(path).path() + "/colours.txt";
         ASSERT_TRUE(QFile::link(path, other));
         ASSERT_TRUE(QFile::link(other, path));
       },
       "is a link in a loop of links, which leads to no file"},
  };
  const QString before = QDir::currentPath();
  for (const Kind& kind : kinds) {
    const QString folder = top + "/" + kind.name;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString reference = folder + "/Reference.txt";
    kind.make(reference);
    for (const bool atStart : {true, false}) {
      if (!atStart && !QFileInfo(reference).isFile()) continue;  // the file dialog takes only a file
      SCOPED_TRACE(std::string(kind.name) + (atStart ? ", working folder" : ", File menu"));
      auto model = NewModel();
      std::unique_ptr<MainWindow> window;
      QStringList told;
      QTimer answers;
      QObject::connect(&answers, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
          dialog->selectFile(reference);
          QMetaObject::invokeMethod(dialog, "accept");
        } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          told << box->windowTitle() + ": " + box->text();
          box->button(QMessageBox::Ok)->click();
        }
      });
      answers.start(10);
      if (atStart) QDir::setCurrent(folder);
      window = std::make_unique<MainWindow>(*model);
      QDir::setCurrent(before);
      if (atStart) {
        window->show();
        Deliver();
      } else {
        window->setReferenceFile();
      }
      ASSERT_EQ(told.size(), 1);
      EXPECT_EQ(told[0], "Reference file: The reference file " + QDir::toNativeSeparators(reference) + " " +
                             QString(kind.fault).replace("%1", folder) +
                             ": a validation measures the colours of its data block, one per line.\n\nChoose a "
                             "reference file with colours (File > Set Reference File).");
      EXPECT_EQ(model->GetReferenceFile(), nullptr);
      EXPECT_EQ(window->referenceFileLabel()->text(), "No reference file");
    }
  }
}

}  // namespace
