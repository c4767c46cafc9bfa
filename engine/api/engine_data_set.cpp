/*
 * Makes and edits data sets that carry a description block behind the plain measurement data.
 * TsmNewMeasData joins the two in one allocation with the base first, so a pointer to the base can
 * stand for the whole set. The setters for a set pass its block on to variants that work on a bare
 * block, where the argument checks and the writing are done. The last two functions are callbacks
 * for an index-based sort and get the set as an untyped pointer.
 */
#include "engine/api/engine_data_set.h"

#include <cstring>
#include <utility>

#include "colorlib/icc/icc_signature.h"
#include "framework/core/memory.h"

namespace {

void SetGroupA(TsmDataSetInfo* info, int32_t chartType) {
  static const double kByType[4][4] = {{80, 130, 1.0, -0.1}, {10, 130, 1.0, 0.15}, {20, 80, 1.0, 0}, {50, 80, 1.0, -0.1}};
  // Chart types 4, 22 and 23 pick rows 0, 1 and 2; any other type takes row 3. Type 22 thus stores
  // 10, 130, 1.0 and 0.15.
  int row = chartType == 4 ? 0 : chartType == 22 ? 1 : chartType == 23 ? 2 : 3;
  info->groupAOn = 1;
  std::memcpy(info->groupA1to4, kByType[row], sizeof(info->groupA1to4));
  const double fiveToSeven[3] = {0, 76, 90};
  const double eightToTen[3] = {0, -4, 30};
  std::memcpy(info->groupA5to7, fiveToSeven, sizeof(fiveToSeven));
  std::memcpy(info->groupA8to10, eightToTen, sizeof(eightToTen));
}

void SetGroupB(TsmDataSetInfo* info) {
  const double oneToFive[5] = {0, 255, 128, 1, 0.2};
  info->groupBOn = 1;
  std::memcpy(info->groupB1to5, oneToFive, sizeof(oneToFive));
  info->groupB6 = 0;
  info->groupBWord = 0;
  // Group B overrides the fourth value of group A, so SetGroupA has to run before this function.
  // With type 22 and both groups on, 0.15 becomes 0.
  info->groupA1to4[3] = 0;
}

}  // namespace

void TsmResetDataSetInfo(TsmDataSetInfo* info) {
  std::memset(static_cast<void*>(info), 0, sizeof(*info));
  info->weight = 30.0;
  info->factor = 0.75;
  info->black.space = kQsaSigLab;
  info->white.space = kQsaSigLab;
}

TsmMeasData* TsmNewMeasData(icColorSpaceSignature space, int count, int rowLength) {
  QsaMeasData* base = QsaMeasDataNew(space, count, rowLength);
  if (!base) return nullptr;
  auto* set = static_cast<TsmMeasData*>(QsaAllocMemory(sizeof(TsmMeasData)));
  if (!set) {
    QsaMeasDataFree(base);
    return nullptr;
  }
  // The base record holds no pointer to itself, so it moves as it stands.
  std::memcpy(static_cast<void*>(&set->base), base, sizeof(QsaMeasData));
  // Releases the old record alone. The arrays it pointed to now belong to the copy, so
  // QsaMeasDataFree would be wrong here: it would take them away from the new set.
  QsaFreeMemory(base);
  TsmResetDataSetInfo(&set->info);
  return set;
}

QsaStatus QsaConvertDataSet(TsmMeasData* set, icColorSpaceSignature space, QsaColorConvertProc converter) {
  if (!set) return kQsaBadArgument;
  return QsaMeasDataConvertWith(&set->base, space, converter);
}

QsaStatus QsaGrowDataSet(TsmMeasData* set, int n) {
  if (!set) return kQsaBadArgument;
  // Read before growing, so that the new count is the old one plus n whatever QsaMeasDataGrow does
  // to the field.
  int count = set->base.count;
  QsaStatus status = QsaMeasDataGrow(&set->base, n);
  return status == kQsaOk ? QsaMeasDataSetCount(&set->base, count + n) : status;
}

void QsaCopyDataSetInfo(TsmDataSetInfo* destination, const TsmDataSetInfo* source) { *destination = *source; }

void QsaGetDataSetInfo(TsmDataSetInfo* out, const TsmMeasData* set) {
  if (set) {
    *out = set->info;
    return;
  }
  TsmResetDataSetInfo(out);
  // A null set differs from a fresh one here: weight and factor are 0 instead of 30 and 0.75.
  out->weight = 0;
  out->factor = 0;
}

QsaStatus TsmSetChartParameters(TsmMeasData* set, int32_t kind, bool groupA, bool groupB, int32_t chartType) {
  return TsmSetBlockChartParameters(set ? &set->info : nullptr, kind, groupA, groupB, chartType);
}

QsaStatus TsmSetBlockChartParameters(TsmDataSetInfo* block, int32_t kind, bool groupA, bool groupB, int32_t chartType) {
  if (!block) return kQsaBadArgument;
  TsmDataSetInfo& info = *block;
  info.kind = kind;
  // Switching a group off clears only its switch; the values stored earlier stay in the block.
  if (groupA)
    SetGroupA(&info, chartType);
  else
    info.groupAOn = 0;
  if (groupB)
    SetGroupB(&info);
  else
    info.groupBOn = 0;
  info.selectionFlag = 0;
  info.factor = 0.75;
  info.weight = 30;
  return kQsaOk;
}

QsaStatus TsmSetDataSetColors(TsmMeasData* set, const double* black3, const double* white3) {
  return TsmSetBlockColors(set ? &set->info : nullptr, black3, white3);
}

QsaStatus TsmSetBlockColors(TsmDataSetInfo* info, const double* black3, const double* white3) {
  if (!info || !black3 || !white3) return kQsaBadArgument;
  // Only the three values are written. The colour space of both records stays as
  // TsmResetDataSetInfo set it, so the caller has to supply Lab values.
  for (int c = 0; c < 3; ++c) {
    info->black.value[c] = black3[c];
    info->white.value[c] = white3[c];
  }
  return kQsaOk;
}

QsaStatus TsmSetSelectionFlag(TsmMeasData* set, int32_t value) {
  if (!set) return kQsaBadArgument;
  set->info.selectionFlag = value;
  return kQsaOk;
}

int32_t TsmGetSelectionFlag(const TsmMeasData* set) { return set ? set->info.selectionFlag : 0; }

QsaStatus TsmGetPatchFlag(const TsmMeasData* set, int index, int16_t* out) {
  if (!set || index < 0 || index >= set->base.count) return kQsaMissingData;
  *out = set->base.patches[index].flag;
  return kQsaOk;
}

int16_t TsmComparePatches(int32_t i, int32_t j, void* set, void* channel) {
  auto* data = static_cast<TsmMeasData*>(set);
  int32_t c = *static_cast<const int32_t*>(channel);
  double a[kQsaColorValues], b[kQsaColorValues];
  // Whatever cannot be compared counts as equal, as the callback has no way to report an error.
  if (i == j || c < 0 || c >= kQsaColorValues || QsaMeasDataGetPatch(&data->base, i, a) != kQsaOk ||
      QsaMeasDataGetPatch(&data->base, j, b) != kQsaOk)
    return 0;
  return a[c] < b[c] ? -1 : a[c] > b[c] ? 1 : 0;
}

void TsmExchangePatches(int32_t i, int32_t j, void* set, void*) {
  QsaMeasData& data = static_cast<TsmMeasData*>(set)->base;
  if (i == j || i < 0 || j < 0 || i >= data.count || j >= data.count) return;
  double* a = data.values + size_t(i) * data.channels;
  double* b = data.values + size_t(j) * data.channels;
  // Values and patch record move together; otherwise a patch's flag would end up with another
  // patch's colour. With four channels, patch 3 starts at values[12].
  for (int c = 0; c < data.channels; ++c) std::swap(a[c], b[c]);
  std::swap(data.patches[i], data.patches[j]);
}
