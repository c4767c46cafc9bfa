#include "framework/core/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<int32_t> gImageThreads{0};

constexpr int32_t kMaxImageThreads = 64;

int32_t ThreadsFor(int32_t rows, int64_t pixelsPerRow) {
  const int64_t byWork = int64_t(rows) * std::max<int64_t>(pixelsPerRow, 0) / kQsaPixelsPerThread;
  return int32_t(std::max<int64_t>(1, std::min<int64_t>({int64_t(QsaImageThreads()), byWork, int64_t(rows)})));
}

// Several bands per thread, so that threads slowed by others' work still
// end together.
int32_t RowsPerBand(int32_t rows, int32_t threads) { return std::max(1, rows / (threads * 8)); }

// The bands of one run: handed out in order, finished in any order,
// reported in order by the calling thread.
class RowBands {
 public:
  RowBands(int32_t rows, int32_t rowsPerBand, const QsaRowBandWork& work)
      : rows_(rows), rowsPerBand_(rowsPerBand), bands_((rows + rowsPerBand - 1) / rowsPerBand), work_(work),
        finished_(size_t(bands_)) {}

  // A helper thread: works bands until none is left or the run stopped.
  void Work() {
    int32_t band = 0;
    while (Claim(&band)) Finish(band, RunBand(band));
  }

  // The calling thread: works bands too, and between them reports the
  // rows of the bands finished so far in order.
  QsaStatus Drive(const QsaRowDone& done) {
    for (int32_t reported = 0; reported < bands_;) {
      int32_t band = 0;
      const bool claimed = Claim(&band);
      if (claimed) Finish(band, RunBand(band));
      std::unique_lock<std::mutex> lock(mutex_);
      if (!claimed) changed_.wait(lock, [&] { return stopped_ || finished_[size_t(reported)]; });
      if (stopped_) break;
      int32_t ready = reported;
      while (ready < bands_ && finished_[size_t(ready)]) ++ready;
      lock.unlock();
      for (; reported < ready; ++reported)
        if (QsaStatus status = ReportBand(reported, done)) {
          Stop(status);
          break;
        }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return running_ == 0; });
    return status_;
  }

 private:
  bool Claim(int32_t* band) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_ || next_ >= bands_) return false;
    *band = next_++;
    ++running_;
    return true;
  }

  QsaStatus RunBand(int32_t band) const {
    const int32_t first = band * rowsPerBand_;
    return work_(first, std::min(rows_, first + rowsPerBand_));
  }

  void Finish(int32_t band, QsaStatus status) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_[size_t(band)] = 1;
      --running_;
      StopLocked(status);
    }
    changed_.notify_all();
  }

  void Stop(QsaStatus status) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      StopLocked(status);
    }
    changed_.notify_all();
  }

  void StopLocked(QsaStatus status) {
    if (status == kQsaOk || stopped_) return;
    stopped_ = true;
    status_ = status;
  }

  QsaStatus ReportBand(int32_t band, const QsaRowDone& done) const {
    if (!done) return kQsaOk;
    const int32_t end = std::min(rows_, (band + 1) * rowsPerBand_);
    for (int32_t row = band * rowsPerBand_; row < end; ++row)
      if (QsaStatus status = done(row)) return status;
    return kQsaOk;
  }

  const int32_t rows_, rowsPerBand_, bands_;
  const QsaRowBandWork& work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<char> finished_;  // by band, under mutex_
  int32_t next_ = 0, running_ = 0;
  bool stopped_ = false;
  QsaStatus status_ = kQsaOk;
};

// One thread: row after row, each reported as soon as it is done.
QsaStatus RunRowByRow(int32_t rows, const QsaRowBandWork& work, const QsaRowDone& done) {
  for (int32_t row = 0; row < rows; ++row) {
    if (QsaStatus status = work(row, row + 1)) return status;
    if (done)
      if (QsaStatus status = done(row)) return status;
  }
  return kQsaOk;
}

}  // namespace

void QsaSetImageThreads(int32_t n) { gImageThreads = std::clamp(n, 0, kMaxImageThreads); }

int32_t QsaImageThreads() {
  if (const int32_t fixed = gImageThreads) return fixed;
  const auto cores = int32_t(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMaxImageThreads);
}

QsaStatus QsaRunRowBands(int32_t rows, int64_t pixelsPerRow, const QsaRowBandWork& work, const QsaRowDone& done) {
  if (rows <= 0) return kQsaOk;
  const int32_t threads = ThreadsFor(rows, pixelsPerRow);
  if (threads == 1) return RunRowByRow(rows, work, done);
  RowBands bands(rows, RowsPerBand(rows, threads), work);
  std::vector<std::thread> helpers;
  try {
    for (int32_t t = 1; t < threads; ++t) helpers.emplace_back([&bands] { bands.Work(); });
  } catch (const std::system_error&) {
    // Fewer helpers than asked for: the bands still all get done.
  }
  const QsaStatus status = bands.Drive(done);
  for (std::thread& helper : helpers) helper.join();
  return status;
}
