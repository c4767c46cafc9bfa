#pragma once
// The controller of the validation program: the application state, the
// database handle, the device poll thread and the measurement thread.
// Windows call it on the user-interface thread; the worker threads reach
// the windows only through the message broker.
//
// Lock order, everywhere: the controller lock, then the process-wide
// instrument lock (instrument.h), then the database thread's caller lock
// and state lock (database_thread.h).  The instrument functions and the
// database thread never take the controller lock, and the controller lock
// is never held while waiting for the database thread, so that a slow or
// busy database holds up neither the windows nor the worker threads.
#include <QList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "metrics/utilities/file_system.h"
#include "validator/database_thread.h"
#include "validator/history_fault.h"
#include "validator/history_view_mode.h"
#include "validator/measure_sequence.h"
#include "validator/rgb_triple.h"

// How a run ended: a run is stored only when it finished.  A finished run
// that the history did not take stays the current sequence (NotStored),
// to be stored again or at least read.
enum class RunState { None, Running, Finished, Failed, Stopped, NotStored };

// Why a run was stopped: the user asked for it (Stop, Escape) or closed
// its measure window; its colours left the screen under the instrument:
// the measure window hidden or no longer exposed, minimised, on a desktop
// not shown, moved from where it lay when the run's first colour was
// shown, rolled up to its title bar, another window over its patch area,
// or the screen did not show the colour all over it for another reason
// (something drawn over it); or the computer was too busy for the window
// to watch its patch while a colour was read, again and again.
enum class StopCause {
  User,
  WindowClosed,
  ColoursOffScreen,
  WindowMoved,
  PatchNotShown,
  Minimised,
  OtherDesktop,
  RolledUp,
  Covered,
  TooBusy
};

struct RunOutcome {
  RunState state = RunState::None;
  std::string text;                          // the failure's text for a failed or not stored run
  HistoryFault fault = HistoryFault::None;  // what is wrong with the history, for a run not stored
  StopCause stop = StopCause::User;          // for a stopped run
};


struct ModelTiming {
  std::chrono::milliseconds settle{500};      // the display settles after a colour change
  std::chrono::milliseconds pollPeriod{1000};  // between two device polls
};

class Model {
 public:
  using File = Norvane::Utilities::FileSystem::File;

  explicit Model(ModelTiming timing = ModelTiming());
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  void SetReferenceFile(const File& file);
  std::shared_ptr<File> GetReferenceFile();
  std::string GetDeviceName();
  int GetInstrumentKind();
  void SetScreenType(const std::string& screenType);
  void Calibrate();
  void SetMonitorProfile(const File& file);

  void StartMeasurement();
  // A run goes on: from its start until its outcome is known.
  bool IsMeasuring();
  // The run ends at its next step; a reading taken meanwhile is not kept.
  // The first cause given is the one the outcome tells.
  void StopMeasurement(StopCause cause = StopCause::User);
  RGBTriple GetColorToShow();
  void AcknowledgeColor();
  // The colour's reading just taken is not to be trusted (the window could
  // not watch its patch often enough): it is taken again, and the run is
  // stopped as too busy when that happens kRetakes times over for one colour.
  void RetakeReading();
  static constexpr int kRetakes = 4;
  RunOutcome GetRunOutcome();
  // Stores the finished run that the history did not take (NotStored);
  // returns the outcome, Finished when it is stored now.
  RunOutcome StoreRunAgain();
  // The current sequence is the finished run that the history did not
  // take: replacing it loses its results.
  bool ShowsUnstoredRun();

  // Loads the stored run as the current sequence; during a run nothing
  // replaces the run's own, which the table will show.
  void SelectSequence(int id);
  void DeleteSequence(int id);
  int GetCurrentSequenceId();
  std::vector<ResultRow> GetCurrentResults();
  // Empty when there is no current run or it has no measured colour.
  std::optional<double> GetCurrentAverageDeltaE2000();
  std::string GetCurrentProfileName();
  std::string GetCurrentCreationDateTime();

  void SetHistoryViewMode(const std::shared_ptr<HistoryViewMode>& viewMode);
  std::shared_ptr<HistoryViewMode> GetHistoryViewMode();
  void StepHistoryForward();
  void StepHistoryBack();
  QList<HistoryDataPoint> GetHistory();
  // The runs that share the stored profile of the run (Database).
  QList<HistoryDataPoint> GetRunsOnProfileOf(int id);

 private:
  void PollDevice();
  void MeasurementRun();
  void ShowColorAndWait(const RGBTriple& colour);
  bool ConfirmColorShown();
  template <typename Read>
  auto ReadWhileShown(const RGBTriple& colour, Read read);
  void AwaitAcknowledgement();
  std::vector<RGBTriple> ColoursToMeasure();
  void StartSequence(const std::string& instrument);
  void MeasureWhiteAndBlack();
  void MeasureColor(const RGBTriple& triple);
  void FinishRun();
  void KeepRun(MeasureSequence& run);
  void StoreRun(MeasureSequence& run);
  int CurrentId() const;
  void FailRun(RunState state, const std::string& text);

  const ModelTiming timing_;
  std::shared_ptr<File> referenceFile_;
  std::string deviceName_;
  std::shared_ptr<std::thread> pollThread_;
  std::atomic<bool> stopPoll_{false};
  std::mutex pollWakeLock_;
  std::condition_variable pollWake_;
  std::shared_ptr<std::thread> measurementThread_;
  bool stopMeasurement_ = false;
  StopCause stopCause_ = StopCause::User;
  std::shared_ptr<MeasureSequence> runSequence_;
  std::shared_ptr<MeasureSequence> currentSequence_;
  std::shared_ptr<HistoryViewMode> historyViewMode_;
  RGBTriple colorToShow_;
  bool colorAcknowledged_ = false;
  bool retake_ = false;  // the reading acknowledged last is taken again
  std::shared_ptr<File> monitorProfile_;
  RunOutcome runOutcome_;
  // The run is being stored: its id and creation time are the database
  // thread's until the store returns.
  bool storingRun_ = false;
  std::mutex controllerLock_;
  std::unique_ptr<Database> database_;
};
