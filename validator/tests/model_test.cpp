#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <thread>

#include <lcms2.h>

#include <array>
#include <cmath>

#include "metrics/utilities/exceptions.h"
#include "validator/reference_file.h"
#include "outside/virtualmonitor/virtual_clock.h"
#include "outside/virtualmonitor/virtual_monitor.h"
#include "validator/profile_fitness.h"
#include "validator/tests/history_faults.h"
#include "validator/tests/test_profiles.h"
#include "validator/tests/validator_fixture.h"

using Norvane::Utilities::Exceptions::RuntimeException;
using Norvane::Utilities::FileSystem::File;

namespace {

const std::vector<RGBTriple> kColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 128, 128}, {12, 200, 90}};

using ModelTest = ValidatorFixture;

TEST_F(ModelTest, AFinishedRunIsStoredOnceAndOutlivesTheProgram) {
  {
    auto model = NewModel();
    model->SetReferenceFile(File(ReferenceFile(kColours)));
    RunMeasurement(*model);
    EXPECT_EQ(model->GetRunOutcome().state, RunState::Finished);
    EXPECT_EQ(counts_[Messages::ShowColor], int(kColours.size()) + 2);
    EXPECT_EQ(counts_[Messages::MeasurementFinished], 1);
    EXPECT_GT(model->GetCurrentSequenceId(), 0);
    EXPECT_EQ(model->GetCurrentResults().size(), kColours.size());
    EXPECT_TRUE(model->GetCurrentAverageDeltaE2000().has_value());
    EXPECT_EQ(model->GetCurrentProfileName(), "display.icc");
  }
  EXPECT_EQ(Rows("MeasureSequence"), 1);
  EXPECT_EQ(Rows("Sample"), int(kColours.size()));
  EXPECT_EQ(Rows("ColorVector"), 2 + 3 * int(kColours.size()));
  EXPECT_EQ(Sql("PRAGMA integrity_check"), "ok");
  auto restarted = NewModel();
  const auto history = restarted->GetHistory();
  ASSERT_EQ(history.size(), 1);
  EXPECT_EQ(history[0].profileName, "display.icc");
  restarted->SelectSequence(history[0].id);
  const auto rows = restarted->GetCurrentResults();
  ASSERT_EQ(rows.size(), kColours.size());
  EXPECT_EQ(rows[3].displayed, kColours[3]);
  EXPECT_NEAR(*restarted->GetCurrentAverageDeltaE2000(), history[0].averageDeltaE2000, 1e-4);
}

// A run on a display profile just under the largest the history keeps
// holds it in memory once, and the history grows by its size: the bytes
// are stored as they are.
TEST_F(ModelTest, ARunOnALargeProfileIsHeldAndStoredOnce) {
  const long long size = kLargestStoredProfile - (1 << 20);
  const std::string big = ProfilePath() + ".big.icc";
  ASSERT_TRUE(QFile::copy(QString::fromStdString(ProfilePath()), QString::fromStdString(big)));
  PadProfile(big, size);
  UseProfile(big);
  CheckDisplayProfile(big);  // as the windows look at it before a run
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile(kColours)));
  const QString history = QString::fromStdString(DatabasePath());
  const qint64 before = QFileInfo(history).size();
  ResetPeakMemory();
  const long long held = PeakMemory();
  RunMeasurement(*model);
  ASSERT_EQ(model->GetRunOutcome().state, RunState::Finished);
  if (MemoryIsTheProgramsOwn()) EXPECT_LT(PeakMemory() - held, size * 3 / 2);
  EXPECT_LT(QFileInfo(history).size() - before, size + (1 << 20));
  EXPECT_EQ(Sql("SELECT typeof(Profile), length(Profile) FROM ICCProfile"), "blob|" + std::to_string(size));
}

// A reference file without colours would make a run of white and black
// alone, stored as a perfect validation: it is refused when chosen, and a
// chosen file emptied since is refused by the run before it measures.
TEST_F(ModelTest, AReferenceFileWithoutColoursIsRefused) {
  auto model = NewModel();
  const std::string empty = ReferenceFile({}, "empty.txt");
  EXPECT_THROW(model->SetReferenceFile(File(empty)), UnusableReferenceFile);
  EXPECT_EQ(model->GetReferenceFile(), nullptr);
  const std::string emptied = ReferenceFile(kColours, "emptied.txt");
  model->SetReferenceFile(File(emptied));
  ReferenceFile({}, "emptied.txt");
  RunMeasurement(*model);
  const RunOutcome outcome = model->GetRunOutcome();
  EXPECT_EQ(outcome.state, RunState::Failed);
  EXPECT_EQ(outcome.text, "The reference file \"" + emptied + "\" holds no colours");
  EXPECT_EQ(counts_[Messages::ShowColor], 0);
  EXPECT_EQ(counts_[Messages::MeasurementFinished], 1);
  EXPECT_EQ(Rows("MeasureSequence"), 0);
  EXPECT_TRUE(model->GetHistory().isEmpty());
}

TEST_F(ModelTest, AmbientLightColorimeterShowsWhiteForItsCalibrationFirst) {
  OrvixSimulationAttach(kOrvixAttachDisplay | kOrvixDisplayAmbient);
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile({kColours[0], kColours[1]})));
  RunMeasurement(*model);
  EXPECT_EQ(counts_[Messages::ShowColor], 2 + 3);
  EXPECT_EQ(model->GetRunOutcome().state, RunState::Finished);
}

TEST_F(ModelTest, RunsThatDoNotFinishLeaveNothingAndSaySo) {
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile(kColours)));
  RunMeasurement(*model, 4);  // stopped while waiting for the fifth colour
  EXPECT_EQ(model->GetRunOutcome().state, RunState::Stopped);
  EXPECT_EQ(counts_[Messages::MeasurementFinished], 1);
  EXPECT_EQ(model->GetCurrentSequenceId(), -1);
  EXPECT_TRUE(model->GetCurrentResults().empty());

  OrvixSimulationFailNext(5, "lamp off");
  RunMeasurement(*model);
  const RunOutcome failed = model->GetRunOutcome();
  EXPECT_EQ(failed.state, RunState::Failed);
  EXPECT_EQ(failed.text, "Error while communicating with instrument: lamp off");
  EXPECT_EQ(counts_[Messages::MeasurementFinished], 2);
  EXPECT_EQ(Rows("MeasureSequence"), 0);
  EXPECT_EQ(Rows("ColorVector"), 0);
  EXPECT_TRUE(model->GetHistory().isEmpty());
}

TEST_F(ModelTest, WithoutACurrentSequenceEverythingIsEmpty) {
  auto model = NewModel();
  EXPECT_EQ(model->GetCurrentSequenceId(), -1);
  EXPECT_FALSE(model->GetCurrentAverageDeltaE2000().has_value());
  EXPECT_TRUE(model->GetCurrentResults().empty());
  EXPECT_EQ(model->GetCurrentProfileName(), "");
  EXPECT_EQ(model->GetCurrentCreationDateTime(), "");
  model->SelectSequence(42);
  EXPECT_EQ(model->GetCurrentSequenceId(), -1);
}

TEST_F(ModelTest, AnInvalidReferenceFileKeepsTheOldOne) {
  auto model = NewModel();
  const std::string good = ReferenceFile(kColours);
  model->SetReferenceFile(File(good));
  Deliver();
  EXPECT_EQ(counts_[Messages::ReferenceFileChanged], 1);
  const std::string bad = ReferenceFile(kColours, "bad.txt") + ".missing";
  EXPECT_THROW(model->SetReferenceFile(File(bad)), RuntimeException);
  Deliver();
  EXPECT_EQ(counts_[Messages::ReferenceFileChanged], 1);
  EXPECT_EQ(model->GetReferenceFile()->GetAbsoluteName(), good);
}

TEST_F(ModelTest, DeletingTheCurrentSequenceClearsIt) {
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile({kColours[0]})));
  RunMeasurement(*model);
  RunMeasurement(*model);
  const auto history = model->GetHistory();
  ASSERT_EQ(history.size(), 2);
  model->SelectSequence(history[1].id);
  Deliver();
  messages_.clear();
  model->DeleteSequence(history[0].id);
  Deliver();
  EXPECT_EQ(messages_, std::vector<Messages::Type>{Messages::HistoryChanged});
  messages_.clear();
  model->DeleteSequence(history[1].id);
  Deliver();
  EXPECT_EQ(messages_, (std::vector<Messages::Type>{Messages::HistoryChanged, Messages::CurrentSequenceChanged}));
  EXPECT_EQ(model->GetCurrentSequenceId(), -1);
  EXPECT_TRUE(model->GetHistory().isEmpty());
  model->SelectSequence(history[0].id);  // deleted runs still load
  EXPECT_EQ(model->GetCurrentSequenceId(), history[0].id);
}

TEST_F(ModelTest, HistoryStepsMoveTheWindowAndHandOutCopies) {
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile({kColours[3]})));
  RunMeasurement(*model);
  EXPECT_EQ(model->GetHistory().size(), 1);
  model->SetHistoryViewMode(std::make_shared<HistoryViewModeWeek>());
  auto copy = model->GetHistoryViewMode();
  copy->StepBack();
  EXPECT_EQ(model->GetHistory().size(), 1);
  model->StepHistoryBack();
  EXPECT_TRUE(model->GetHistory().isEmpty());
  model->StepHistoryForward();
  EXPECT_EQ(model->GetHistory().size(), 1);
  Deliver();
  EXPECT_GE(counts_[Messages::HistoryChanged], 3);
}

TEST_F(ModelTest, ThePollReportsInstrumentChanges) {
  OrvixSimulationAttach(kOrvixAttachNone);
  auto model = NewModel();
  QThread::msleep(60);
  Deliver();
  EXPECT_EQ(counts_[Messages::DeviceChanged], 0);
  OrvixSimulationAttach(kOrvixAttachEmissive);
  for (int i = 0; i < 200 && counts_[Messages::DeviceChanged] == 0; ++i) {
    QThread::msleep(5);
    Deliver();
  }
  EXPECT_EQ(counts_[Messages::DeviceChanged], 1);
  EXPECT_EQ(model->GetDeviceName(), "Orvix");
  EXPECT_EQ(model->GetInstrumentKind(), 2);
}

}  // namespace

namespace {

TEST_F(ModelTest, ARunKilledHalfWayLeavesNoPartialRun) {
  std::vector<RGBTriple> many(400, RGBTriple{10, 20, 30});
  QProcess run;
  run.setProcessChannelMode(QProcess::SeparateChannels);
  run.start(QCoreApplication::applicationDirPath() + "/validator_run_helper",
            {QString::fromStdString(ReferenceFile(many)), QString::fromStdString(ProfilePath())});
  ASSERT_TRUE(run.waitForStarted());
  int measured = 0;
  while (measured < 5 && run.waitForReadyRead(20000))
    while (run.canReadLine()) measured += run.readLine().startsWith("measured");
  ASSERT_GE(measured, 5);
  run.kill();
  run.waitForFinished();
  EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(Sql("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Rows("MeasureSequence"), 0);
  EXPECT_EQ(Rows("Sample"), 0);
  EXPECT_TRUE(NewModel()->GetHistory().isEmpty());
}

// Runs measure and store while another thread keeps reading the history
// and the current sequence (the thread sanitizer's configuration checks
// the locking).
TEST_F(ModelTest, RunsGoOnWhileTheHistoryIsRead) {
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile(kColours)));
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!done) {
      model->GetHistory();
      model->GetCurrentResults();
      model->GetCurrentAverageDeltaE2000();
      ++reads;
    }
  });
  for (int i = 0; i < 3; ++i) RunMeasurement(*model);
  done = true;
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(model->GetHistory().size(), 3);
  EXPECT_EQ(counts_[Messages::MeasurementFinished], 3);
}

// While another program holds the database, the finished run waits to be
// stored; the windows still get their answers meanwhile (the run shows
// without an id), and the run is stored once the database is free.
TEST_F(ModelTest, AStoreWaitingForTheDatabaseHoldsUpNoReader) {
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile(kColours)));
  std::atomic<bool> locked{false};
  RunOutcome seen;
  int seenId = 0;
  std::thread holder([&] {
    {
      QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "holder");
      other.setDatabaseName(QString::fromStdString(DatabasePath()));
      EXPECT_TRUE(other.open());
      EXPECT_TRUE(QSqlQuery(other).exec("BEGIN EXCLUSIVE"));
      locked = true;
      while (model->GetCurrentResults().size() < kColours.size() && model->GetRunOutcome().state == RunState::Running)
        std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the store has begun and waits
      seen = model->GetRunOutcome();
      seenId = model->GetCurrentSequenceId();
      QSqlQuery(other).exec("ROLLBACK");
      other.close();
    }
    QSqlDatabase::removeDatabase("holder");
  });
  while (!locked) std::this_thread::yield();
  RunMeasurement(*model);
  holder.join();
  EXPECT_EQ(seen.state, RunState::Running);
  EXPECT_EQ(seenId, -1);
  EXPECT_EQ(model->GetRunOutcome().state, RunState::Finished);
  EXPECT_GT(model->GetCurrentSequenceId(), 0);
  EXPECT_EQ(Rows("MeasureSequence"), 1);
}

}  // namespace

namespace {

TEST_F(ModelTest, ASecondStartEndsTheRunningOneFirst) {
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile(kColours)));
  model->SetMonitorProfile(File(ProfilePath()));
  model->StartMeasurement();  // nobody acknowledges: it waits for its first colour
  model->StartMeasurement();
  Deliver();
  EXPECT_EQ(counts_[Messages::MeasurementFinished], 1);
  EXPECT_EQ(model->GetRunOutcome().state, RunState::Running);
  model->StopMeasurement();
}

// The light of the simulated display in front of the colorimeter (the
// panel the stand-in shows colours on) as XYZ.
std::array<double, 3> DisplayLight(double r, double g, double b) {
  ManualClock clock;
  const VirtualYxy light = VirtualMonitor(&clock, VirtualPanelChosen()).Measure(r, g, b);
  return {light.x / light.y * light.Y, light.Y, (1 - light.x - light.y) / light.y * light.Y};
}

// A display that shows its profile's colours exactly measures as them,
// white and black included: the profile (made by lcms2 from the panel's
// physics) against every colour Vxcheck measured, with exact readings,
// judged by lcms2.  Below 0.05 dE00; the black, where the colour world's
// 16-bit steps are coarsest (a few hundredths of a unit), below 0.1.
TEST_F(ModelTest, ADisplayShowingItsProfileExactlyMeasuresAsIt) {
  const std::string profile = ProfilePath() + ".exact.icc";
  WriteAdditiveDisplayProfile(profile, {DisplayLight(0, 0, 0), DisplayLight(1, 0, 0), DisplayLight(0, 1, 0),
                                        DisplayLight(0, 0, 1)}, 2.2);
  UseProfile(profile);
  const std::vector<RGBTriple> colours = {{255, 255, 255}, {0, 0, 0},       {255, 0, 0},    {0, 255, 0},
                                          {0, 0, 255},     {255, 255, 0},   {0, 255, 255},  {192, 192, 192},
                                          {128, 128, 128}, {64, 64, 64},    {200, 120, 80}, {12, 200, 90}};
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile(colours)));
  RunMeasurement(*model);
  const std::vector<ResultRow> rows = model->GetCurrentResults();
  ASSERT_EQ(rows.size(), colours.size());
  for (const ResultRow& row : rows) {
    const auto expected = ReferenceLab(profile, row.displayed.r, row.displayed.g, row.displayed.b);
    const cmsCIELab promised{expected[0], expected[1], expected[2]};
    const cmsCIELab measured{row.measuredLab[0], row.measuredLab[1], row.measuredLab[2]};
    const bool black = row.displayed == RGBTriple{0, 0, 0};
    EXPECT_LT(cmsCIE2000DeltaE(&promised, &measured, 1, 1, 1), black ? 0.1 : 0.05)
        << int(row.displayed.r) << "," << int(row.displayed.g) << "," << int(row.displayed.b);
  }
}

// The white is the reference of every patch.  With readings that scatter
// as the colorimeter states it (0.4 % of a reading), the white a run keeps
// lies much closer to the display's (its physics) than one reading would:
// over twelve seeds the root mean square error of its X, Y and Z stays
// below 0.2 %.
TEST_F(ModelTest, TheWhiteOfARunIsNotOneScatteredReading) {
  const std::array<double, 3> white = DisplayLight(1, 1, 1);
  double squares = 0;
  int count = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    OrvixSimulationSetScatter(1, seed);
    auto model = NewModel();
    model->SetReferenceFile(File(ReferenceFile({kColours[3]})));
    RunMeasurement(*model);
    const QStringList kept = QString::fromStdString(
        Sql("SELECT c.Value0, c.Value1, c.Value2 FROM MeasureSequence s JOIN ColorVector c ON c.ID = "
            "s.WhitePointTristimulusID ORDER BY s.ID DESC LIMIT 1")).split('|');
    ASSERT_EQ(kept.size(), 3) << seed;
    for (int i = 0; i < 3; ++i, ++count) squares += std::pow(kept[i].toDouble() / white[size_t(i)] - 1, 2);
  }
  OrvixSimulationSetScatter(0, 0);
  EXPECT_LT(std::sqrt(squares / count), 0.002);
}

// A copy of the profile of the class, the suite's own or the maker's.
std::string ProfileVariant(const std::string& profile, const char* deviceClass, bool suite) {
  const std::string path = profile + "." + deviceClass + (suite ? ".suite" : "") + ".icc";
  QFile::copy(QString::fromStdString(profile), QString::fromStdString(path));
  StampDeviceClass(path, deviceClass);
  if (suite) StampSuiteCreator(path);
  return path;
}

// A copy of the display profile whose header says it is a grey one.
std::string GreyVariant(const std::string& profile, bool suite) {
  const std::string path = ProfileVariant(profile, "mntr", suite) + ".grey.icc";
  QFile::copy(QString::fromStdString(profile), QString::fromStdString(path));
  if (suite) StampSuiteCreator(path);
  StampColorSpace(path, "GRAY");
  return path;
}

// A damaged copy of the profile.
std::string DamagedVariant(const std::string& profile, ProfileDamage damage, bool suite) {
  const std::string path = ProfileVariant(profile, "mntr", suite) + ".damaged" + std::to_string(int(damage)) + ".icc";
  QFile::copy(QString::fromStdString(profile), QString::fromStdString(path));
  if (suite) StampSuiteCreator(path);
  DamageProfile(path, damage);
  return path;
}

// What a profile is to a validation, by its header: its class first
// (another device's profile is no display's, whoever made it), then its
// maker (the windows validate only the suite's own); a file whose header,
// tag table or tags do not read is damaged, whoever made it, and so is one of
// ours that gives no Lab of RGB colours; another maker's grey one is sound.
TEST_F(ModelTest, ProfilesAreKnownByTheirClassAndMaker) {
  const std::vector<std::pair<std::string, ProfileFitness>> cases = {
      {DamagedVariant(ProfilePath(), ProfileDamage::CutOff, true), ProfileFitness::Damaged},
      {DamagedVariant(ProfilePath(), ProfileDamage::SizeBeyondFile, true), ProfileFitness::Damaged},
      {DamagedVariant(ProfilePath(), ProfileDamage::TagBeyondFile, true), ProfileFitness::Damaged},
      {DamagedVariant(ProfilePath(), ProfileDamage::TagBeyondFile, false), ProfileFitness::Damaged},
      {ProfileVariant(ProfilePath(), "mntr", true), ProfileFitness::Display},
      {ProfilePath(), ProfileFitness::NotSuite},
      {GreyVariant(ProfilePath(), false), ProfileFitness::NotSuite},
      {GreyVariant(ProfilePath(), true), ProfileFitness::Damaged},
      {ProfileVariant(ProfilePath(), "scnr", true), ProfileFitness::InputDevice},
      {ProfileVariant(ProfilePath(), "scnr", false), ProfileFitness::InputDevice},
      {ProfileVariant(ProfilePath(), "prtr", true), ProfileFitness::OutputDevice},
      {ProfileVariant(ProfilePath(), "link", true), ProfileFitness::OtherClass},
      {ProfilePath() + ".missing", ProfileFitness::NotSuite},
      {"", ProfileFitness::NoProfile},
      {std::string(1024, 'x'), ProfileFitness::PathTooLong},
  };
  for (const auto& [path, fitness] : cases) EXPECT_EQ(CheckDisplayProfile(path), fitness) << path.substr(0, 80);
}

// A scanner's or a printer's profile of the display, or a damaged one, is
// refused by name before anything is shown or measured; nothing is stored.
TEST_F(ModelTest, AnotherDevicesProfileIsRefusedBeforeMeasuring) {
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile(kColours)));
  const std::vector<std::pair<std::string, const char*>> cases = {
      {ProfileVariant(ProfilePath(), "scnr", true), "is not a display profile"},
      {ProfileVariant(ProfilePath(), "prtr", true), "is not a display profile"},
      {DamagedVariant(ProfilePath(), ProfileDamage::TagBeyondFile, true), "is damaged"},
  };
  for (const auto& [profile, what] : cases) {
    UseProfile(profile);
    RunMeasurement(*model);
    const RunOutcome outcome = model->GetRunOutcome();
    EXPECT_EQ(outcome.state, RunState::Failed) << profile;
    EXPECT_EQ(outcome.text, "The profile \"" + profile + "\" " + what);
  }
  EXPECT_EQ(counts_[Messages::ShowColor], 0);
  EXPECT_EQ(counts_[Messages::MeasurementFinished], int(cases.size()));
  EXPECT_EQ(Rows("MeasureSequence"), 0);
}

}  // namespace

namespace {

// A reading that the window could not watch closely enough is taken again,
// up to Model::kRetakes times for a colour: those runs are stored as if
// each colour had been read once; a colour whose reading is never watched
// closely enough stops the run as too busy, nothing of it stored.
TEST_F(ModelTest, AReadingTheWindowCouldNotWatchIsTakenAgainUntilTheComputerIsTooBusy) {
  const std::vector<RGBTriple> colours = {{255, 0, 0}, {0, 0, 255}};
  for (const int retakes : {1, Model::kRetakes}) {
    SCOPED_TRACE(retakes);
    std::map<int, int> retaken;  // by the colour's red, green and blue
    retake_ = [&](const RGBTriple& c) { return ++retaken[c.r << 16 | c.g << 8 | c.b] <= retakes; };
    auto model = NewModel();
    model->SetReferenceFile(File(ReferenceFile(colours)));
    const int shownBefore = counts_[Messages::ShowColor];
    const int storedBefore = Rows("MeasureSequence");
    RunMeasurement(*model);
    EXPECT_EQ(model->GetRunOutcome().state, RunState::Finished);
    EXPECT_EQ(counts_[Messages::ShowColor] - shownBefore, (retakes + 1) * int(2 + colours.size()));
    EXPECT_EQ(Rows("MeasureSequence"), storedBefore + 1);
    EXPECT_EQ(model->GetCurrentResults().size(), colours.size());
  }
  retake_ = [](const RGBTriple& c) { return c.r == 0 && c.g == 0 && c.b == 255; };
  auto model = NewModel();
  model->SetReferenceFile(File(ReferenceFile(colours)));
  const int storedBefore = Rows("MeasureSequence");
  RunMeasurement(*model);
  EXPECT_EQ(model->GetRunOutcome().state, RunState::Stopped);
  EXPECT_EQ(int(model->GetRunOutcome().stop), int(StopCause::TooBusy));
  EXPECT_EQ(Rows("MeasureSequence"), storedBefore);
}

}  // namespace
