#pragma once
// The measurement data set: the colour values of the patches of a test
// chart in one colour space, with a name and sample id per patch, text
// keywords that travel with the data, optional named extra columns and two
// optional linked sets (emission measurements and a companion set).
//
// Every function takes the set by pointer; unless stated otherwise a null
// set is accepted and answered with 0 or an empty result.
#include <cstdint>
#include <memory>

#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/color_convert.h"
#include "framework/core/property_tree.h"
#include "framework/core/status.h"

// A conversion of ten values between two colour-space codes, of the form of
// QsaColorConvert.
using QsaColorConvertProc = QsaStatus (*)(icColorSpaceSignature src, const double* values,
                                          icColorSpaceSignature dst, QsaColorRec* out);

// The kind word that marks a block as a data set.
constexpr uint32_t kQsaMeasDataKind = 7;
// The most patches a data set holds (its count is a 16-bit value).
constexpr int kQsaMeasMaxPatches = INT16_MAX;

// Indexes of the cached corner patches.
enum : int {
  kQsaCornerBlack = 0,
  kQsaCornerWhite,
  kQsaCornerRed,
  kQsaCornerGreen,
  kQsaCornerBlue,
  kQsaCornerCyan,
  kQsaCornerMagenta,
  kQsaCornerYellow,
  kQsaCornerCount
};

struct QsaMeasPatch {
  char* name;        // owned, null: the patch has a generated label
  int16_t flag;      // the index when created; -1 out of gamut, 0 in gamut
  int32_t sampleId;  // index + 1 when created
};

struct QsaMeasColumn {
  char* name;      // owned
  double* values;  // one value per patch slot, owned
};

// The information block; only softenChroma is interpreted.
struct QsaMeasInfo {
  uint32_t softenChroma;
  uint32_t word1;
  char text1[32];
  uint32_t word2;
  char text2[72];
  uint32_t word3;
};
static_assert(sizeof(QsaMeasInfo) == 120, "the information block is 120 bytes");

struct QsaMeasData {
  uint32_t kind;  // always kQsaMeasDataKind
  icColorSpaceSignature colorSpace;
  int16_t channels;
  int16_t count;
  int16_t capacity;
  uint16_t rowLength;
  int16_t reserved;  // -1 when created; copied, not otherwise used
  int16_t corners[kQsaCornerCount];  // -1: not yet computed
  QsaPropertyTree* keywords;         // created on first use
  double* values;                    // capacity x channels
  QsaMeasPatch* patches;             // capacity entries
  QsaMeasData* emission;             // emission measurements of the same patches
  QsaMeasData* companion;
  QsaMeasInfo info;
  int32_t columnCount;
  QsaMeasColumn* columns;
};

// Creation, copying and release.
QsaMeasData* QsaMeasDataNew(icColorSpaceSignature colorSpace, int count, int rowLength);
void QsaMeasDataFree(QsaMeasData* ds);
// An owning pointer that releases the set with QsaMeasDataFree.
struct QsaMeasDataDeleter {
  void operator()(QsaMeasData* ds) const { QsaMeasDataFree(ds); }
};
using QsaMeasDataPtr = std::unique_ptr<QsaMeasData, QsaMeasDataDeleter>;
void QsaMeasDataClear(QsaMeasData* ds);  // releases the contents, keeps the record
QsaStatus QsaMeasDataCheck(const void* block);
QsaStatus QsaMeasDataCopyInto(const QsaMeasData* src, QsaMeasData* dst);
QsaMeasData* QsaMeasDataDuplicate(const QsaMeasData* ds);
QsaStatus QsaMeasDataGrow(QsaMeasData* ds, int n);
QsaStatus QsaMeasDataCopyAttributes(const QsaMeasData* src, QsaMeasData* dst);
QsaStatus QsaMeasDataCopyKeywords(const QsaMeasData* src, QsaMeasData* dst);
QsaStatus QsaMeasDataCopyCornerIndexes(const QsaMeasData* src, QsaMeasData* dst);

// Extra named columns (one value per patch); the name is copied.
QsaStatus QsaMeasDataAddColumn(QsaMeasData* ds, const char* name, const double* values);

// Size and access.
int16_t QsaMeasDataGetCount(const QsaMeasData* ds);
uint16_t QsaMeasDataGetRowLength(const QsaMeasData* ds);
icColorSpaceSignature QsaMeasDataGetColorSpace(const QsaMeasData* ds);
QsaStatus QsaMeasDataSetCount(QsaMeasData* ds, int n);
QsaStatus QsaMeasDataSetPatch(QsaMeasData* ds, int index, const double values[10]);
QsaStatus QsaMeasDataGetPatch(const QsaMeasData* ds, int index, double out[10]);
QsaStatus QsaMeasDataGetPatchColor(const QsaMeasData* ds, int index, QsaColorRec* out);
QsaStatus QsaMeasDataSetRow(QsaMeasData* ds, int index, const double* values);
QsaStatus QsaMeasDataGetRow(const QsaMeasData* ds, int index, double* out);
QsaStatus QsaMeasDataSetPatchName(QsaMeasData* ds, int index, const char* name);
QsaStatus QsaMeasDataSetPatchFlag(QsaMeasData* ds, int index, int16_t value);
QsaStatus QsaMeasDataSetKeyword(QsaMeasData* ds, const char* name, const char* value);
const char* QsaMeasDataGetKeyword(const QsaMeasData* ds, const char* name, const char* fallback);
void QsaMeasDataGetInfo(QsaMeasInfo* out, const QsaMeasData* ds);
QsaStatus QsaMeasDataAppendPatch(QsaMeasData* ds, const double values[10]);
QsaStatus QsaMeasDataDeletePatch(QsaMeasData* ds, int index);
QsaStatus QsaMeasDataGetRange(const QsaMeasData* ds, double* min, double* max);
bool QsaMeasDataIsEmission(const QsaMeasData* ds);
// Searches the emission set, its emission set and so on for a patch of
// that label and copies its row into out.
bool QsaMeasDataFindInEmission(const QsaMeasData* ds, const char* label, double* out);

// Corner patches (black, white, red, green, blue, cyan, magenta, yellow).
QsaStatus QsaMeasDataFindCornerPatches(QsaMeasData* ds);
// Forgets the cached corner patches (each index becomes -1).
void QsaMeasDataClearCorners(QsaMeasData* ds);
int QsaMeasDataGetCornerIndex(QsaMeasData* ds, int corner);
QsaStatus QsaMeasDataGetCornerPatch(QsaMeasData* ds, int corner, double out[10]);

// Colour space changes.  All keep names, ids, flags, keywords, columns and
// linked sets, clear the corner cache and make the capacity the count.
QsaStatus QsaMeasDataConvertWith(QsaMeasData* ds, icColorSpaceSignature colorSpace, QsaColorConvertProc proc);
QsaStatus QsaMeasDataSetColorSpace(QsaMeasData* ds, icColorSpaceSignature colorSpace);
// The adjustment made after reading a file: 330-patch charts cut to 288,
// CMYK without black to CMY, CMYK with black only to GRAY, conversion
// between device-independent spaces; 20704 when a different device space
// was wanted.  A channel counts as without ink when no value exceeds
// kQsaMeasNoInk.
constexpr double kQsaMeasNoInk = 1.2e-6;
QsaStatus QsaMeasDataNormalise(QsaMeasData* ds, icColorSpaceSignature wanted);

// Conversion procedures for QsaMeasDataConvertWith.
QsaStatus QsaCopyChannelsProc(icColorSpaceSignature src, const double* values, icColorSpaceSignature dst,
                              QsaColorRec* out);
// 'CMYK' to 'CMY ' only; the black value is left out.
QsaStatus QsaDropBlackProc(icColorSpaceSignature src, const double* values, icColorSpaceSignature dst,
                           QsaColorRec* out);
// 'CMYK' to 'GRAY' only; the black value becomes the grey value.
QsaStatus QsaBlackOnlyProc(icColorSpaceSignature src, const double* values, icColorSpaceSignature dst,
                           QsaColorRec* out);
