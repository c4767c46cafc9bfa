#include "wizard/core/vx_profiling_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "colorlib/measure/meas_data.h"

namespace {

std::vector<TsmHandle*> g_closed;
void RecordClose(TsmHandle* handle) { g_closed.push_back(handle); }

// A data object whose reference chart has the patches in rows of the length.
void MakeChart(TVxProfilingData* data, int patches, int rowLength) {
  data->referenceData = QsaMeasDataNew(kQsaSigRGB, patches, rowLength);
  ASSERT_NE(data->referenceData, nullptr);
  ASSERT_EQ(data->CreateSampleData(kQsaSigLab), kQsaOk);
  ASSERT_EQ(data->ResetPatchFlags(), kQsaOk);
}

}  // namespace

TEST(ProfilingData, InitialValuesAndTheHandleClosedOnlyWhenPresent) {
  g_closed.clear();
  {
    TVxProfilingData data(RecordClose);
    EXPECT_EQ(data.deviceKind, kVxDevicePrinter);
    EXPECT_EQ(data.perceptualMode, 1);
    EXPECT_EQ(data.deviceClass, 0x70727472u);
    EXPECT_EQ(data.remeasureAllowance, 2);
    EXPECT_STREQ(data.chartName, "");
    EXPECT_TRUE(data.AllPatchesMeasured());
    EXPECT_TRUE(data.NoPatchErrors());
    EXPECT_EQ(data.ResetPatchFlags(), kQsaOk);  // nothing without samples
  }
  EXPECT_TRUE(g_closed.empty());
  TsmHandle* handle = reinterpret_cast<TsmHandle*>(0x40);
  {
    TVxProfilingData data(RecordClose);
    data.engineHandle = handle;
  }
  EXPECT_EQ(g_closed, std::vector<TsmHandle*>{handle});
}

TEST(ProfilingData, ChartLayoutFromTheReferenceSet) {
  TVxProfilingData data;
  MakeChart(&data, 10, 4);
  EXPECT_EQ(data.patchCount, 10);
  // The samples carry the chart's sample ids, which need not be the rows'.
  for (int i = 0; i < 10; ++i) data.referenceData->patches[i].sampleId = 810 - 7 * i;
  ASSERT_EQ(data.CreateSampleData(kQsaSigSpectrum), kQsaOk);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(data.sampleData->patches[i].sampleId, 810 - 7 * i) << i;
  EXPECT_EQ(data.patchesPerRow, 4);
  EXPECT_EQ(data.rowCount, 3);
  EXPECT_EQ(data.measuredFlags.size(), 10u);
  // No patches and no row length: the row count stays.
  TVxProfilingData empty;
  empty.rowCount = 7;
  empty.referenceData = QsaMeasDataNew(kQsaSigRGB, 0, 0);
  ASSERT_EQ(empty.CreateSampleData(kQsaSigLab), kQsaOk);
  EXPECT_EQ(empty.patchCount, 0);
  EXPECT_EQ(empty.rowCount, 7);
}

TEST(ProfilingData, PatchAndColumnFlags) {
  TVxProfilingData data;
  MakeChart(&data, 10, 4);  // rows 0-3, 4-7, 8-9
  EXPECT_EQ(data.NextColumnToMeasure(), 0);
  // patchesPerRow + 2 is column 2, in every row that has it.
  EXPECT_EQ(data.SetColumnError(data.patchesPerRow + 2, 1), 2);
  EXPECT_EQ(data.errorFlags, (std::vector<int32_t>{0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(data.CountPatchErrors(), 2);
  for (int32_t index : {-1, 10}) data.SetPatchError(index, 1);
  EXPECT_EQ(data.CountPatchErrors(), 2);
  data.SetColumnMeasured(0, 1);
  data.SetColumnMeasured(1, 1);
  EXPECT_EQ(data.NextColumnToMeasure(), 2);
  data.SetColumnMeasured(2, 1);  // also clears its errors
  EXPECT_TRUE(data.NoPatchErrors());
  data.SetPatchError(5, 1);
  EXPECT_EQ(data.NextColumnToMeasure(), 3);
  data.SetPatchMeasured(3);
  data.SetPatchMeasured(7);
  EXPECT_TRUE(data.AllPatchesMeasured());
  EXPECT_EQ(data.NextColumnToMeasure(), 1);  // the column of the patch in error
  data.SetPatchMeasured(5);
  EXPECT_TRUE(data.NoPatchErrors());
  EXPECT_EQ(data.NextColumnToMeasure(), 0);  // as for an untouched chart
}

// The work of a run at stake when the wizard is left: readings of a chart
// while no profile saved of them holds them, a computed profile until it
// is saved; a profile computed again after a save (a camera's picture
// pages again) is at stake again, and a patch measured after the saved
// profile was made is in no file.
TEST(ProfilingData, WorkAtStakeUntilASavedProfileHoldsIt) {
  TVxProfilingData data;
  MakeChart(&data, 10, 5);
  EXPECT_EQ(data.UnsavedWork(), 0);
  data.readings.chart = "Chart.txt";
  data.SetPatchMeasured(0);
  EXPECT_EQ(data.UnsavedWork(), kVxUnsavedReadings);
  data.NoteProfileComputed();
  EXPECT_EQ(data.UnsavedWork(), kVxUnsavedReadings | kVxUnsavedProfile);
  data.isSaved = 1;
  EXPECT_EQ(data.UnsavedWork(), 0);
  data.NoteProfileComputed();
  EXPECT_EQ(data.UnsavedWork(), kVxUnsavedReadings | kVxUnsavedProfile);
  data.isSaved = 1;
  data.SetPatchMeasured(1);
  EXPECT_EQ(data.UnsavedWork(), kVxUnsavedReadings);
  data.DropSamples();
  EXPECT_EQ(data.UnsavedWork(), 0);
}
