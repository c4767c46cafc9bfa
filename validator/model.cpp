#include "validator/model.h"

#include <QFileInfo>

#include "metrics/utilities/exceptions.h"
#include "validator/instrument.h"
#include "validator/message_broker.h"
#include "validator/profile_fitness.h"
#include "validator/reference_file.h"

using Norvane::Utilities::Exceptions::RuntimeException;
using Lock = std::lock_guard<std::mutex>;

namespace {

const char* const kThreadStopped = "Thread stopped";
// The white is the reference of every patch: it is read this many times
// and taken as their mean, so that the scatter of one reading does not
// shift every patch of the run.
constexpr int kWhiteReadings = 9;

Norvane::Ochra::KvColorVector MeanEmissionXYZ(int readings) {
  Norvane::Ochra::KvColorVector mean = MeasureEmissionXYZ();
  for (int n = 1; n < readings; ++n) {
    const Norvane::Ochra::KvColorVector reading = MeasureEmissionXYZ();
    for (std::uint16_t i = 0; i < 3; ++i) mean[i] += reading[i];
  }
  for (std::uint16_t i = 0; i < 3; ++i) mean[i] /= float(readings);
  return mean;
}

}  // namespace

Model::Model(ModelTiming timing)
    : timing_(timing),
      historyViewMode_(std::make_shared<HistoryViewModeYear>()),
      database_(std::make_unique<Database>()) {
  pollThread_ = std::make_shared<std::thread>(&Model::PollDevice, this);
}

Model::~Model() {
  {
    Lock hold(controllerLock_);
    stopMeasurement_ = true;
  }
  {
    Lock wake(pollWakeLock_);
    stopPoll_ = true;
  }
  pollWake_.notify_all();
  pollThread_->join();
  if (measurementThread_) measurementThread_->join();
  database_.reset();
}

// --- Reference file, instrument and profile ---------------------------------

void Model::SetReferenceFile(const File& file) {
  {
    Lock hold(controllerLock_);
    ReadReferenceColours(file);
    referenceFile_ = std::make_shared<File>(file);
  }
  MessageBroker::Post(Messages::ReferenceFileChanged);
}

std::shared_ptr<Model::File> Model::GetReferenceFile() {
  Lock hold(controllerLock_);
  return referenceFile_ ? std::make_shared<File>(*referenceFile_) : nullptr;
}

std::string Model::GetDeviceName() {
  Lock hold(controllerLock_);
  return deviceName_;
}

int Model::GetInstrumentKind() {
  Lock hold(controllerLock_);
  return ::GetInstrumentKind();
}

void Model::SetScreenType(const std::string& screenType) {
  Lock hold(controllerLock_);
  SetInstrumentScreenType(screenType);
}

void Model::Calibrate() { CalibrateInstrument(); }

void Model::SetMonitorProfile(const File& file) {
  Lock hold(controllerLock_);
  monitorProfile_ = std::make_shared<File>(file);
}

// --- Device poll --------------------------------------------------------------

void Model::PollDevice() {
  while (!stopPoll_) {
    const std::string name = DetectInstrument();
    bool changed = false;
    {
      Lock hold(controllerLock_);
      if (name != deviceName_) {
        deviceName_ = name;
        changed = true;
      }
    }
    if (changed) MessageBroker::Post(Messages::DeviceChanged);
    std::unique_lock<std::mutex> wait(pollWakeLock_);
    pollWake_.wait_for(wait, timing_.pollPeriod, [this] { return stopPoll_.load(); });
  }
}

// --- Measurement run -----------------------------------------------------------

void Model::StartMeasurement() {
  if (measurementThread_) {
    {
      Lock hold(controllerLock_);
      stopMeasurement_ = true;
    }
    measurementThread_->join();
  }
  Lock hold(controllerLock_);
  stopMeasurement_ = false;
  stopCause_ = StopCause::User;
  colorAcknowledged_ = false;
  runOutcome_ = RunOutcome{RunState::Running, std::string()};
  measurementThread_ = std::make_shared<std::thread>(&Model::MeasurementRun, this);
}

bool Model::IsMeasuring() {
  Lock hold(controllerLock_);
  return runOutcome_.state == RunState::Running;
}

void Model::StopMeasurement(StopCause cause) {
  Lock hold(controllerLock_);
  if (!stopMeasurement_) stopCause_ = cause;
  stopMeasurement_ = true;
}

RGBTriple Model::GetColorToShow() {
  Lock hold(controllerLock_);
  return colorToShow_;
}

void Model::AcknowledgeColor() {
  Lock hold(controllerLock_);
  colorAcknowledged_ = true;
}

void Model::RetakeReading() {
  Lock hold(controllerLock_);
  colorAcknowledged_ = true;
  retake_ = true;
}

RunOutcome Model::GetRunOutcome() {
  Lock hold(controllerLock_);
  return runOutcome_;
}

// Shows the colour and reads it until a reading counts.
template <typename Read>
auto Model::ReadWhileShown(const RGBTriple& colour, Read read) {
  for (int retakes = 0;; ++retakes) {
    ShowColorAndWait(colour);
    auto reading = read();
    if (ConfirmColorShown()) return reading;
    if (retakes == kRetakes) {
      StopMeasurement(StopCause::TooBusy);
      throw RuntimeException(kThreadStopped, "");
    }
  }
}

// The whole run is measured in memory and stored in one transaction when
// it has finished; a run that fails or is stopped leaves no trace in the
// database and is reported through its outcome, as is a finished run that
// the history did not take.  The reference file and the profile are
// checked before anything is measured.  Message 5 ends every run.
void Model::MeasurementRun() {
  try {
    const std::string instrument = DetectInstrument() + "/" + GetInstrumentSerialNumber();
    const std::vector<RGBTriple> colours = ColoursToMeasure();
    StartSequence(instrument);
    if (::GetInstrumentKind() == 4) ReadWhileShown(RGBTriple{255, 255, 255}, [] {
      CalibrateInstrument();
      return true;
    });
    MeasureWhiteAndBlack();
    for (const RGBTriple& colour : colours) MeasureColor(colour);
    FinishRun();
  } catch (const RuntimeException& e) {
    const std::string text = e.GetStandardMessage();
    FailRun(text == kThreadStopped ? RunState::Stopped : RunState::Failed, text);
  } catch (const std::exception& e) {
    FailRun(RunState::Failed, e.what());
  }
  MessageBroker::Post(Messages::MeasurementFinished);
}

void Model::ShowColorAndWait(const RGBTriple& colour) {
  {
    Lock hold(controllerLock_);
    colorToShow_ = colour;
    colorAcknowledged_ = false;
  }
  MessageBroker::Post(Messages::ShowColor);
  AwaitAcknowledgement();
  std::this_thread::sleep_for(timing_.settle);
}

// A reading counts only when the colour stayed on the screen while it was
// taken: the measure window confirms it, asks for it again, or stops the
// run.  True when it counts.
bool Model::ConfirmColorShown() {
  {
    Lock hold(controllerLock_);
    colorAcknowledged_ = false;
    retake_ = false;
  }
  MessageBroker::Post(Messages::ColorMeasured);
  AwaitAcknowledgement();
  Lock hold(controllerLock_);
  return !retake_;
}


void Model::AwaitAcknowledgement() {
  for (;;) {
    {
      Lock hold(controllerLock_);
      if (stopMeasurement_) throw RuntimeException(kThreadStopped, "");
      if (colorAcknowledged_) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// After white and black the growing run is the current sequence.
void Model::MeasureWhiteAndBlack() {
  const auto white = ReadWhileShown(RGBTriple{255, 255, 255}, [] { return MeanEmissionXYZ(kWhiteReadings); });
  const auto black = ReadWhileShown(RGBTriple{0, 0, 0}, [] { return MeasureEmissionXYZ(); });
  {
    Lock hold(controllerLock_);
    runSequence_->SetWhitePoint(white);
    runSequence_->SetBlackPoint(black);
    currentSequence_ = runSequence_;
  }
  MessageBroker::Post(Messages::CurrentSequenceChanged);
}

std::vector<RGBTriple> Model::ColoursToMeasure() {
  const std::shared_ptr<File> reference = GetReferenceFile();
  if (!reference) throw RuntimeException("No reference file", "");
  return ReadReferenceColours(*reference);
}

// Another device's profile is no measure of the display, nor is a damaged
// one; one larger than the history keeps is refused before it is read.
void Model::StartSequence(const std::string& instrument) {
  Lock hold(controllerLock_);
  if (!monitorProfile_) throw RuntimeException("No monitor profile", "");
  const std::string path = monitorProfile_->GetAbsoluteName();
  const ProfileFitness fitness = CheckDisplayProfile(path);
  if (fitness == ProfileFitness::Damaged) throw RuntimeException("The profile \"" + path + "\" is damaged", "");
  if (IsRefusedProfile(fitness))
    throw RuntimeException("The profile \"" + path + "\" is not a display profile", "");
  const qint64 size = QFileInfo(QString::fromLocal8Bit(path.c_str())).size();
  if (size > kLargestStoredProfile)
    throw RuntimeException("The history of validations cannot take a run on this profile: " +
                               ProfileTooLarge(path, size) + ". Validate the display against a smaller profile of it",
                           "");
  runSequence_ = std::make_shared<MeasureSequence>(*monitorProfile_, instrument);
}

// A stop asked for while the instrument read (the colour may have left the
// screen meanwhile) ends the run without the reading.
void Model::MeasureColor(const RGBTriple& triple) {
  const auto xyz = ReadWhileShown(triple, [] { return MeasureEmissionXYZ(); });
  {
    Lock hold(controllerLock_);
    if (stopMeasurement_) throw RuntimeException(kThreadStopped, "");
    runSequence_->AddSample(triple, xyz);
  }
  MessageBroker::Post(Messages::CurrentSequenceChanged);
}

void Model::FinishRun() {
  std::shared_ptr<MeasureSequence> run;
  {
    Lock hold(controllerLock_);
    run = runSequence_;
  }
  KeepRun(*run);
}

// Stores the finished run and tells how that went: Finished, or NotStored
// with the cause the history gave; the run stays the current sequence
// either way.
void Model::KeepRun(MeasureSequence& run) {
  RunOutcome outcome{RunState::Finished, std::string()};
  try {
    StoreRun(run);
  } catch (const std::exception& failure) {
    outcome = RunOutcome{RunState::NotStored, failure.what(), FaultOf(failure)};
  }
  {
    Lock hold(controllerLock_);
    runOutcome_ = outcome;
  }
  MessageBroker::Post(Messages::CurrentSequenceChanged);
  if (outcome.state == RunState::Finished) MessageBroker::Post(Messages::HistoryChanged);
}

// The windows still read the run while it is stored; until the store
// returns it shows as a run without id and creation time.
void Model::StoreRun(MeasureSequence& run) {
  {
    Lock hold(controllerLock_);
    storingRun_ = true;
  }
  try {
    database_->StoreSequence(run);
  } catch (...) {
    Lock hold(controllerLock_);
    storingRun_ = false;
    throw;
  }
  Lock hold(controllerLock_);
  storingRun_ = false;
}

RunOutcome Model::StoreRunAgain() {
  std::shared_ptr<MeasureSequence> run;
  {
    Lock hold(controllerLock_);
    if (runOutcome_.state != RunState::NotStored) return runOutcome_;
    run = runSequence_;
  }
  KeepRun(*run);
  return GetRunOutcome();
}

bool Model::ShowsUnstoredRun() {
  Lock hold(controllerLock_);
  return runOutcome_.state == RunState::NotStored && currentSequence_ && currentSequence_ == runSequence_;
}

// The current sequence's id (-1: none, or not stored yet); the controller
// lock is held.
int Model::CurrentId() const {
  if (!currentSequence_ || (storingRun_ && currentSequence_ == runSequence_)) return -1;
  return currentSequence_->GetId();
}

// A run that did not finish is no longer shown as the current sequence.
void Model::FailRun(RunState state, const std::string& text) {
  bool shown = false;
  {
    Lock hold(controllerLock_);
    runOutcome_ = RunOutcome{state, text, HistoryFault::None, stopCause_};
    shown = currentSequence_ && currentSequence_ == runSequence_;
    if (shown) currentSequence_.reset();
  }
  if (shown) MessageBroker::Post(Messages::CurrentSequenceChanged);
}

// --- Current sequence -------------------------------------------------------------

void Model::SelectSequence(int id) {
  if (IsMeasuring()) return;
  std::shared_ptr<MeasureSequence> loaded = database_->LoadSequence(id);
  {
    Lock hold(controllerLock_);
    currentSequence_ = std::move(loaded);
  }
  MessageBroker::Post(Messages::CurrentSequenceChanged);
}

void Model::DeleteSequence(int id) {
  database_->DeleteSequence(id);
  MessageBroker::Post(Messages::HistoryChanged);
  Lock hold(controllerLock_);
  if (currentSequence_ && CurrentId() == id) {
    currentSequence_.reset();
    MessageBroker::Post(Messages::CurrentSequenceChanged);
  }
}

int Model::GetCurrentSequenceId() {
  Lock hold(controllerLock_);
  return CurrentId();
}

std::vector<ResultRow> Model::GetCurrentResults() {
  Lock hold(controllerLock_);
  return currentSequence_ ? currentSequence_->GetResults() : std::vector<ResultRow>();
}

std::optional<double> Model::GetCurrentAverageDeltaE2000() {
  Lock hold(controllerLock_);
  if (!currentSequence_ || !currentSequence_->HasSamples()) return std::nullopt;
  return currentSequence_->GetAverageDeltaE2000();
}

std::string Model::GetCurrentProfileName() {
  Lock hold(controllerLock_);
  return currentSequence_ ? currentSequence_->GetProfile().name : std::string();
}

std::string Model::GetCurrentCreationDateTime() {
  Lock hold(controllerLock_);
  return CurrentId() > 0 ? currentSequence_->GetCreationDateTime() : std::string();
}

// --- History -------------------------------------------------------------------------

void Model::SetHistoryViewMode(const std::shared_ptr<HistoryViewMode>& viewMode) {
  Lock hold(controllerLock_);
  historyViewMode_ = viewMode;
  MessageBroker::Post(Messages::HistoryChanged);
}

std::shared_ptr<HistoryViewMode> Model::GetHistoryViewMode() {
  Lock hold(controllerLock_);
  return historyViewMode_ ? historyViewMode_->Clone() : nullptr;
}

void Model::StepHistoryForward() {
  Lock hold(controllerLock_);
  if (!historyViewMode_) return;
  historyViewMode_->StepForward();
  MessageBroker::Post(Messages::HistoryChanged);
}

void Model::StepHistoryBack() {
  Lock hold(controllerLock_);
  if (!historyViewMode_) return;
  historyViewMode_->StepBack();
  MessageBroker::Post(Messages::HistoryChanged);
}

QList<HistoryDataPoint> Model::GetHistory() {
  const std::shared_ptr<HistoryViewMode> viewMode = GetHistoryViewMode();
  if (!viewMode) throw RuntimeException("No history window", "");
  return database_->GetHistory(*viewMode);
}

QList<HistoryDataPoint> Model::GetRunsOnProfileOf(int id) { return database_->GetRunsOnProfileOf(id); }
