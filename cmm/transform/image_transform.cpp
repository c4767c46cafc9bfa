/*
 * Converts runs of pixels as a descriptor held in a handle asks. Public calls that read the
 * descriptor copy it out first, so its lock is not held while pixels are converted. The run is
 * then dispatched on the mode, with grey inverted before and after the system's conversion. For
 * CMYK to CMYK a second pass may go over the pixels and restore the source's K; it reads the
 * source after the destination has been written, which is why some runs work from a copy.
 */
#include "cmm/transform/image_transform.h"

#include <cstring>
#include <new>
#include <vector>

#include "cmm/transform/color_transform.h"
#include "cmm/transform/system_colors.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_space_codes.h"

namespace {

// One call's view of a descriptor and its buffers.
struct Run {
  QsaImageTransform t;
  int32_t bytes;  // per channel value
  int16_t sourceExtra, destinationExtra;
  QsaLutProgressProc progress;
  // Bytes from one pixel to the next, extras included: three channels and one extra at two bytes
  // each give 8.
  size_t SourceStep() const { return size_t(t.inputChannels + sourceExtra) * size_t(bytes); }
  size_t DestinationStep() const { return size_t(t.outputChannels + destinationExtra) * size_t(bytes); }
};

bool ReadDescriptor(QsaHandle descriptor, QsaImageTransform* out) {
  const auto* fields = static_cast<const QsaImageTransform*>(QsaLockHandle(descriptor));
  if (!fields) return false;
  *out = *fields;
  QsaUnlockHandle(descriptor);
  return true;
}

bool AroundSystem(int32_t mode) { return mode != kQsaImageTransformTable && mode != kQsaImageTransformWorld; }

// Inverts the first channel of every pixel (the grey value).
void InvertGrey(uint8_t* pixels, int32_t count, size_t step, int32_t bytes) {
  for (int32_t p = 0; p < count; ++p, pixels += step) {
    // Complementing both bytes gives 65535 minus the word whatever the byte order: 0x1234 becomes
    // 0xEDCB.
    pixels[0] = uint8_t(~pixels[0]);
    if (bytes == 2) pixels[1] = uint8_t(~pixels[1]);
  }
}

uint32_t ValueAt(const uint8_t* pixel, int c, int32_t bytes) {
  if (bytes == 1) return pixel[c];
  uint16_t w;
  std::memcpy(&w, pixel + 2 * c, 2);
  return w;
}

void SetValue(uint8_t* pixel, int c, int32_t bytes, uint32_t v) {
  if (bytes == 1) pixel[c] = uint8_t(v);
  else std::memcpy(pixel + 2 * c, &v, 2);  // the low word of v
}

// All source pixels are gathered before the destination is written, so both may be the same
// buffer, and a failed translation leaves the destination as it was. The values per pixel come
// from the system colour types, the steps from the descriptor.
QsaStatus ConvertThroughSystem(const Run& r, int32_t count, const uint8_t* source, uint8_t* destination,
                               int16_t sourceExtra, int16_t destinationExtra) {
  const QsaSystemColorType inType = QsaSystemColorTypeOf(r.t.inputSpace);
  const QsaSystemColorType outType = QsaSystemColorTypeOf(r.t.outputSpace);
  const int inChannels = QsaSystemColorChannels(inType), outChannels = QsaSystemColorChannels(outType);
  std::vector<uint16_t> in(size_t(count) * inChannels), out(size_t(count) * outChannels);
  const size_t inStep = size_t(r.t.inputChannels + sourceExtra) * r.bytes;
  const size_t outStep = size_t(r.t.outputChannels + destinationExtra) * r.bytes;
  for (int32_t p = 0; p < count; ++p)
    for (int c = 0; c < inChannels; ++c)
      in[size_t(p) * inChannels + c] = uint16_t(ValueAt(source + p * inStep, c, r.bytes) * (r.bytes == 1 ? 256 : 1));
  if (!QsaSystemTranslateColors(r.t.converter, in.data(), count, inType, out.data(), outType)) return kQsaAnsweredNo;
  for (int32_t p = 0; p < count; ++p)
    for (int c = 0; c < outChannels; ++c) {
      // Taking the high byte undoes the widening by 256: 200 goes in as 51200 and, if unchanged,
      // comes back as 200.
      const uint16_t w = out[size_t(p) * outChannels + c];
      SetValue(destination + p * outStep, c, r.bytes, r.bytes == 1 ? w >> 8 : w);
    }
  return kQsaOk;
}

// The extras and progress are parameters rather than read from r, because KeepBlack converts
// single pixels with neither. Only the table mode passes progress on.
QsaStatus Convert(const Run& r, int32_t count, const uint8_t* source, uint8_t* destination, int16_t sourceExtra,
                  int16_t destinationExtra, QsaLutProgressProc progress) {
  switch (r.t.mode) {
    case kQsaImageTransformTable:
      return QsaICCApplyTransform(static_cast<const QsaTransform*>(r.t.converter), count, source, destination,
                                  sourceExtra, destinationExtra, progress);
    case kQsaImageTransformSystem:
      return ConvertThroughSystem(r, count, source, destination, sourceExtra, destinationExtra);
    case kQsaImageTransformWorld:
      return QsaICCWorldConvertPixels(static_cast<const QsaColorWorld*>(r.t.converter), source, destination, count,
                                      r.t.inputChannels, r.t.outputChannels, sourceExtra, destinationExtra,
                                      int16_t(r.bytes));
    default: return kQsaBadArgument;
  }
}

// Pixels whose source K is at least the threshold keep it: their C, M and
// Y are converted with K 0 and the source's K is put back.
QsaStatus KeepBlack(const Run& r, int32_t count, const uint8_t* source, uint8_t* destination) {
  const uint32_t threshold = r.bytes == 1 ? QsaScaleToByte(r.t.blackThreshold, 0, 100)
                                          : QsaScaleToWord(r.t.blackThreshold, 0, 100);
  QsaStatus status = kQsaOk;
  for (int32_t p = 0; p < count; ++p) {
    const uint8_t* in = source + p * r.SourceStep();
    uint8_t* out = destination + p * r.DestinationStep();
    const uint32_t k = ValueAt(in, 3, r.bytes);
    // Pixels below the threshold keep what the first pass wrote.
    if (k < threshold) continue;
    // The destination pixel serves as scratch space: the source's C, M and Y with a zero K replace
    // the first result and are converted where they stand, leaving the extra values alone.
    for (int c = 0; c < 3; ++c) SetValue(out, c, r.bytes, ValueAt(in, c, r.bytes));
    SetValue(out, 3, r.bytes, 0);
    status = Convert(r, 1, out, out, 0, 0, nullptr);
    SetValue(out, 3, r.bytes, k);
  }
  return status;
}

QsaStatus ConvertRun(const Run& r, int32_t count, const uint8_t* source, uint8_t* destination) {
  const bool cmykToCmyk = r.t.inputSpace == kQsaSigCMYK && r.t.outputSpace == kQsaSigCMYK;
  const bool keepBlack = cmykToCmyk && r.t.keepBlack && r.t.blackMode != 1;
  std::vector<uint8_t> copy;
  // The caller's source is read only: the in-place black pass and the grey
  // inversion work on a copy.
  const bool invertSource = r.t.inputSpace == kQsaSigGray && AroundSystem(r.t.mode);
  if ((keepBlack && r.t.blackMode == 2 && source == destination) || invertSource) {
    // The copy spans whole steps, so the source must be readable through the extra values after
    // its last pixel.
    copy.assign(source, source + size_t(count) * r.SourceStep());
    source = copy.data();
  }
  if (invertSource) InvertGrey(copy.data(), count, r.SourceStep(), r.bytes);
  QsaStatus status = Convert(r, count, source, destination, r.sourceExtra, r.destinationExtra, r.progress);
  if (r.t.outputSpace == kQsaSigGray && AroundSystem(r.t.mode)) InvertGrey(destination, count, r.DestinationStep(), r.bytes);
  if (status != kQsaOk || !keepBlack) return status;
  // Equal pointers mean the run above has overwritten the K values that KeepBlack needs. With
  // blackMode 2, source already points to the copy and gets past this test.
  if (source == destination) return kQsaNotImplemented;
  return KeepBlack(r, count, source, destination);
}

}  // namespace

QsaHandle QsaICCNewImageTransform(const QsaImageTransform& fields) {
  QsaHandle handle = QsaAllocHandle(sizeof(QsaImageTransform));
  if (!handle) return nullptr;
  // Only the converter's pointer is copied, so the converter has to live as long as the descriptor
  // is used for conversions.
  new (QsaLockHandle(handle)) QsaImageTransform(fields);
  QsaUnlockHandle(handle);
  return handle;
}

void QsaICCDisposeImageTransform(QsaHandle descriptor) {
  if (descriptor) QsaFreeMemory(descriptor);
}

QsaStatus QsaICCConvertPixels(QsaHandle descriptor, int32_t count, const void* source, void* destination,
                              int16_t sourceExtra, int16_t destinationExtra, QsaLutProgressProc progress) {
  Run r{};
  if (!descriptor || !ReadDescriptor(descriptor, &r.t)) return kQsaBadArgument;
  // Tested before the buffers, so an empty run succeeds even with null pointers, while a missing
  // descriptor still fails.
  if (count <= 0) return kQsaOk;
  // A negative extra could make a step zero or, once cast to size_t, huge: 3 channels with an
  // extra of -4.
  if (!source || !destination || sourceExtra < 0 || destinationExtra < 0) return kQsaBadArgument;
  r.bytes = r.t.depth ? 2 : 1;
  r.sourceExtra = sourceExtra;
  r.destinationExtra = destinationExtra;
  r.progress = progress;
  return ConvertRun(r, count, static_cast<const uint8_t*>(source), static_cast<uint8_t*>(destination));
}

uint32_t QsaICCImageTransformInputSpace(QsaHandle descriptor) {
  QsaImageTransform t{};
  return descriptor && ReadDescriptor(descriptor, &t) ? t.inputSpace : 0;
}

uint32_t QsaICCImageTransformOutputSpace(QsaHandle descriptor) {
  QsaImageTransform t{};
  return descriptor && ReadDescriptor(descriptor, &t) ? t.outputSpace : 0;
}

// Follows the depth rule of QsaICCConvertPixels, where a nonzero depth means two bytes; the two
// must stay in step.
int32_t QsaICCImageTransformBytes(QsaHandle descriptor) {
  QsaImageTransform t{};
  return descriptor && ReadDescriptor(descriptor, &t) ? (t.depth ? 2 : 1) : 0;
}
