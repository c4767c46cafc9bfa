#include "framework/core/parallel_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Fixes the thread count for one test and restores the default after it.
struct FixedThreads {
  explicit FixedThreads(int32_t n) { QsaSetImageThreads(n); }
  ~FixedThreads() { QsaSetImageThreads(0); }
};

constexpr int64_t kWideRow = kQsaPixelsPerThread;  // every row pays for a thread of its own

}  // namespace

TEST(ParallelRows, ThreadCountIsFixedOrTheProcessors) {
  {
    FixedThreads fixed(3);
    EXPECT_EQ(QsaImageThreads(), 3);
  }
  EXPECT_GE(QsaImageThreads(), 1);
  QsaSetImageThreads(-5);
  EXPECT_GE(QsaImageThreads(), 1);
  QsaSetImageThreads(0);
}

// Every row is worked once, whatever the thread count, and the rows are
// reported in order on the calling thread.
TEST(ParallelRows, RowsAreWorkedOnceAndReportedInOrder) {
  for (int32_t threads : {1, 2, 4, 8}) {
    for (int32_t rows : {1, 7, 100, 1001}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << rows << " rows");
      FixedThreads fixed(threads);
      std::vector<std::atomic<int>> worked(static_cast<size_t>(rows));
      std::vector<int32_t> reported;
      const std::thread::id caller = std::this_thread::get_id();
      bool reportsOnCaller = true;
      const QsaStatus status = QsaRunRowBands(
          rows, kWideRow,
          [&](int32_t first, int32_t end) {
            for (int32_t r = first; r < end; ++r) ++worked[size_t(r)];
            return kQsaOk;
          },
          [&](int32_t row) {
            reportsOnCaller = reportsOnCaller && std::this_thread::get_id() == caller;
            EXPECT_EQ(worked[size_t(row)].load(), 1) << "row " << row << " reported before it was worked";
            reported.push_back(row);
            return kQsaOk;
          });
      EXPECT_EQ(status, kQsaOk);
      EXPECT_TRUE(reportsOnCaller);
      ASSERT_EQ(reported.size(), size_t(rows));
      for (int32_t r = 0; r < rows; ++r) {
        EXPECT_EQ(reported[size_t(r)], r);
        EXPECT_EQ(worked[size_t(r)].load(), 1) << "row " << r;
      }
    }
  }
}

// A non-zero answer of the row callback stops the run: it is the status
// and no later row is reported; one thread works no row after it.
TEST(ParallelRows, AnAnswerStopsTheRun) {
  for (int32_t threads : {1, 4}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    FixedThreads fixed(threads);
    std::atomic<int> worked{0};
    std::vector<int32_t> reported;
    const QsaStatus status = QsaRunRowBands(
        400, kWideRow,
        [&](int32_t first, int32_t end) {
          worked += end - first;
          return kQsaOk;
        },
        [&](int32_t row) {
          reported.push_back(row);
          return row == 37 ? kQsaCancelled : kQsaOk;
        });
    EXPECT_EQ(status, kQsaCancelled);
    ASSERT_EQ(reported.size(), 38u);
    EXPECT_EQ(reported.back(), 37);
    if (threads == 1) {
      EXPECT_EQ(worked.load(), 38);
    }
  }
}

TEST(ParallelRows, AFailingBandIsTheStatus) {
  for (int32_t threads : {1, 4}) {
    FixedThreads fixed(threads);
    std::atomic<int> reportedAfter{0};
    const QsaStatus status = QsaRunRowBands(
        300, kWideRow, [](int32_t first, int32_t end) { return first <= 150 && 150 < end ? kQsaOutOfMemory : kQsaOk; },
        [&](int32_t row) {
          if (row >= 150) ++reportedAfter;
          return kQsaOk;
        });
    EXPECT_EQ(status, kQsaOutOfMemory) << threads << " threads";
    EXPECT_EQ(reportedAfter.load(), 0) << threads << " threads";
  }
}

// Small images stay on the calling thread: the split would cost more than
// it saves.
TEST(ParallelRows, SmallImagesStayOnTheCallingThread) {
  FixedThreads fixed(8);
  const std::thread::id caller = std::this_thread::get_id();
  bool onCaller = true;
  QsaRunRowBands(64, 16, [&](int32_t, int32_t) {
    onCaller = onCaller && std::this_thread::get_id() == caller;
    return kQsaOk;
  }, nullptr);
  EXPECT_TRUE(onCaller);
  EXPECT_EQ(QsaRunRowBands(0, kWideRow, [](int32_t, int32_t) { return kQsaAnsweredNo; }, nullptr), kQsaOk);
}
