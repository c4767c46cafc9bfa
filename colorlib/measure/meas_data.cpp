// Creation, copying, release and plain access of measurement data sets.
#include "colorlib/measure/meas_data.h"

#include <cmath>
#include <cstring>

#include "colorlib/measure/chart_layout.h"
#include "framework/core/memory.h"
#include "framework/platform/text_utils.h"

namespace {

// A count of 0 still allocates one element, so an empty set gets real blocks and a null answer
// means that memory ran out. The zero fill lets a half-built record be released, since its unset
// pointers are null.
template <typename T>
T* AllocZeroed(size_t count) {
  size_t bytes = sizeof(T) * (count ? count : 1);
  auto* block = static_cast<T*>(QsaAllocMemory(bytes));
  if (block) std::memset(static_cast<void*>(block), 0, bytes);
  return block;
}

// The row length for a set created without one. Listed patch counts get a fixed length; others get
// the square root cut to a whole number, so 420 gives 21 but 200 gives 14.
int DefaultRowLength(int count) {
  switch (count) {
    case 70: return 10;
    case 190: case 264: return 19;
    case 288: case 330: return 22;
    case 350: return 25;
    case 420: return 21;
    case 432: return 18;
    case 528: return 29;
    case 928: return 38;
    default: return static_cast<int>(std::sqrt(static_cast<double>(count)));
  }
}

// Overwrites the name pointer without releasing it, so a slot that may own a name must have it
// freed first, as QsaMeasDataAppendPatch does.
void InitPatch(QsaMeasPatch* patch, int index) {
  patch->name = nullptr;
  patch->flag = static_cast<int16_t>(index);
  patch->sampleId = index + 1;
}

// Tests against the count and not the capacity, so spare slots cannot be reached through the
// accessors.
bool ValidIndex(const QsaMeasData* ds, int index) { return index >= 0 && index < ds->count; }

// Releases the patch records and the names of all capacity patches.
void FreePatches(QsaMeasData* ds) {
  if (!ds->patches) return;
  // Goes by capacity because lowering the count with QsaMeasDataSetCount leaves names in the slots
  // beyond it.
  for (int i = 0; i < ds->capacity; ++i) QsaFreeMemory(ds->patches[i].name);
  QsaFreeMemory(ds->patches);
  ds->patches = nullptr;
}

// Leaves the set with no columns and a count of 0, so that it can run again or be followed by a
// new CopyColumns.
void FreeColumns(QsaMeasData* ds) {
  for (int32_t i = 0; i < ds->columnCount; ++i) {
    QsaFreeMemory(ds->columns[i].name);
    QsaFreeMemory(ds->columns[i].values);
  }
  QsaFreeMemory(ds->columns);
  ds->columns = nullptr;
  ds->columnCount = 0;
}

// Copies src's columns into dst, whose old columns are released; the new
// value arrays have room for capacity patches.
QsaStatus CopyColumns(const QsaMeasData* src, QsaMeasData* dst, int capacity) {
  FreeColumns(dst);
  if (src->columnCount == 0) return kQsaOk;
  dst->columns = AllocZeroed<QsaMeasColumn>(src->columnCount);
  if (!dst->columns) return kQsaOutOfMemory;
  // Set before the loop, so that if an allocation fails below, FreeColumns still reaches the
  // columns made so far; the rest are zeroed.
  dst->columnCount = src->columnCount;
  for (int32_t i = 0; i < src->columnCount; ++i) {
    QsaMeasColumn& column = dst->columns[i];
    column.name = QsaDuplicateText(src->columns[i].name);
    column.values = AllocZeroed<double>(capacity);
    if (!column.name || !column.values) return kQsaOutOfMemory;
    std::memcpy(column.values, src->columns[i].values, sizeof(double) * src->count);
  }
  return kQsaOk;
}

// Puts a deep copy of source into the slot and releases the set that was there.
// QsaMeasDataDuplicate comes back here for the copy's own links, so a whole chain of linked sets
// is copied; the links must therefore not form a cycle. After a failure the slot is null.
QsaStatus ReplaceLinked(QsaMeasData** slot, const QsaMeasData* source) {
  QsaMeasDataFree(*slot);
  *slot = nullptr;
  if (!source) return kQsaOk;
  *slot = QsaMeasDataDuplicate(source);
  return *slot ? kQsaOk : kQsaOutOfMemory;
}

}  // namespace

// Answers null for a count outside 0 to 32767 or when memory runs out. The values start at zero
// and the capacity equals the count, so appending needs QsaMeasDataGrow first.
QsaMeasData* QsaMeasDataNew(icColorSpaceSignature colorSpace, int count, int rowLength) {
  if (count < 0 || count > kQsaMeasMaxPatches) return nullptr;
  auto* ds = AllocZeroed<QsaMeasData>(1);
  if (!ds) return nullptr;
  int16_t channels = QsaColorSpaceChannels(colorSpace);
  ds->kind = kQsaMeasDataKind;
  ds->colorSpace = colorSpace;
  ds->channels = channels;
  ds->count = static_cast<int16_t>(count);
  ds->capacity = static_cast<int16_t>(count);
  ds->rowLength = static_cast<uint16_t>(rowLength > 0 ? rowLength : DefaultRowLength(count));
  ds->reserved = -1;
  QsaMeasDataClearCorners(ds);
  ds->values = AllocZeroed<double>(static_cast<size_t>(count) * channels);
  ds->patches = AllocZeroed<QsaMeasPatch>(count);
  if (!ds->values || !ds->patches) {
    // The record is already zeroed, so the general release works with whichever of the two blocks
    // is absent.
    QsaMeasDataFree(ds);
    return nullptr;
  }
  for (int i = 0; i < count; ++i) InitPatch(&ds->patches[i], i);
  return ds;
}

// Each pointer is set to null after its release because QsaMeasDataFree may later clear the same
// record again. The kind, colour space, channels, row length and information block stay.
void QsaMeasDataClear(QsaMeasData* ds) {
  if (!ds) return;
  QsaFreeMemory(ds->values);
  ds->values = nullptr;
  FreePatches(ds);
  FreeColumns(ds);
  QsaDisposePropertyTree(ds->keywords, true);
  ds->keywords = nullptr;
  QsaMeasDataFree(ds->emission);
  ds->emission = nullptr;
  QsaMeasDataFree(ds->companion);
  ds->companion = nullptr;
  ds->count = 0;
  // Must come after FreePatches, which uses the capacity to find the names.
  ds->capacity = 0;
  QsaMeasDataClearCorners(ds);
}

// The record itself goes back to QsaFreeMemory, so it must have been allocated as QsaMeasDataNew
// does. Linked sets are owned and go with it.
void QsaMeasDataFree(QsaMeasData* ds) {
  if (!ds) return;
  QsaMeasDataClear(ds);
  QsaFreeMemory(ds);
}

// A null block passes as no data set at all. Otherwise the kind word is read straight from the
// block, so the block must be large enough to hold it.
QsaStatus QsaMeasDataCheck(const void* block) {
  if (!block) return kQsaOk;
  if (static_cast<const QsaMeasData*>(block)->kind != kQsaMeasDataKind) return kQsaNotADataSet;
  return kQsaOk;
}

// Makes dst a deep copy of src, reusing dst's arrays when they are large enough. A failure after
// the arrays are settled leaves dst partly copied.
QsaStatus QsaMeasDataCopyInto(const QsaMeasData* src, QsaMeasData* dst) {
  if (!src || !dst) return kQsaMissingData;
  if (src == dst) return kQsaOk;
  size_t srcValues = static_cast<size_t>(src->count) * src->channels;
  size_t dstRoom = static_cast<size_t>(dst->capacity) * dst->channels;
  int capacity = dst->capacity;
  // Both patches and values must fit, since the channel counts may differ: 10 patches of 4
  // channels need 40 values and do not fit a set made for 10 patches of 3. A cleared set has no
  // arrays and also gets new ones.
  if (dst->capacity < src->count || dstRoom < srcValues || !dst->values || !dst->patches) {
    // The new blocks are obtained before the old ones are released, so running out of memory here
    // leaves dst as it was.
    auto* values = AllocZeroed<double>(static_cast<size_t>(src->capacity) * src->channels);
    auto* patches = AllocZeroed<QsaMeasPatch>(src->capacity);
    if (!values || !patches) {
      QsaFreeMemory(values);
      QsaFreeMemory(patches);
      return kQsaOutOfMemory;
    }
    QsaFreeMemory(dst->values);
    FreePatches(dst);
    dst->values = values;
    dst->patches = patches;
    capacity = src->capacity;
    dst->capacity = src->capacity;
    // Prepares the spare slots too; those below the count get their ids, flags and names from src
    // further down.
    for (int i = 0; i < capacity; ++i) InitPatch(&dst->patches[i], i);
  }
  // Names beyond the new count would otherwise be lost track of.
  for (int i = src->count; i < dst->count && i < dst->capacity; ++i) {
    QsaFreeMemory(dst->patches[i].name);
    dst->patches[i].name = nullptr;
  }
  dst->colorSpace = src->colorSpace;
  dst->channels = src->channels;
  dst->count = src->count;
  dst->rowLength = src->rowLength;
  dst->reserved = src->reserved;
  std::memcpy(dst->values, src->values, sizeof(double) * srcValues);
  QsaStatus status = CopyColumns(src, dst, capacity);
  if (status != kQsaOk) return status;
  dst->info = src->info;
  // Comes last because it requires equal counts, which hold once dst's count has been set above.
  return QsaMeasDataCopyAttributes(src, dst);
}

// The copy is created for the count, so spare slots of the source are normally dropped: 5 patches
// in a set with room for 8 give a copy with room for 5.
QsaMeasData* QsaMeasDataDuplicate(const QsaMeasData* ds) {
  if (!ds) return nullptr;
  QsaMeasData* copy = QsaMeasDataNew(ds->colorSpace, ds->count, ds->rowLength);
  if (!copy) return nullptr;
  if (QsaMeasDataCopyInto(ds, copy) != kQsaOk) {
    QsaMeasDataFree(copy);
    return nullptr;
  }
  return copy;
}

// Adds n spare slots without changing the count; they come into use through QsaMeasDataAppendPatch
// or QsaMeasDataSetCount. All allocations are made before the set is touched, so a failure leaves
// it unchanged.
QsaStatus QsaMeasDataGrow(QsaMeasData* ds, int n) {
  if (!ds || n <= 0) return kQsaOk;
  int capacity = ds->capacity + n;
  // The capacity is stored in 16 bits: 32000 slots grown by 1000 would be 33000, above 32767, and
  // is refused.
  if (capacity > kQsaMeasMaxPatches) return kQsaOutOfMemory;
  auto* values = AllocZeroed<double>(static_cast<size_t>(capacity) * ds->channels);
  auto* patches = AllocZeroed<QsaMeasPatch>(capacity);
  auto** columnValues = AllocZeroed<double*>(ds->columnCount);
  bool ok = values && patches && columnValues;
  for (int32_t c = 0; ok && c < ds->columnCount; ++c) {
    columnValues[c] = AllocZeroed<double>(capacity);
    ok = columnValues[c] != nullptr;
  }
  if (!ok) {
    // Entries not yet allocated are null from the zero fill, so the loop can cover every column.
    for (int32_t c = 0; columnValues && c < ds->columnCount; ++c) QsaFreeMemory(columnValues[c]);
    QsaFreeMemory(columnValues);
    QsaFreeMemory(values);
    QsaFreeMemory(patches);
    return kQsaOutOfMemory;
  }
  std::memcpy(values, ds->values, sizeof(double) * ds->capacity * ds->channels);
  // The records are copied as they are, so the names pass to the new array. That is why the old
  // array is freed directly below and not through FreePatches, which would release the names as
  // well.
  std::memcpy(patches, ds->patches, sizeof(QsaMeasPatch) * ds->capacity);
  for (int i = ds->capacity; i < capacity; ++i) InitPatch(&patches[i], i);
  for (int32_t c = 0; c < ds->columnCount; ++c) {
    std::memcpy(columnValues[c], ds->columns[c].values, sizeof(double) * ds->capacity);
    QsaFreeMemory(ds->columns[c].values);
    ds->columns[c].values = columnValues[c];
  }
  QsaFreeMemory(columnValues);
  QsaFreeMemory(ds->values);
  QsaFreeMemory(ds->patches);
  ds->values = values;
  ds->patches = patches;
  ds->capacity = static_cast<int16_t>(capacity);
  return kQsaOk;
}

// Copies what belongs to the patches apart from their colour values and columns: ids, flags,
// names, keywords, linked sets and corner indexes. Patches are matched by position, hence the
// equal counts.
QsaStatus QsaMeasDataCopyAttributes(const QsaMeasData* src, QsaMeasData* dst) {
  if (!src || !dst || src->count != dst->count) return kQsaMissingData;
  if (src == dst) return kQsaOk;
  for (int i = 0; i < src->count; ++i) {
    const QsaMeasPatch& from = src->patches[i];
    QsaMeasPatch& to = dst->patches[i];
    to.sampleId = from.sampleId;
    to.flag = from.flag;
    // Duplicated before the old name is released, so a failure keeps the name that dst had.
    char* name = from.name ? QsaDuplicateText(from.name) : nullptr;
    if (from.name && !name) return kQsaOutOfMemory;
    QsaFreeMemory(to.name);
    to.name = name;
  }
  QsaStatus status = QsaMeasDataCopyKeywords(src, dst);
  if (status != kQsaOk) return status;
  status = ReplaceLinked(&dst->emission, src->emission);
  if (status == kQsaOk) status = ReplaceLinked(&dst->companion, src->companion);
  if (status != kQsaOk) return status;
  return QsaMeasDataCopyCornerIndexes(src, dst);
}

QsaStatus QsaMeasDataCopyKeywords(const QsaMeasData* src, QsaMeasData* dst) {
  if (!src || !dst) return kQsaMissingData;
  // A source without keywords leaves those of dst in place; they are not emptied.
  if (!src->keywords || src == dst) return kQsaOk;
  if (!dst->keywords) {
    dst->keywords = QsaNewPropertyTree();
    if (!dst->keywords) return kQsaOutOfMemory;
  }
  return QsaMergePropertyTree(src->keywords, dst->keywords, true);
}

QsaStatus QsaMeasDataCopyCornerIndexes(const QsaMeasData* src, QsaMeasData* dst) {
  // The indexes are patch positions, so they mean nothing in a set of another size.
  if (!src || !dst || src->count != dst->count) return kQsaMissingData;
  std::memcpy(dst->corners, src->corners, sizeof(dst->corners));
  return kQsaOk;
}

// Without values the column starts at zero. The value array has room for the whole capacity,
// though the caller supplies just count values, so later appended patches have a slot in it.
QsaStatus QsaMeasDataAddColumn(QsaMeasData* ds, const char* name, const double* values) {
  if (!ds || !name) return kQsaBadArgument;
  auto* columns = AllocZeroed<QsaMeasColumn>(ds->columnCount + 1);
  if (!columns) return kQsaOutOfMemory;
  QsaMeasColumn& column = columns[ds->columnCount];
  column.name = QsaDuplicateText(name);
  column.values = AllocZeroed<double>(ds->capacity);
  if (!column.name || !column.values) {
    QsaFreeMemory(column.name);
    QsaFreeMemory(column.values);
    QsaFreeMemory(columns);
    return kQsaOutOfMemory;
  }
  if (values) std::memcpy(column.values, values, sizeof(double) * ds->count);
  // Moves the existing columns by copying their pointers; names and value arrays change owner, so
  // only the old record array is freed.
  if (ds->columnCount) std::memcpy(columns, ds->columns, sizeof(QsaMeasColumn) * ds->columnCount);
  QsaFreeMemory(ds->columns);
  ds->columns = columns;
  ++ds->columnCount;
  return kQsaOk;
}

int16_t QsaMeasDataGetCount(const QsaMeasData* ds) { return ds ? ds->count : 0; }
uint16_t QsaMeasDataGetRowLength(const QsaMeasData* ds) { return ds ? ds->rowLength : 0; }
icColorSpaceSignature QsaMeasDataGetColorSpace(const QsaMeasData* ds) { return ds ? ds->colorSpace : 0; }

// Changes the number alone. Raising it exposes spare slots with whatever they hold, and lowering
// it keeps the names beyond the new end until the slots are reused or freed.
QsaStatus QsaMeasDataSetCount(QsaMeasData* ds, int n) {
  if (!ds) return kQsaOk;
  if (n < 0 || n > ds->capacity) return kQsaBadArgument;
  ds->count = static_cast<int16_t>(n);
  return kQsaOk;
}

QsaStatus QsaMeasDataSetPatch(QsaMeasData* ds, int index, const double values[10]) {
  if (!ds) return kQsaOk;
  if (!ValidIndex(ds, index)) return kQsaMissingData;
  // The caller's array has ten places, so wider sets must go through QsaMeasDataSetRow.
  if (ds->channels > 10) return kQsaTooManyChannels;
  std::memcpy(ds->values + static_cast<size_t>(index) * ds->channels, values, sizeof(double) * ds->channels);
  return kQsaOk;
}

QsaStatus QsaMeasDataGetPatch(const QsaMeasData* ds, int index, double out[10]) {
  if (!ds) return kQsaOk;
  if (!ValidIndex(ds, index)) return kQsaMissingData;
  if (ds->channels > 10) return kQsaTooManyChannels;
  std::memcpy(out, ds->values + static_cast<size_t>(index) * ds->channels, sizeof(double) * ds->channels);
  return kQsaOk;
}

QsaStatus QsaMeasDataGetPatchColor(const QsaMeasData* ds, int index, QsaColorRec* out) {
  QsaStatus status = QsaMeasDataGetPatch(ds, index, out->value);
  // A null set also answers kQsaOk but leaves out untouched, hence the second test.
  if (status == kQsaOk && ds) out->space = ds->colorSpace;
  return status;
}

// Has no limit of ten channels, so values must hold as many numbers as the set has channels.
QsaStatus QsaMeasDataSetRow(QsaMeasData* ds, int index, const double* values) {
  if (!ds) return kQsaOk;
  if (!ValidIndex(ds, index)) return kQsaMissingData;
  std::memcpy(ds->values + static_cast<size_t>(index) * ds->channels, values, sizeof(double) * ds->channels);
  return kQsaOk;
}

QsaStatus QsaMeasDataGetRow(const QsaMeasData* ds, int index, double* out) {
  if (!ds) return kQsaOk;
  if (!ValidIndex(ds, index)) return kQsaMissingData;
  std::memcpy(out, ds->values + static_cast<size_t>(index) * ds->channels, sizeof(double) * ds->channels);
  return kQsaOk;
}

QsaStatus QsaMeasDataSetPatchName(QsaMeasData* ds, int index, const char* name) {
  if (!ds) return kQsaOk;
  if (!ValidIndex(ds, index)) return kQsaMissingData;
  char* copy = nullptr;
  if (name) {
    // Copied before the old name is released, so a failure keeps the old name and passing the
    // patch's own current name works.
    copy = QsaDuplicateText(name);
    if (!copy) return kQsaOutOfMemory;
  }
  QsaFreeMemory(ds->patches[index].name);
  ds->patches[index].name = copy;
  return kQsaOk;
}

QsaStatus QsaMeasDataSetPatchFlag(QsaMeasData* ds, int index, int16_t value) {
  if (!ds) return kQsaOk;
  if (!ValidIndex(ds, index)) return kQsaMissingData;
  ds->patches[index].flag = value;
  return kQsaOk;
}

// A null set is an error here, unlike in the other setters. A null value is stored as an empty
// text.
QsaStatus QsaMeasDataSetKeyword(QsaMeasData* ds, const char* name, const char* value) {
  if (!ds) return kQsaBadArgument;
  if (!ds->keywords) {
    ds->keywords = QsaNewPropertyTree();
    if (!ds->keywords) return kQsaOutOfMemory;
  }
  return QsaSetStringProperty(ds->keywords, name, value ? value : "");
}

const char* QsaMeasDataGetKeyword(const QsaMeasData* ds, const char* name, const char* fallback) {
  // A property that is not a string is answered with the fallback, just like a missing set.
  if (!ds || QsaGetPropertyType(ds->keywords, name) != kQsaPropertyString) return fallback;
  return QsaGetStringProperty(ds->keywords, name, fallback);
}

void QsaMeasDataGetInfo(QsaMeasInfo* out, const QsaMeasData* ds) {
  if (ds)
    *out = ds->info;
  else
    std::memset(out, 0, sizeof(*out));
}

QsaStatus QsaMeasDataAppendPatch(QsaMeasData* ds, const double values[10]) {
  if (!ds) return kQsaOk;
  // A full set is not enlarged here; the caller has to use QsaMeasDataGrow first.
  if (ds->count >= ds->capacity) return kQsaMissingData;
  // The count goes up before QsaMeasDataSetPatch is called, because that function refuses an index
  // at or beyond the count.
  int index = ds->count++;
  // The slot may still own a name from before the count was lowered.
  QsaFreeMemory(ds->patches[index].name);
  InitPatch(&ds->patches[index], index);
  QsaMeasDataClearCorners(ds);
  // The caller's ten values cannot fill such a row, so it is zeroed and can be filled with
  // QsaMeasDataSetRow.
  if (ds->channels > 10) {
    std::memset(ds->values + static_cast<size_t>(index) * ds->channels, 0, sizeof(double) * ds->channels);
    return kQsaOk;
  }
  return QsaMeasDataSetPatch(ds, index, values);
}

// Closes the gap in values, records and columns alike, so they stay in step: deleting index 1 of 5
// moves the 3 later patches down. Their sample ids are not renumbered.
QsaStatus QsaMeasDataDeletePatch(QsaMeasData* ds, int index) {
  if (!ds) return kQsaOk;
  if (!ValidIndex(ds, index)) return kQsaMissingData;
  QsaFreeMemory(ds->patches[index].name);
  int later = ds->count - index - 1;
  std::memmove(ds->values + static_cast<size_t>(index) * ds->channels,
               ds->values + static_cast<size_t>(index + 1) * ds->channels,
               sizeof(double) * later * ds->channels);
  std::memmove(ds->patches + index, ds->patches + index + 1, sizeof(QsaMeasPatch) * later);
  for (int32_t c = 0; c < ds->columnCount; ++c)
    std::memmove(ds->columns[c].values + index, ds->columns[c].values + index + 1, sizeof(double) * later);
  --ds->count;
  // The last slot still holds a pointer that has moved down a place or was just freed. Without
  // this, FreePatches would release it a second time.
  ds->patches[ds->count].name = nullptr;
  QsaMeasDataClearCorners(ds);
  return kQsaOk;
}

// Finds the limits of each channel separately, starting from the first patch so that negative
// values work too. Either result array may be null; otherwise it needs one place per channel.
QsaStatus QsaMeasDataGetRange(const QsaMeasData* ds, double* min, double* max) {
  if (!ds) return kQsaOk;
  if (ds->count == 0) return kQsaMissingData;
  if (ds->channels > 10) return kQsaTooManyChannels;
  for (int c = 0; c < ds->channels; ++c) {
    double low = ds->values[c], high = ds->values[c];
    for (int i = 1; i < ds->count; ++i) {
      double v = ds->values[static_cast<size_t>(i) * ds->channels + c];
      if (v < low) low = v;
      if (v > high) high = v;
    }
    if (min) min[c] = low;
    if (max) max[c] = high;
  }
  return kQsaOk;
}

// The illumination name must match as a whole in any letter case, while the source need only
// contain the word, spelled with a capital E.
bool QsaMeasDataIsEmission(const QsaMeasData* ds) {
  if (!ds || ds->colorSpace != kQsaSigSpectrum) return false;
  const char* illumination = QsaMeasDataGetKeyword(ds, "ILLUMINATION_NAME", nullptr);
  if (illumination && QsaEqualStringsIgnoreCase(illumination, "Emission")) return true;
  const char* source = QsaMeasDataGetKeyword(ds, "MEASUREMENT_SOURCE", nullptr);
  return source && std::strstr(source, "Emission") != nullptr;
}

bool QsaMeasDataFindInEmission(const QsaMeasData* ds, const char* label, double* out) {
  // Starts at the linked set, so the patches of ds itself are not searched. The row is copied at
  // the width of the set that matched, so out must have room for that set's channels.
  for (const QsaMeasData* set = ds ? ds->emission : nullptr; set; set = set->emission) {
    int index = QsaMeasDataFindPatch(set, label);
    if (index >= 0) return QsaMeasDataGetRow(set, index, out) == kQsaOk;
  }
  return false;
}
