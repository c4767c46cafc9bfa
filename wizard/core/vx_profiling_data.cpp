/*
 * Follows a run's patches through flat flag arrays and its unsaved work through a change counter.
 * CreateSampleData takes size and layout from the reference set but leaves the flags alone, so
 * ResetPatchFlags has to follow it. The patch and column setters then mark progress and raise the
 * counter, and UnsavedWork compares it with the value NoteProfileComputed kept.
 */
#include "wizard/core/vx_profiling_data.h"

#include <new>

#include "colorlib/measure/meas_data.h"
#include "engine/api/tsmcore.h"

TVxProfilingData::TVxProfilingData(TVxHandleCloser closer) : closer_(closer ? closer : TSMExit) {}

TVxProfilingData::~TVxProfilingData() {
  QsaMeasDataFree(referenceData);
  QsaMeasDataFree(sampleData);
  if (engineHandle) closer_(engineHandle);
}

int32_t TVxProfilingData::SamplePatches() const { return sampleData ? sampleData->count : 0; }

QsaStatus TVxProfilingData::CreateSampleData(icColorSpaceSignature colorSpace) {
  QsaMeasDataFree(sampleData);
  sampleData = nullptr;
  // Counted before the allocation, because the old readings are gone even if that fails.
  ++readingsChanges_;
  int count = referenceData ? referenceData->count : 0;
  int rowLength = referenceData ? referenceData->rowLength : 0;
  sampleData = QsaMeasDataNew(colorSpace, count, rowLength);
  if (!sampleData) return kQsaOutOfMemory;
  // The samples are the reference chart's patches and carry its sample ids.
  for (int i = 0; i < count; ++i) sampleData->patches[i].sampleId = referenceData->patches[i].sampleId;
  patchCount = sampleData->count;
  patchesPerRow = sampleData->rowLength;
  // Rounds up for a short last row: 100 patches in rows of 12 give 111 / 12 = 9 rows, the last
  // with 4 patches.
  if (patchesPerRow > 0) rowCount = (patchCount + patchesPerRow - 1) / patchesPerRow;
  return kQsaOk;
}

QsaStatus TVxProfilingData::ResetPatchFlags() {
  if (!sampleData) return kQsaOk;
  measuredFlags.clear();
  errorFlags.clear();
  try {
    measuredFlags.assign(SamplePatches(), 0);
    errorFlags.assign(SamplePatches(), 0);
  } catch (const std::bad_alloc&) {
    // Both arrays are emptied, so one is not left filled without the other.
    measuredFlags.clear();
    errorFlags.clear();
    return kQsaOutOfMemory;
  }
  return kQsaOk;
}

// Empty flags count as all measured.
bool TVxProfilingData::AllPatchesMeasured() const {
  for (int32_t flag : measuredFlags)
    if (!flag) return false;
  return true;
}

bool TVxProfilingData::HoldsReadings() const {
  if (readings.chart.empty() || !sampleData) return false;
  for (int32_t flag : measuredFlags)
    if (flag) return true;
  return false;
}

void TVxProfilingData::NoteProfileComputed() {
  profileComputed = 1;
  isSaved = 0;
  profiledReadings_ = readingsChanges_;
}

// A saved profile covers the readings only while the counter stands where it was at the
// calculation. Computed at 40 and saved, then one patch measured again (41): the readings bit
// comes back alone, unless ReadingsSaved says a file holds them.
int32_t TVxProfilingData::UnsavedWork() const {
  const bool profileSaved = profileComputed && isSaved;
  const bool inSavedProfile = profileSaved && profiledReadings_ == readingsChanges_;
  int32_t work = profileComputed && !isSaved ? kVxUnsavedProfile : 0;
  if (HoldsReadings() && !ReadingsSaved() && !inSavedProfile) work |= kVxUnsavedReadings;
  return work;
}

void TVxProfilingData::DropSamples() {
  QsaMeasDataFree(sampleData);
  sampleData = nullptr;
  readings = TVxReadings{};
  ++readingsChanges_;
}

bool TVxProfilingData::NoPatchErrors() const { return CountPatchErrors() == 0; }

int32_t TVxProfilingData::CountPatchErrors() const {
  int32_t count = 0;
  for (int32_t flag : errorFlags) count += flag != 0;
  return count;
}

void TVxProfilingData::SetPatchError(int32_t index, int32_t value) {
  if (index >= 0 && index < static_cast<int32_t>(errorFlags.size())) errorFlags[index] = value;
}

void TVxProfilingData::SetPatchMeasured(int32_t index) {
  if (index < 0) return;
  ++readingsChanges_;
  if (index < patchCount && index < static_cast<int32_t>(measuredFlags.size())) measuredFlags[index] = 1;
  if (index < SamplePatches() && index < static_cast<int32_t>(errorFlags.size())) errorFlags[index] = 0;
}

int32_t TVxProfilingData::SetColumnError(int32_t index, int32_t value) {
  if (errorFlags.empty() || rowCount <= 0 || patchesPerRow <= 0) return 0;
  int32_t column = index % patchesPerRow;
  // The remainder of a negative index is negative: -1 in rows of 12 becomes column 11.
  if (column < 0) column += patchesPerRow;
  int32_t written = 0;
  for (int32_t row = 0; row < rowCount; ++row) {
    int32_t patch = row * patchesPerRow + column;
    // The last row may be short: with 100 patches in rows of 12, column 5 ends at patch 89, since
    // 101 is past the end, and 8 is returned.
    if (patch >= static_cast<int32_t>(errorFlags.size())) break;
    errorFlags[patch] = value;
    ++written;
  }
  return written;
}

void TVxProfilingData::SetColumnMeasured(int32_t index, int32_t value) {
  if (patchesPerRow <= 0) return;
  // Clearing a column's measured flags takes no new reading, so the counter stays.
  if (value) ++readingsChanges_;
  int32_t column = index % patchesPerRow;
  if (column < 0) column += patchesPerRow;
  for (int32_t patch = column; patch < static_cast<int32_t>(measuredFlags.size()); patch += patchesPerRow)
    measuredFlags[patch] = value;
  SetColumnError(column, 0);
}

// Needs patchesPerRow above 0, or the loop would not advance.
bool TVxProfilingData::ColumnHas(const std::vector<int32_t>& flags, int32_t column, bool set) const {
  for (size_t patch = column; patch < flags.size(); patch += patchesPerRow)
    if ((flags[patch] != 0) == set) return true;
  return false;
}

bool TVxProfilingData::ColumnMeasured(int32_t index) const {
  return patchesPerRow > 0 && !ColumnHas(measuredFlags, index % patchesPerRow, false);
}

// Errors are looked at only once no column has an unmeasured patch. Column 0 is also the answer
// when nothing is left, so the result alone does not show that work remains.
int32_t TVxProfilingData::NextColumnToMeasure() const {
  for (int32_t column = 0; column < patchesPerRow; ++column)
    if (ColumnHas(measuredFlags, column, false)) return column;
  for (int32_t column = 0; column < patchesPerRow; ++column)
    if (ColumnHas(errorFlags, column, true)) return column;
  return 0;
}
