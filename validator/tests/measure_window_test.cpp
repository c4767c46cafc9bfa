#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <iostream>
#include <memory>
#include <optional>

#include "validator/main_window.h"
#include "validator/measure_area.h"
#include "validator/measure_window.h"
#include "outside/orvix/orvix_simulation.h"
#include "validator/tests/covered_reading.h"
#include "validator/tests/managed_screen.h"
#include "validator/tests/pinned_hog.h"
#include "validator/tests/test_profiles.h"
#include "validator/tests/validator_fixture.h"

using Norvane::Utilities::FileSystem::File;

namespace {

using ManagedScreen::CoverKind;
using std::chrono::milliseconds;

// The colours of a covered run: the white, the black, then these; the
// first patch is the white, the middle one the first of these.
const std::vector<RGBTriple> kCoveredColours = {{255, 255, 0}, {0, 255, 255}, {255, 160, 120}};
constexpr int kFirstPatch = 0, kMiddlePatch = 2, kLastPatch = 4;
// Busy loops beside the busy computer's rows, on the one processor they
// share with the test and its X server.
constexpr int kHogs = 4;
// A row's runs until one says something of it: a run that the program
// stopped as too busy to watch its patch says nothing of the cover.
constexpr int kTries = 3;

class MeasureWindowTest : public ValidatorFixture {
 protected:
  void TearDown() override {
    qunsetenv("VXCHECK_DISPLAY_PROFILE");
    ValidatorFixture::TearDown();
  }
  QByteArray History() const {
    QFile file(QString::fromStdString(DatabasePath()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // A run of a Measuring window to its end, the cover coming at its moment
  // (none: left alone); the colorimeter reads the screen under it over a
  // tenth of its integration time (50 ms for the white, 400 ms for the
  // black), after the display has settled for 100 ms.  The history is
  // byte for byte as it was when the run was stopped.  Then what is given
  // is done with the run's controller.
  // A run that the program stopped because the machine was too busy for it
  // to watch its patch (beside other tests, say) is an honest answer that
  // says nothing of the cover: it is run again, kTries runs in all at
  // most; each such stop is counted (tooBusy_) and told.
  RunOutcome RunCovered(const std::optional<CoveredReading>& covered,
                        const std::function<void(Model&)>& afterwards = nullptr) {
    RunOutcome outcome;
    for (int run = 1; run <= kTries; ++run) {
      outcome = RunOnce(covered, afterwards);
      if (!TooBusy(outcome)) break;
      ++tooBusy_;
      std::cout << (covered ? Describe(*covered) : std::string("left alone")) << ": too busy (run " << run << " of "
                << kTries << ")" << std::endl;
    }
    return outcome;
  }
  int tooBusy_ = 0;
  void TellTooBusy() const { std::cout << tooBusy_ << " runs stopped as too busy" << std::endl; }
  static bool TooBusy(const RunOutcome& outcome) {
    return outcome.state == RunState::Stopped && outcome.stop == StopCause::TooBusy;
  }
  RunOutcome RunOnce(const std::optional<CoveredReading>& covered,
                     const std::function<void(Model&)>& afterwards = nullptr) {
    qputenv("VXCHECK_DISPLAY_PROFILE", ProfilePath().c_str());
    OrvixSimulationSetReadingTime(0.1);
    ModelTiming timing;
    timing.settle = milliseconds(100);
    timing.pollPeriod = milliseconds(20);
    Model model(timing);
    model.SetReferenceFile(File(ReferenceFile(kCoveredColours)));
    const QByteArray history = History();
    std::unique_ptr<MeasureWindow> window;
    std::optional<CoverTiming> cover;
    if (covered) cover.emplace(*covered, [&] { return static_cast<QWidget*>(window.get()); });
    const auto before = QObject::connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal,
                                         [&](Messages::Type type) { if (cover) cover->BeforeWindow(type); });
    window = std::make_unique<MeasureWindow>(nullptr, model, "Put Vx on screen");
    const auto after = QObject::connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal,
                                        [&](Messages::Type type) { if (cover) cover->AfterWindow(type); });
    window->show();  // the user presses Start once it is there
    ManagedScreen::Await([&] { return window->windowHandle()->isExposed(); });
    if (cover) cover->Ready();
    window->startButton()->click();
    while (window->runGoesOn()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(before);
    QObject::disconnect(after);
    const RunOutcome outcome = model.GetRunOutcome();
    if (outcome.state == RunState::Stopped) {
      EXPECT_EQ(History(), history);
    }
    if (cover && !TooBusy(outcome)) {
      EXPECT_TRUE(cover->Begun());
    }
    if (afterwards) afterwards(model);
    return outcome;
  }
  // Runs this test again on private screens with a window manager, each
  // with its share of the rows (VXCHECK_TEST_SHARD "n/m") or its
  // environment.
  void RunThere(const std::vector<ManagedScreen::Run>& runs) {
    QString output;
    EXPECT_TRUE(ManagedScreen::RunTestsThere(runs, &output)) << output.toStdString();
  }
  // What the instrument read in the run stored last: the white, the black
  // and each colour, as the history's file holds them.
  std::string LastReadings() {
    return Sql(
        "SELECT group_concat(printf('%.3f %.3f %.3f', Value0, Value1, Value2), ' | ') FROM (SELECT v.Value0, "
        "v.Value1, v.Value2 FROM (SELECT WhitePointTristimulusID AS Vector, -2 AS Place FROM MeasureSequence WHERE "
        "ID = (SELECT MAX(ID) FROM MeasureSequence) UNION ALL SELECT BlackPointTristimulusID, -1 FROM "
        "MeasureSequence WHERE ID = (SELECT MAX(ID) FROM MeasureSequence) UNION ALL SELECT "
        "MeasuredXYZColorVectorID, ID FROM Sample WHERE MeasureSequenceID = (SELECT MAX(ID) FROM MeasureSequence)) "
        "r JOIN ColorVector v ON v.ID = r.Vector ORDER BY r.Place)");
  }
  // A run left alone is stored, its readings kept to compare.
  std::string UncoveredReadings() {
    SCOPED_TRACE("left alone");
    EXPECT_EQ(RunCovered(std::nullopt).state, RunState::Finished);
    bool stored = false;
    const double average =
        QString::fromStdString(Sql("SELECT AverageDeltaE2000 FROM MeasureSequence ORDER BY ID DESC LIMIT 1"))
            .toDouble(&stored);
    EXPECT_TRUE(stored);
    EXPECT_LT(average, 2.0);
    return LastReadings();
  }
  // The run is stored with the readings of the run left alone.
  void ExpectStoredAlike(const CoveredReading& row, const std::string& uncovered) {
    SCOPED_TRACE(Describe(row));
    const RunOutcome outcome = RunCovered(row);
    EXPECT_EQ(outcome.state, RunState::Finished) << "stopped: " << int(outcome.stop);
    EXPECT_EQ(LastReadings(), uncovered);
  }
  static void ExpectStopped(const RunOutcome& outcome, const CoveredReading& row, StopCause cause) {
    SCOPED_TRACE(Describe(row));
    EXPECT_EQ(outcome.state, RunState::Stopped) << outcome.text;
    EXPECT_EQ(int(outcome.stop), int(cause));
  }
  // Each covered row's run once: stopped by its cause (drawn over on a
  // plain screen where another program draws on the root window, else
  // covered), the history as it was, or stored with the readings of the
  // run left alone; or let off as too busy to tell, a third of them at
  // most, counted and told.
  void ExpectCaughtOrStoredAlike(const std::vector<CoveredReading>& rows, const std::string& uncovered,
                                 bool composed) {
    int letOff = 0;
    for (const CoveredReading& row : rows) {
      SCOPED_TRACE(Describe(row));
      const int stored = Rows("MeasureSequence");
      const RunOutcome outcome = RunOnce(row);
      const bool finished = outcome.state == RunState::Finished;
      std::cout << Describe(row) << ": "
                << (finished ? std::string("stored") : "stopped, cause " + std::to_string(int(outcome.stop)))
                << std::endl;
      letOff += TooBusy(outcome);
      if (finished) {
        EXPECT_EQ(LastReadings(), uncovered);
        continue;
      }
      EXPECT_EQ(Rows("MeasureSequence"), stored);
      const bool drawn = !composed && row.kind == CoverKind::RootDrawing;
      if (!TooBusy(outcome)) ExpectStopped(outcome, row, drawn ? StopCause::PatchNotShown : StopCause::Covered);
    }
    std::cout << letOff << " of " << rows.size() << " covered runs let off as too busy" << std::endl;
    EXPECT_LE(3 * letOff, int(rows.size()));
  }
  std::string ThisTest() const {
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test.test_suite_name()) + "." + test.name();
  }
};

// The part of the window that the widget covers, in the screen's own
// pixels.
QRect DevicePlace(const QWidget& widget) {
  const double scale = widget.devicePixelRatioF();
  const QRectF logical(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
  return QRectF(logical.topLeft() * scale, logical.size() * scale).toAlignedRect();
}

// The share of the widget's pixels that the screen shows as its window
// draws them.
double ShownAsDrawn(QWidget& widget) {
  const QRect place = DevicePlace(widget);
  const QImage drawn = widget.window()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(place);
  const QImage screen = ManagedScreen::ScreenImage(
      place.translated(ManagedScreen::WindowPlace(*widget.window()->windowHandle()).topLeft()));
  if (screen.size() != drawn.size()) return 0.0;
  int alike = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) alike += (drawn.pixel(x, y) & 0xffffff) == (screen.pixel(x, y) & 0xffffff);
  return double(alike) / (drawn.width() * drawn.height());
}

// The main window tells how the run ended, in a box that lies within the
// screen's room for windows, its text and its OK button within its frame
// and shown as the box draws it, once the window manager has framed it.
void ExpectOutcomeBoxFits(Model& model) {
  ASSERT_EQ(model.GetRunOutcome().state, RunState::Stopped);  // told in a box
  MainWindow main(model);
  main.show();
  ManagedScreen::Await([&] { return main.windowHandle()->isExposed(); });
  QTimer look;
  bool told = false;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
    const QRect window = ManagedScreen::WindowPlace(*box->windowHandle());
    const QRect frame = ManagedScreen::FramePlace(*box->windowHandle());
    if (frame == window) return;  // not framed yet
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    const QRect button = DevicePlace(*ok).translated(window.topLeft());
    EXPECT_TRUE(ManagedScreen::WorkArea().contains(frame))
        << frame.x() << ", " << frame.y() << ", " << frame.width() << " x " << frame.height();
    EXPECT_TRUE(frame.contains(button));
    for (const QLabel* label : box->findChildren<QLabel*>())
      EXPECT_TRUE(frame.contains(DevicePlace(*label).translated(window.topLeft())));
    EXPECT_TRUE(ManagedScreen::OnTopAt(*box->windowHandle(), button.center()));
    EXPECT_EQ(ShownAsDrawn(*ok), 1.0);
    told = true;
    ok->click();
  });
  look.start(10);
  main.receiveMessage(Messages::MeasurementFinished);
  ManagedScreen::Await([&] { return told; });
}

// What comes again and again from before the first reading, all run long.
std::vector<CoveredReading> AllRunLong(const std::vector<CoverKind>& kinds) {
  std::vector<CoveredReading> rows;
  for (CoverKind kind : kinds) rows.push_back({kind, kFirstPatch, CoverStart::BeforeReading, std::chrono::hours(1)});
  return rows;
}

// Which of the rows a run takes: every m-th from the n-th.
std::pair<size_t, size_t> Shard() {
  const QStringList shard = qEnvironmentVariable("VXCHECK_TEST_SHARD", "0/1").split('/');
  return {shard.value(0).toULong(), std::max(1ul, shard.value(1).toULong())};
}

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

namespace {

// A colour's reading counts only if the screen showed the colour under the
// instrument from before the reading began until it ended.  A popup over
// the patch, or the Measuring window rolled up and down again, before the
// reading of a patch (while the display settles), as it begins, half-way
// through it or once it has been read, for 50 ms to 1.5 s, at the first,
// the middle and the last patch: each stops the run, told as a window over
// the patch or the window rolled up, and the history stays byte for byte
// as it was.  On a desktop that composes its windows, which tells the
// window nothing when a cover leaves, popups of 5 to 100 ms at every start
// and patch are stopped alike.  Left alone, the run is stored, its colours
// read as the display shows them, on either desktop; and a popup far from
// the window during a reading changes nothing.  A run stopped as too busy
// (beside other tests, say) is run again, three runs at most, each such
// stop told.  The rows need a window manager: the offscreen platform runs
// them on screens with one, a sixth of them on each, and the composed
// rows on three more.
TEST_F(MeasureWindowTest, AReadingCountsOnlyIfItsPatchWasShownThroughout) {
  const bool composed = qEnvironmentVariableIsSet("VXCHECK_TEST_COMPOSED");
  std::vector<CoveredReading> rows;
  if (composed) {
    rows = CoveredReadings(CoverKind::Popup, {kFirstPatch, kMiddlePatch, kLastPatch}, 3, milliseconds(5),
                           milliseconds(100));
  } else {
    for (CoverKind kind : {CoverKind::Popup, CoverKind::RolledUp}) {
      const auto covers = CoveredReadings(kind, {kFirstPatch, kMiddlePatch, kLastPatch}, 5);
      rows.insert(rows.end(), covers.begin(), covers.end());
    }
  }
  if (!ManagedScreen::Here()) {
    std::vector<ManagedScreen::Run> runs;
    for (const auto& [shards, composedThere] : {std::pair(6, false), std::pair(3, true)})
      for (int shard = 0; shard < shards; ++shard) {
        QStringList environment = {QString("VXCHECK_TEST_SHARD=%1/%2").arg(shard).arg(shards)};
        if (composedThere) environment << "VXCHECK_TEST_COMPOSED=1";
        runs.push_back({QString::fromStdString(ThisTest()), environment, {}, composedThere});
      }
    RunThere(runs);
    return;
  }
  const auto [shard, shards] = Shard();
  const std::string uncovered = UncoveredReadings();
  if (shard == 1 && composed)
    ExpectStoredAlike({CoverKind::Elsewhere, kMiddlePatch, CoverStart::DuringReading, milliseconds(100)}, uncovered);
  for (size_t row = shard; row < rows.size(); row += shards)
    ExpectStopped(RunCovered(rows[row]), rows[row],
                  rows[row].kind == CoverKind::RolledUp ? StopCause::RolledUp : StopCause::Covered);
  TellTooBusy();
}

// However busy the computer, a reading counts only if nothing but the
// program's own painting changed its patch while it was read, and nothing
// else stops a run.  With four loops that keep a processor busy, pinned
// there with this test and its X server: left alone, the run is stored.
// Another program inverts the patch's place on the screen by drawing on
// the root window (as a rubber band is drawn), or, on a desktop that
// composes, an overlay window mapped over the patch from before the run
// paints over it, for 30 to 400 ms, or a window that shows is mapped over
// the patch and destroyed at once, at moments drawn at random; or a
// window shaped as a ring round the sensor, over the patch, is mapped 300
// ms each second all run long: each run is either stopped, the history as
// it was (told as something drawn over the patch, or a window over it,
// unless the computer was too busy to tell: such runs are counted and
// told, a third of them at most), or stored with every reading that of
// the run left alone.  What leaves the patch alone stops no run: each is
// stored with the readings of the run left alone (a run stopped as too
// busy is run again, three runs at most): a window far away mapped and
// destroyed at once all run long; an input-only window and one of an
// empty shape over the patch, a window of this program's or another's
// moved and resized under the Measuring window, during a reading; windows
// that show nothing there (input only, an empty shape, under every other
// window) mapped over the patch and destroyed at once, and a desktop's
// window under them all repainting itself, again and again all run long;
// as often as a busy desktop does it, all run long: a framed window far
// away moved every 10 ms, windows under the patch mapped and destroyed
// every 40 ms, the desktop repainting itself every 5 ms; and, quiet first
// (the ring round the sensor too) and then beside the loops, all run
// long: a window shaped as a ring round the Measuring window, its
// rectangle over the patch, mapped 300 ms each second; input-only windows
// and windows of an empty shape mapped over the patch and destroyed at
// once while the desktop repaints itself; the desktop repainting itself
// in two steps every 100 ms and every 300 ms; another program copying the
// patch's own pixels onto it twice in a row.  On two screens of their
// own, one composed, beside the other tables.
TEST_F(MeasureWindowTest, ABusyComputerStoresEveryHarmlessRunAndNoCoveredReading) {
  if (!ManagedScreen::Here()) {
    RunThere({{QString::fromStdString(ThisTest()), {}, {}, false},
              {QString::fromStdString(ThisTest()), {"VXCHECK_TEST_COMPOSED=1"}, {}, true}});
    return;
  }
  const bool composed = qEnvironmentVariableIsSet("VXCHECK_TEST_COMPOSED");
  const std::string uncovered = UncoveredReadings();
  const std::vector<CoveredReading> quietToo = AllRunLong(
      {CoverKind::RingBlinks, CoverKind::InputOnlyFlashesOnRepaintingDesktop,
       CoverKind::EmptyShapeFlashesOnRepaintingDesktop, CoverKind::DesktopRepaintingInTwoSteps,
       CoverKind::DesktopRepaintingInTwoStepsSlowly, CoverKind::PatchCopiedOntoItself});
  const CoveredReading ring = AllRunLong({CoverKind::RingOverPatchBlinks}).front();
  for (const CoveredReading& row : quietToo) ExpectStoredAlike(row, uncovered);
  ExpectStopped(RunCovered(ring), ring, StopCause::Covered);
  const PinnedHog hog(kHogs);
  std::vector<CoveredReading> covers =
      CoversAtRandom(composed ? CoverKind::Overlay : CoverKind::RootDrawing, kLastPatch + 1, 5, 3, milliseconds(30),
                     milliseconds(400), composed ? 1217u : 2026u);
  const std::vector<CoveredReading> flashes =
      CoversAtRandom(CoverKind::Flash, kLastPatch + 1, 2, 3, milliseconds(30), milliseconds(60), composed ? 7u : 115u);
  covers.insert(covers.end(), flashes.begin(), flashes.end());
  covers.push_back(ring);
  ExpectCaughtOrStoredAlike(covers, uncovered, composed);
  std::vector<CoveredReading> harmless = AllRunLong({CoverKind::FarFlicker});
  for (CoverKind kind :
       {CoverKind::InputOnly, CoverKind::EmptyShape, CoverKind::OwnWindowUnder, CoverKind::OtherWindowUnder})
    harmless.push_back({kind, kMiddlePatch, CoverStart::DuringReading, milliseconds(300)});
  const std::vector<CoveredReading> often =
      AllRunLong({CoverKind::InputOnlyFlashes, CoverKind::EmptyShapeFlashes, CoverKind::FlashesUnder,
                  CoverKind::RepaintingDesktop, CoverKind::FarMoves, CoverKind::FlashesUnderOften,
                  CoverKind::DesktopRepaintingOften});
  harmless.insert(harmless.end(), often.begin(), often.end());
  harmless.insert(harmless.end(), quietToo.begin(), quietToo.end());
  for (const CoveredReading& row : harmless) ExpectStoredAlike(row, uncovered);
  TellTooBusy();
}

// At every display scale, set by the desktop (the X resource Xft.dpi,
// which Qt follows), by QT_SCALE_FACTOR or by QT_SCREEN_SCALE_FACTORS, the
// patch is read back at the device pixels it covers whole: a run is
// stored, and a popup half-way through the middle patch's reading stops
// the next, the main window's box that tells so within the screen, its
// OK button shown (or, on a computer too busy to watch the patch that
// often, each stops saying so).  Below 1 (QT_SCALE_FACTOR 0.5 and 0.75,
// QT_SCREEN_SCALE_FACTORS 0.75), at which Qt draws no window whole, the
// start declines the factor: the program runs at 1.
TEST_F(MeasureWindowTest, AtEveryScaleARunIsStoredAndACoverCaught) {
  if (!ManagedScreen::Here()) {
    std::vector<ManagedScreen::Run> runs;
    for (const char* below : {"QT_SCALE_FACTOR=0.5", "QT_SCALE_FACTOR=0.75", "QT_SCREEN_SCALE_FACTORS=0.75"})
      runs.push_back({QString::fromStdString(ThisTest()), {"VXCHECK_TEST_SCALE=1", QString(below)}});
    for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5}) {
      const QString expected = QString("VXCHECK_TEST_SCALE=%1").arg(scale);
      runs.push_back({QString::fromStdString(ThisTest()), {expected},
                      QString("Xft.dpi:\t%1\n").arg(96 * scale).toLatin1()});
      runs.push_back({QString::fromStdString(ThisTest()), {expected, QString("QT_SCALE_FACTOR=%1").arg(scale)}});
      runs.push_back(
          {QString::fromStdString(ThisTest()), {expected, QString("QT_SCREEN_SCALE_FACTORS=%1").arg(scale)}});
    }
    RunThere(runs);
    return;
  }
  EXPECT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(),
            qEnvironmentVariable("VXCHECK_TEST_SCALE").toDouble());
  // A look at a large scale reads many pixels: a computer kept busy by
  // other work may be too busy to watch the patch that often.  The program
  // says so only where every look found the colour (else the screen did
  // not show it), which is what this table asks of the scale.
  const auto busy = [](const RunOutcome& outcome) {
    return outcome.state == RunState::Stopped && outcome.stop == StopCause::TooBusy;
  };
  const RunOutcome alone = RunCovered(std::nullopt);
  if (!busy(alone)) {
    EXPECT_EQ(alone.state, RunState::Finished) << "stopped: " << int(alone.stop);
  }
  const int stored = Rows("MeasureSequence");
  EXPECT_EQ(stored, busy(alone) ? 0 : 1);
  const RunOutcome covered = RunCovered(
      CoveredReading{CoverKind::Popup, kMiddlePatch, CoverStart::DuringReading, milliseconds(50)}, ExpectOutcomeBoxFits);
  EXPECT_EQ(covered.state, RunState::Stopped);
  if (!busy(covered)) {
    EXPECT_EQ(int(covered.stop), int(StopCause::Covered));
  }
  EXPECT_EQ(Rows("MeasureSequence"), stored);
  if (busy(alone) || busy(covered)) std::cout << "too busy to watch the patch at this scale" << std::endl;
  TellTooBusy();
}

}  // namespace
