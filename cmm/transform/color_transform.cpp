/*
 * Builds transform records from a colour world and runs pixels or single colours through them. The
 * create calls lead to one path: a zeroed record is allocated, then the build step tries the
 * direct matrix and one-channel ways before it sizes and fills the table transform. Applying tests
 * the record's pointers in a fixed order, shaper, single, table, so what the build left set
 * decides the way of a pixel. The list-of-colours call packs a colour into a one-pixel buffer and
 * goes through the same apply call.
 */
#include "cmm/transform/color_transform.h"

#include <cstring>
#include <new>

#include "cmm/transform/lut_plan.h"
#include "cmm/transform/matrix_shaper.h"
#include "cmm/transform/single_channel.h"
#include "colorlib/spaces/color_space_codes.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "framework/core/memory.h"

namespace {

constexpr uint32_t kNoSpace = 0x7fffffff;
constexpr uint16_t kSmallestGrid = 3;

// Quality bits of zero become 7, since OR-ing in the mask sets all three. A format with a quality
// passes unchanged, so the second call on the way from QsaICCCreateTransform changes nothing more.
QsaTransformFormat WithQuality(QsaTransformFormat format) {
  return (format & kQsaFormatQualityMask) ? format : format | kQsaFormatQualityMask;
}

uint32_t Place(QsaTransformFormat format, uint32_t mask, int shift, uint32_t value) {
  return (format & ~(mask << shift)) | ((value & mask) << shift);
}

QsaStatus ReleaseFailed(QsaTransform* transform, QsaStatus status, QsaTransform** out) {
  QsaICCDisposeTransform(transform);
  *out = nullptr;
  return status;
}

// One buffer is both source and destination of a one-pixel run, so the input codes are gone once
// the transform has run. The destination is not touched until the conversion and the run have
// succeeded.
QsaStatus TransformOneColor(const QsaTransform* transform, const double* source, double* destination) {
  uint8_t pixel[2 * kQsaLutMaxInputChannels] = {};
  const bool words = QsaLutTransformDepth(transform->lut) == 2;
  auto* asWords = reinterpret_cast<uint16_t*>(pixel);
  QsaStatus status = words ? QsaColorToWords(transform->inputSpace, source, asWords)
                           : QsaColorToBytes(transform->inputSpace, source, pixel);
  if (status == kQsaOk) status = QsaICCApplyTransform(transform, 1, pixel, pixel, 0, 0, nullptr);
  if (status != kQsaOk) return status;
  return words ? QsaColorFromWords(transform->outputSpace, asWords, destination)
               : QsaColorFromBytes(transform->outputSpace, pixel, destination);
}

// 16-bit pixels from a matrix or grey profile to Lab, and from Lab to an RGB
// matrix profile, take the matrix way; 8-bit ones of one channel a table of
// every value. Other transforms have no direct way.
QsaStatus NewDirectWay(const QsaColorWorld* world, uint16_t bytes, QsaTransform* transform) {
  if (world->shaperSampling != 1) return kQsaOk;
  QsaMatrixShaper* lab = nullptr;
  // A null shaper with a zero status means the chain does not fit this way, so the next one is
  // tried; a nonzero status ends the build.
  if (QsaStatus status = QsaMatrixShaperToLabNew(world, bytes, &lab)) return status;
  if (!lab)
    if (QsaStatus status = QsaMatrixShaperFromLabNew(world, bytes, &lab)) return status;
  transform->shaper = lab;
  if (lab) return kQsaOk;
  return QsaSingleChannelNew(world, bytes, &transform->single);
}

}  // namespace

QsaTransformFormat QsaICCSetFormatField(QsaTransformFormat format, uint32_t field, uint32_t value) {
  switch (field) {
    // Stored as value + 1 in three bits: 0 to 6 are kept as 1 to 7, and 7 wraps round to 0.
    case 0: return Place(format, 7, 0, value + 1);
    case 1: return Place(format, 7, 7, (value & 0xFF) + 1);
    case 2: return Place(format, 1, 3, value);
    case 3: return Place(format, 7, 4, value);
    case 4: return Place(format, 3, 10, value);
    default: return format;
  }
}

uint16_t QsaICCGridPointsForQuality(uint16_t quality, uint32_t inputSpace) {
  static const uint16_t kFixed[] = {3, 5, 9, 17, 33};
  const int n = QsaColorSpaceChannels(inputSpace);
  // Qualities 0 to 4 ignore the channel count. From 5 to 7 the grid shrinks as channels are added,
  // because nodes grow as points to the power of channels: at 7, three channels take 33 points
  // (35937 nodes) and four take 17 (83521). A count outside the listed ranges, zero included,
  // takes the last value of its row.
  if (quality <= 4) return kFixed[quality];
  if (quality == 5) return n >= 1 && n <= 3 ? 9 : n == 4 ? 5 : 3;
  if (quality == 6) return n >= 1 && n <= 3 ? 17 : n == 4 ? 9 : 5;
  if (quality == 7) return n >= 1 && n <= 3 ? 33 : n == 4 ? 17 : (n == 5 || n == 6) ? 9 : 5;
  return 9;
}

QsaStatus QsaICCCreateTransform(uint32_t inputSpace, uint32_t outputSpace, int16_t count, QsaProfileRec** profiles,
                                const int16_t* intents, QsaTransformFormat format, QsaTransform** out) {
  if (!out) return kQsaBadArgument;
  format = WithQuality(format);
  QsaColorWorld* world = QsaICCNewColorWorld();
  if (!world) return kQsaOutOfMemory;
  QsaStatus status = QsaICCInitColorWorld(world, inputSpace, outputSpace, count, profiles, intents);
  if (status == kQsaOk) status = QsaICCCreateTransformDefault(world, format, out);
  // The world lives only for this call and is disposed on success and failure alike, so the
  // finished transform must not depend on it.
  QsaICCDisposeColorWorld(world);
  return status;
}

QsaStatus QsaICCCreateTransformFromWorld(const QsaColorWorld* world, QsaTransformFormat format,
                                         QsaTransformOptions options, QsaTransform** out) {
  if (!out) return kQsaBadArgument;
  *out = nullptr;
  void* block = QsaAllocMemory(sizeof(QsaTransform));
  if (!block) return kQsaOutOfMemory;
  // Value-initialised, so the owned pointers are null even when the build returns before clearing
  // them, as it does for a null world; ReleaseFailed can then dispose of the record.
  auto* transform = new (block) QsaTransform{};
  transform->options = options;
  if (QsaStatus status = QsaICCBuildTransform(WithQuality(format), world, transform))
    return ReleaseFailed(transform, status, out);
  *out = transform;
  return kQsaOk;
}

QsaStatus QsaICCCreateTransformDefault(const QsaColorWorld* world, QsaTransformFormat format, QsaTransform** out) {
  return QsaICCCreateTransformFromWorld(world, format, QsaTransformOptions{}, out);
}

// Clears the owned pointers without freeing them, so pass a record that owns nothing and has its
// options set. The quality is taken as given: zero here means a 3-point grid, as the callers fill
// in the default. After a failure, parts already made stay in the record for
// QsaICCDisposeTransform.
QsaStatus QsaICCBuildTransform(QsaTransformFormat format, const QsaColorWorld* world, QsaTransform* transform) {
  if (!transform) return kQsaNullRecord;
  if (!world) return kQsaBadArgument;
  transform->lut = nullptr;
  transform->shaper = nullptr;
  transform->single = nullptr;
  transform->inputSpace = QsaICCGetWorldInputSpace(world);
  transform->outputSpace = QsaICCGetWorldOutputSpace(world);
  const uint16_t bytes = (format & kQsaFormatSixteenBit) ? 2 : 1;
  const uint16_t points = QsaICCGridPointsForQuality(uint16_t((format >> 4) & 7), transform->inputSpace);
  // The table transform of a direct way, which no pixel goes through, is
  // the smallest one, filled from that way or the chain.
  if (QsaStatus status = NewDirectWay(world, bytes, transform)) return status;
  // Remembers that the shaper came from the direct way, because QsaMatrixShaperNew may set the
  // same field below, where the table is filled differently.
  QsaMatrixShaper* lab = transform->shaper;
  if (QsaStatus status = QsaLutTransformNew(QsaColorSpaceChannels(transform->inputSpace),
                                            QsaColorSpaceChannels(transform->outputSpace), bytes,
                                            lab || transform->single ? kSmallestGrid : points, &transform->lut))
    return status;
  if (lab) return QsaMatrixShaperFillGrid(lab, transform->lut);
  if (transform->single) return QsaSingleChannelFillGrid(transform->single, transform->lut);
  if (world->shaperSampling != 1)
    return QsaLutBuildFromOptions(transform->lut, transform->options, nullptr, QsaICCSingleMatchProc, nullptr, world);
  // A chain that is one matrix between tone curves fills the grid from
  // that matrix; any other samples the chain at every node.
  if (QsaStatus status = QsaMatrixShaperNew(world, transform->lut, &transform->shaper)) return status;
  if (!transform->shaper)
    return QsaLutBuild(transform->lut, QsaICCMatchInputStageProc, QsaICCMatchInnerProc, QsaICCMatchOutputStageProc,
                       world);
  QsaLutTransform* lut = transform->lut;
  QsaStatus status = QsaLutFillInputTables(lut, QsaICCMatchInputStageProc, world);
  // A false result leaves the output tables to be filled from the chain's output stage. The plan
  // is prepared last, and only if the filling succeeded.
  if (!status && !QsaMatrixShaperOutputCodes(transform->shaper, lut))
    status = QsaLutFillOutputTables(lut, QsaICCMatchOutputStageProc, world);
  return status ? status : QsaLutPreparePlan(lut);
}

QsaStatus QsaICCDisposeTransform(QsaTransform* transform) {
  if (!transform) return kQsaOk;
  QsaLutTransformFree(transform->lut);
  QsaMatrixShaperFree(transform->shaper);
  QsaSingleChannelFree(transform->single);
  QsaFreeMemory(transform);
  return kQsaOk;
}

uint32_t QsaICCGetTransformInputSpace(const QsaTransform* transform) {
  return transform ? transform->inputSpace : kNoSpace;
}

uint32_t QsaICCGetTransformOutputSpace(const QsaTransform* transform) {
  return transform ? transform->outputSpace : kNoSpace;
}

QsaLutTransform* QsaICCGetTransformLut(const QsaTransform* transform) { return transform ? transform->lut : nullptr; }

QsaStatus QsaICCApplyTransform(const QsaTransform* transform, int32_t count, const void* source, void* destination,
                               int16_t sourceExtra, int16_t destinationExtra, QsaLutProgressProc progress) {
  if (!transform) return kQsaNullRecord;
  if (transform->shaper)
    return QsaMatrixShaperApply(transform->shaper, count, source, destination, sourceExtra, destinationExtra, progress);
  if (transform->single)
    return QsaSingleChannelApply(transform->single, count, source, destination, sourceExtra, destinationExtra, progress);
  return QsaLutApply(transform->lut, count, source, destination, sourceExtra, destinationExtra, progress);
}

QsaStatus QsaICCTransformColors(const QsaTransform* transform, const double (*source)[10], double (*destination)[10],
                                uint32_t count) {
  if (!transform) return kQsaNullRecord;
  // An empty list may come with null pointers. Colours converted before a failing one keep their
  // results.
  if (count && (!source || !destination)) return kQsaBadArgument;
  for (uint32_t i = 0; i < count; ++i)
    if (QsaStatus status = TransformOneColor(transform, source[i], destination[i])) return status;
  return kQsaOk;
}

QsaStatus QsaICCGetTransformSetup(const QsaLutTransform* lut, QsaTransformSetup* out) {
  if (!lut || !out) return kQsaBadArgument;
  out->inputTableLength = uint16_t(lut->inputTableLength);
  out->outputTableLength = uint16_t(lut->outputTableLength);
  out->gridPoints = uint16_t(lut->gridPoints);
  out->bytesPerChannel = uint16_t(lut->bytesPerChannel);
  out->fractionMask = lut->fractionMask;
  out->cellShift = lut->cellShift;
  out->hasInputTables = lut->hasInputTables;
  out->hasOutputTables = lut->hasOutputTables;
  out->inputChannels = uint16_t(lut->inputChannels);
  out->outputChannels = uint16_t(lut->outputChannels);
  // The table pointers are borrowed from lut and are valid only as long as it is.
  out->inputTables = lut->inputTables;
  out->outputTables = lut->outputTables;
  out->grid = lut->grid;
  // The size is that of the destination array, so the two nodeOffsets arrays must keep the same
  // dimensions and element type.
  std::memcpy(out->nodeOffsets, lut->nodeOffsets, sizeof out->nodeOffsets);
  return kQsaOk;
}
