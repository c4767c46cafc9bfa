#include "engine/api/rescan_tiff.h"

#include <cstring>

#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "framework/core/status.h"
#include "framework/core/memory.h"
#include "framework/core/system_services.h"
#include "framework/platform/c_files.h"

namespace {

enum : uint16_t {
  kWidth = 256, kHeight = 257, kBitsPerSample = 258, kCompression = 259, kPhotometric = 262,
  kStripOffsets = 273, kSamplesPerPixel = 277, kRowsPerStrip = 278, kStripByteCounts = 279, kFillOrder = 266, kPlanar = 284,
};

// The bytes of a TIFF file with its byte order.
struct TiffBytes {
  const uint8_t* data;
  size_t size;
  bool bigEndian;

  bool Has(uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }
  uint32_t U16(uint64_t at) const {
    return bigEndian ? (data[at] << 8 | data[at + 1]) : (data[at] | data[at + 1] << 8);
  }
  uint32_t U32(uint64_t at) const {
    return bigEndian ? (U16(at) << 16 | U16(at + 2)) : (U16(at) | U16(at + 2) << 16);
  }
};

struct TiffTag {
  uint32_t type = 0;
  uint32_t count = 0;
  uint64_t valueAt = 0;  // where the values start
};

struct Directory {
  TiffBytes bytes;
  uint64_t entriesAt = 0;
  uint32_t entryCount = 0;

  // 20502 when missing or when its values lie outside the file.
  QsaStatus Find(uint16_t tag, TiffTag* out) const {
    for (uint32_t i = 0; i < entryCount; ++i) {
      uint64_t at = entriesAt + 12ull * i;
      if (bytes.U16(at) != tag) continue;
      out->type = bytes.U16(at + 2);
      out->count = bytes.U32(at + 4);
      uint64_t width = out->type == 3 ? 2 : out->type == 4 ? 4 : 0;
      if (width == 0 || out->count == 0) return kQsaTiffNoDirectory;
      out->valueAt = width * out->count <= 4 ? at + 8 : bytes.U32(at + 8);
      return bytes.Has(out->valueAt, width * out->count) ? QsaStatus(kQsaOk) : QsaStatus(kQsaTiffNoDirectory);
    }
    return kQsaTiffNoDirectory;
  }
  uint32_t Value(const TiffTag& tag, uint32_t index) const {
    return tag.type == 3 ? bytes.U16(tag.valueAt + 2ull * index) : bytes.U32(tag.valueAt + 4ull * index);
  }
  // The first value of a tag, or the fallback when the tag is missing.
  QsaStatus Scalar(uint16_t tag, uint32_t fallback, bool required, uint32_t* out) const {
    TiffTag found;
    QsaStatus status = Find(tag, &found);
    if (status != kQsaOk) {
      *out = fallback;
      return required ? status : QsaStatus(kQsaOk);
    }
    *out = Value(found, 0);
    return kQsaOk;
  }
};

QsaStatus OpenDirectory(const uint8_t* data, size_t size, Directory* dir) {
  dir->bytes = {data, size, false};
  if (size < 8 || !((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M')))
    return kQsaTiffNoDirectory;
  dir->bytes.bigEndian = data[0] == 'M';
  if (dir->bytes.U16(2) != 42) return kQsaTiffNoDirectory;
  uint64_t at = dir->bytes.U32(4);
  if (!dir->bytes.Has(at, 2)) return kQsaTiffNoDirectory;
  dir->entryCount = dir->bytes.U16(at);
  dir->entriesAt = at + 2;
  return dir->bytes.Has(dir->entriesAt, 12ull * dir->entryCount) ? QsaStatus(kQsaOk) : QsaStatus(kQsaTiffNoDirectory);
}

// The layout of the image's pixels.
struct Layout {
  uint32_t width, height, samples, rowsPerStrip;
  icColorSpaceSignature space;
  bool reversed;  // grey with black at zero: the scale runs from 255 down
  bool lowBitFirst;  // fill order 2: the bits of every byte stored the other way round
  TiffTag offsets, counts;
};

QsaStatus SpaceOfPhotometric(uint32_t photometric, Layout* layout) {
  static const icColorSpaceSignature kSpaces[9] = {kQsaSigGray, kQsaSigGray, kQsaSigRGB, 0, 0, kQsaSigCMYK, 0, 0,
                                                   kQsaSigLab};
  if (photometric > 8 || kSpaces[photometric] == 0) return kQsaTiffBadPhotometric;
  layout->space = kSpaces[photometric];
  layout->reversed = photometric == 1;
  return kQsaOk;
}

// Every sample of a pixel must be 8 bits, stored pixel by pixel.
QsaStatus CheckSamples(const Directory& dir, Layout* layout) {
  uint32_t planar = 1;
  TiffTag bits;
  QsaStatus status = dir.Scalar(kSamplesPerPixel, 1, false, &layout->samples);
  if (status == kQsaOk) status = dir.Scalar(kPlanar, 1, false, &planar);
  if (status != kQsaOk) return status;
  if (planar != 1 || layout->samples < static_cast<uint32_t>(QsaColorSpaceChannels(layout->space)) ||
      dir.Find(kBitsPerSample, &bits) != kQsaOk || bits.count < layout->samples)
    return kQsaTiffBadPhotometric;
  for (uint32_t i = 0; i < layout->samples; ++i)
    if (dir.Value(bits, i) != 8) return kQsaTiffBadPhotometric;
  return kQsaOk;
}

QsaStatus ReadLayout(const Directory& dir, Layout* layout) {
  uint32_t compression = 1, photometric = 0;
  QsaStatus status = dir.Scalar(kCompression, 1, false, &compression);
  if (status == kQsaOk && compression != 1) return kQsaTiffCompressed;
  if (status == kQsaOk) status = dir.Scalar(kPhotometric, 0, true, &photometric);
  if (status == kQsaOk) status = SpaceOfPhotometric(photometric, layout);
  if (status == kQsaOk) status = dir.Scalar(kWidth, 0, true, &layout->width);
  if (status == kQsaOk) status = dir.Scalar(kHeight, 0, true, &layout->height);
  if (status != kQsaOk) return status;
  if (layout->width == 0 || layout->height == 0) return kQsaTiffEmptyImage;
  status = CheckSamples(dir, layout);
  uint32_t fillOrder = 1;
  if (status == kQsaOk) status = dir.Scalar(kFillOrder, 1, false, &fillOrder);
  layout->lowBitFirst = fillOrder == 2;
  if (status == kQsaOk) status = dir.Scalar(kRowsPerStrip, 0, true, &layout->rowsPerStrip);
  if (status == kQsaOk && layout->rowsPerStrip == 0) status = kQsaTiffNoDirectory;
  if (status == kQsaOk) status = dir.Find(kStripOffsets, &layout->offsets);
  if (status == kQsaOk) status = dir.Find(kStripByteCounts, &layout->counts);
  return status;
}

// The samples of pixel (x, y), checked against the strip's stored bytes
// and the file.
QsaStatus PixelAt(const Directory& dir, const Layout& layout, uint32_t x, uint32_t y, const uint8_t** out) {
  uint32_t strip = y / layout.rowsPerStrip;
  if (strip >= layout.offsets.count || strip >= layout.counts.count) return kQsaTiffBadStrip;
  uint64_t within = (uint64_t(y % layout.rowsPerStrip) * layout.width + x) * layout.samples;
  if (within + layout.samples > dir.Value(layout.counts, strip)) return kQsaTiffBadStrip;
  uint64_t at = dir.Value(layout.offsets, strip) + within;
  if (!dir.bytes.Has(at, layout.samples)) return kQsaTiffBadStrip;
  *out = dir.bytes.data + at;
  return kQsaOk;
}

uint8_t ReversedBits(uint8_t b) {
  b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Adds the decoded colour of one pixel to sum.
void AddPixel(const Layout& layout, const uint8_t* samples, double* sum) {
  uint8_t bytes[kQsaColorValues] = {};
  int channels = QsaColorSpaceChannels(layout.space);
  for (int c = 0; c < channels; ++c) {
    uint8_t sample = layout.lowBitFirst ? ReversedBits(samples[c]) : samples[c];
    bytes[c] = layout.reversed ? 255 - sample : sample;
  }
  if (layout.space == kQsaSigLab) QsaPixelsConvertEncoding8(kQsaSigLabSigned, 1, bytes, bytes, 0);
  double values[kQsaColorValues] = {};
  QsaColorFromBytes(layout.space, bytes, values);
  for (int c = 0; c < channels; ++c) sum[c] += values[c];
}

// The first of side pixels around centre, kept inside 0..extent.
uint32_t SquareStart(uint32_t centre, uint32_t side, uint32_t extent) {
  uint32_t start = centre >= side / 2 ? centre - side / 2 : 0;
  return start + side > extent ? extent - side : start;
}

QsaStatus SampleCell(const Directory& dir, const Layout& layout, int i, int j, TsmRescanImage* image) {
  uint32_t side = static_cast<uint32_t>(TsmRescanSampleSide(layout.width, image->columns));
  if (side > layout.width) side = layout.width;
  if (side > layout.height) side = layout.height;
  uint32_t y = static_cast<uint32_t>((2ull * i + 1) * layout.height / (2ull * image->rows));
  uint32_t x = static_cast<uint32_t>((2ull * j + 1) * layout.width / (2ull * image->columns));
  uint32_t top = SquareStart(y, side, layout.height), left = SquareStart(x, side, layout.width);
  double sum[kQsaColorValues] = {};
  for (uint32_t row = top; row < top + side; ++row) {
    for (uint32_t column = left; column < left + side; ++column) {
      const uint8_t* samples = nullptr;
      QsaStatus status = PixelAt(dir, layout, column, row, &samples);
      if (status != kQsaOk) return status;
      AddPixel(layout, samples, sum);
    }
  }
  for (double& value : sum) value /= double(side) * side;
  return QsaColorChannelsToWords(layout.space, sum,
                                 image->cells + (size_t(i) * image->columns + j) * kTsmRescanSlots);
}

}  // namespace

int TsmRescanSampleSide(uint32_t width, int columns) {
  uint32_t side = columns > 0 ? width / (uint32_t(columns) * 3) : 1;
  return side < 1 ? 1 : side > 16 ? 16 : static_cast<int>(side);
}

QsaStatus TsmReadRescanTiffBytes(const uint8_t* data, size_t size, TsmRescanImage* image) {
  Directory dir;
  Layout layout{};
  QsaStatus status = OpenDirectory(data, size, &dir);
  if (status == kQsaOk) status = ReadLayout(dir, &layout);
  if (status != kQsaOk) return status;
  std::memset(image->cells, 0, sizeof(uint16_t) * image->rows * image->columns * kTsmRescanSlots);
  for (int i = 0; i < image->rows && status == kQsaOk; ++i)
    for (int j = 0; j < image->columns && status == kQsaOk; ++j) status = SampleCell(dir, layout, i, j, image);
  if (status == kQsaOk) image->space = layout.space;
  return status;
}

QsaStatus TsmReadRescanTiff(const char* path, TsmRescanImage* image) {
  FILE* file = nullptr;
  QsaStatus status = QsaOpenFile(path, kQsaFileRead, &file);
  if (status != kQsaOk) return status;
  long size = 0;
  char* data = QsaReadWholeFile(file, &size);
  QsaCloseFile(file);
  if (!data) return kQsaOutOfMemory;
  status = TsmReadRescanTiffBytes(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(size), image);
  QsaFreeMemory(data);
  return status;
}
