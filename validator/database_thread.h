#pragma once
// All database work runs on one thread of its own, which owns the SQLite
// connection.  A caller hands over one command at a time and waits until it
// has run there; a failure comes back as a HistoryError with the
// command's text and what is wrong with the history (Other when the
// history is not at fault).  Lock order: the caller lock, then the state
// lock; the database thread takes only the state lock and never calls back
// into the controller, so waiting here can never deadlock; the controller
// still waits without its own lock, so that the windows are not held up.
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <array>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "metrics/ochra/color_vector.h"
#include "validator/history_data_point.h"
#include "validator/history_fault.h"
#include "validator/history_view_mode.h"
#include "validator/measure_sequence.h"

class QSqlQuery;

// The largest display profile the history keeps with a run.  A run holds
// the profile in memory and the history keeps its bytes once for all the
// runs on it; a run on a larger profile is refused before anything is
// measured.
constexpr qint64 kLargestStoredProfile = qint64(64) << 20;
// The display profile's size (bytes) against that limit, said as the
// reason a run on it cannot be stored.
std::string ProfileTooLarge(const std::string& name, qint64 size);

class DatabaseThread {
 public:
  // Starts the thread and opens (creating when needed) and checks the
  // database; an opening failure is raised here, a HistoryError naming
  // what is wrong.
  DatabaseThread();
  ~DatabaseThread();
  DatabaseThread(const DatabaseThread&) = delete;
  DatabaseThread& operator=(const DatabaseThread&) = delete;

  void ExecuteCommand(const std::function<void()>& command);

  // Stores a whole run in one transaction; sets its id and creation time.
  void StoreSequence(MeasureSequence& sequence);
  void DeleteSequence(int id);
  // Empty when there is no such run; deleted runs load too.
  std::shared_ptr<MeasureSequence> LoadSequence(int id);
  QList<HistoryDataPoint> GetHistory(const HistoryViewMode& viewMode);
  // The runs (not deleted) stored with the profile of the run, which they
  // share, by their time.
  QList<HistoryDataPoint> GetRunsOnProfileOf(int id);

 private:
  void Stop();
  void Run();
  void RunCommand();
  void Open();
  void Close();
  QStringList CreateTables();
  void CheckWritable();

  void DoStoreSequence(MeasureSequence& sequence);
  void DoDeleteSequence(int id);
  void DoLoadSequence(int id, std::shared_ptr<MeasureSequence>& result);
  void DoGetHistory(const HistoryViewMode& viewMode, QList<HistoryDataPoint>& result);
  void DoGetRunsOnProfileOf(int id, QList<HistoryDataPoint>& result);

  void InsertSequence(MeasureSequence& sequence);
  void UpdateSequence(MeasureSequence& sequence);
  // A row of ICCProfile that holds a profile: as its bytes, or (written
  // before) as hexadecimal text.
  struct StoredProfile {
    qint64 id;
    bool bytes;
  };
  int StoreProfile(const ProfileData& profile);
  std::vector<StoredProfile> StoredCopies(const QString& digest, const ProfileData& profile);
  int InsertProfile(const QString& digest, const ProfileData& profile);
  void KeepAsBytes(qint64 id, const std::string& bytes);
  void FoldProfile(qint64 copy, qint64 kept);
  int InsertColorVector(const Norvane::Ochra::KvColorVector& vector);
  int InsertRGB(const RGBTriple& triple);
  int InsertColorVectorRow(const QVariant& space, const QVariant& illumination, const QVariant& observer,
                           const std::array<QVariant, 3>& values);
  void InsertSample(const MeasureSample& sample, int sequenceId);
  void StoreNewSamples(const MeasureSequence& sequence);
  void UpdateAverages(const MeasureSequence& sequence);
  void UpdateWhiteAndBlackPoint(const MeasureSequence& sequence);
  std::string StoredText(qint64 profile);
  void LoadWhiteAndBlackPoint(MeasureSequence& sequence, int whiteId, int blackId);
  void LoadSamples(MeasureSequence& sequence, const QVariant& storedAverage);
  std::map<int, Norvane::Ochra::KvColorVector> LoadColorVectors(const std::vector<int>& ids);
  std::map<int, RGBTriple> LoadRGBValues(const std::vector<int>& ids);

  std::shared_ptr<QSqlDatabase> connection_;
  std::shared_ptr<std::thread> worker_;
  bool mStopDatabaseThread = false;
  std::mutex stateLock_;
  std::mutex callerLock_;
  std::condition_variable commandAvailable_;
  bool mCommandAvailable = false;
  std::condition_variable commandFinished_;
  bool mCommandFinished = false;
  bool failed_ = false;
  std::string failureText_;
  HistoryFault failureFault_ = HistoryFault::None;
  std::function<void()> command_;
};

// The controller's handle on the database thread.
class Database {
 public:
  Database() : thread_(std::make_shared<DatabaseThread>()) {}
  void StoreSequence(MeasureSequence& sequence) { thread_->StoreSequence(sequence); }
  void DeleteSequence(int id) { thread_->DeleteSequence(id); }
  std::shared_ptr<MeasureSequence> LoadSequence(int id) { return thread_->LoadSequence(id); }
  QList<HistoryDataPoint> GetHistory(const HistoryViewMode& viewMode) { return thread_->GetHistory(viewMode); }
  QList<HistoryDataPoint> GetRunsOnProfileOf(int id) { return thread_->GetRunsOnProfileOf(id); }

 private:
  std::shared_ptr<DatabaseThread> thread_;
};
