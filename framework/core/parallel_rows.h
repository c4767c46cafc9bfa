#pragma once
// Image work split over worker threads by bands of rows.  Each band is
// worked on by one thread at a time and the per-row callbacks are made on
// the calling thread in row order, so a result never depends on the
// thread count and a progress display sees the rows as one thread would.
#include <cstdint>
#include <functional>

#include "framework/core/status.h"

// The threads image work may use: n > 0 fixes the count (tests and
// benchmarks), 0 returns to the processor count.
void QsaSetImageThreads(int32_t n);
int32_t QsaImageThreads();

// Converts rows [first, end); a non-zero status stops the run.
using QsaRowBandWork = std::function<QsaStatus(int32_t first, int32_t end)>;
// Called after row `row` once it and every row before it are done.
using QsaRowDone = std::function<QsaStatus(int32_t row)>;

// Runs work over rows [0, rows) in bands on up to QsaImageThreads() threads
// (the calling thread among them), more than one only when the rows hold
// at least kQsaPixelsPerThread pixels per thread (pixelsPerRow 0 keeps the
// run on the calling thread).  done (may be empty) follows
// each row.  The first non-zero status of work or done is returned: no
// band starts after it, and bands already started finish.
QsaStatus QsaRunRowBands(int32_t rows, int64_t pixelsPerRow, const QsaRowBandWork& work, const QsaRowDone& done);

// The pixels per thread from which a run is split (about a tenth of a
// millisecond of table lookups).
inline constexpr int64_t kQsaPixelsPerThread = 1 << 16;
