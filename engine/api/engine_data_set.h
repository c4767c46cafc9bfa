#pragma once
// The engine's data set: a measurement data set followed by a description
// block that the gamut mappings and the printer builder read.  Engine data
// sets are made only by TsmNewMeasData and freed with QsaMeasDataFree on
// their base.
#include <cstdint>
#include <memory>

#include "colorlib/measure/meas_data.h"

struct TsmDataSetInfo {
  int32_t kind;
  int32_t groupAOn;
  double groupA1to4[4];
  int32_t groupBOn;
  double groupB1to5[5];
  double weight;
  double factor;
  double groupB6;
  int32_t groupBWord;
  int32_t selectionFlag;
  double groupA5to7[3];
  double spare;
  double groupA8to10[3];
  QsaColorRec black;
  QsaColorRec white;
};

struct TsmMeasData {
  QsaMeasData base;
  TsmDataSetInfo info;
};

// A new set of count patches (values 0); row length 0 takes the default
// for the count.  Null when out of memory.
TsmMeasData* TsmNewMeasData(icColorSpaceSignature space, int count, int rowLength);
// An owning pointer that releases the set with QsaMeasDataFree on its base.
struct TsmMeasDataDeleter {
  void operator()(TsmMeasData* set) const { QsaMeasDataFree(&set->base); }
};
using TsmMeasDataPtr = std::unique_ptr<TsmMeasData, TsmMeasDataDeleter>;
// Converts every patch into space (through converter, else the colour
// conversions); names, keywords and patch records stay.  20003 for a null
// set; on failure the set is unchanged.
QsaStatus QsaConvertDataSet(TsmMeasData* set, icColorSpaceSignature space, QsaColorConvertProc converter);
// Adds n patches at the end; 21002 (set unchanged) when out of memory.
QsaStatus QsaGrowDataSet(TsmMeasData* set, int n);
void QsaCopyDataSetInfo(TsmDataSetInfo* destination, const TsmDataSetInfo* source);
// The set's block, or for a null set the default block (zeros, Lab colours).
void QsaGetDataSetInfo(TsmDataSetInfo* out, const TsmMeasData* set);
// Stores kind, the two groups' values by chart type and resets the
// selection flag, factor and weight; 20003 for a null set.
QsaStatus TsmSetChartParameters(TsmMeasData* set, int32_t kind, bool groupA, bool groupB, int32_t chartType);
QsaStatus TsmSetDataSetColors(TsmMeasData* set, const double* black3, const double* white3);
// The same on a block kept beside a plain set (the printer builder's copies).
QsaStatus TsmSetBlockChartParameters(TsmDataSetInfo* info, int32_t kind, bool groupA, bool groupB, int32_t chartType);
QsaStatus TsmSetBlockColors(TsmDataSetInfo* info, const double* black3, const double* white3);
// The block of a new engine set: every switch off, weight 30, factor 0.75,
// black and white Lab 0.
void TsmResetDataSetInfo(TsmDataSetInfo* info);
QsaStatus TsmSetSelectionFlag(TsmMeasData* set, int32_t value);
int32_t TsmGetSelectionFlag(const TsmMeasData* set);
// The 16-bit patch word of a patch; 20703 for an index outside the set.
QsaStatus TsmGetPatchFlag(const TsmMeasData* set, int index, int16_t* out);

// Sorting a set's patches with QsaQuickSort: data is the set, user points
// to the channel (int32_t) to sort by.  The comparison gives -1, 0 or 1;
// equal indexes, a channel below 0 and sets of more than ten channels
// compare equal.  The exchange swaps values and patch records.
int16_t TsmComparePatches(int32_t i, int32_t j, void* set, void* channel);
void TsmExchangePatches(int32_t i, int32_t j, void* set, void* channel);
