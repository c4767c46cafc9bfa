#pragma once
// Aligns the Lab samples of one swipe of the hand-held spectrophotometer
// with the strip of the chart it was meant for: missing and extra samples
// are repaired, a backward swipe is put into chart order and a swipe over
// another strip is recognised.  Works on fixed arrays, no heap.
#include <cstdint>

struct QsaMeasData;

constexpr int32_t kVxMaxStripSamples = 100;
constexpr double kVxMissingSample = -1000.0;  // L of a sample not measured

// Quality of an alignment.
enum : int32_t {
  kVxStripAligned = 0,
  kVxStripInnerMissing = 1,  // an inner sample was missing (now white)
  kVxStripEndMissing = 2,    // the first or last sample was missing (now white)
  kVxStripOtherColumn = 3,   // the samples fit another strip of the chart
  kVxStripUnrecognised = 4,  // no acceptable alignment, or too many samples
};

class TVxTarvikCorrelator {
 public:
  virtual ~TVxTarvikCorrelator() = default;
  // samples (up to 100) and *count are replaced by the aligned result, every
  // missing sample white (100, 0, 0).  reference: the chart's colours as
  // printed, in 'Lab '; the strip of a column is its patch in every chart
  // row.  The swipe is compared with every strip of the chart row, each
  // taught the printer's departure from the expected colours by its first
  // alignment; it belongs to the expected strip when that fits and stands
  // out from the others, else to another strip that fits clearly better.
  // otherColumn (optional): with kVxStripOtherColumn the strip the samples
  // were aligned to when none of its samples is missing, else -1.
  // nearestColumn (optional): with kVxStripOtherColumn the strip the
  // samples were aligned to; with kVxStripUnrecognised the strip the swipe
  // looks like most when one stands out (the expected one too); else -1.
  int32_t Correlate(double (*samples)[3], int32_t* count, const QsaMeasData* reference, int32_t expectedColumn,
                    int32_t* otherColumn = nullptr, int32_t* nearestColumn = nullptr) const;
};
