#include "engine/api/rescan_tiff.h"

#include <cstring>
#include <vector>

#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "framework/core/memory.h"
#include "framework/core/status.h"
#include "imaging/formats/read_stream.h"
#include "imaging/formats/tiff_file.h"

namespace {

constexpr uint16_t kFillOrderTag = 266, kPlanarTag = 284;

// The first image directory of a TIFF stream, released on every path.
class RescanDirectory {
 public:
  explicit RescanDirectory(SpecialFile* stream) {
    status_ = QsaTiffOpen(stream, 1, &file_);
    if (status_ != kQsaOk) {
      file_ = nullptr;
      if (status_ != kQsaOutOfMemory) status_ = kQsaTiffNoDirectory;
      return;
    }
    tags_.file = file_;
    tags_.directory = QsaTiffReadDirectory(file_);
    if (!tags_.directory) status_ = kQsaTiffNoDirectory;
  }
  ~RescanDirectory() {
    QsaFreeMemory(tags_.directory);
    if (file_) QsaTiffClose(file_);
  }
  RescanDirectory(const RescanDirectory&) = delete;
  RescanDirectory& operator=(const RescanDirectory&) = delete;

  QsaStatus status() const { return status_; }
  uint32_t FileSize() const { return file_->fileSize; }

  // Every value of a SHORT or LONG tag; 20502 when the tag is missing,
  // empty, of another type or has values beyond the file.
  QsaStatus Numbers(uint16_t tag, std::vector<uint32_t>* out) const {
    uint16_t type = 0;
    uint32_t count = 0;
    if (QsaTiffFindTag(tags_.directory, tag, &type, &count, nullptr) != kQsaOk ||
        (type != kTiffShort && type != kTiffLong) || count == 0)
      return kQsaTiffNoDirectory;
    uint32_t* numbers = nullptr;
    QsaStatus status = QsaTiffGetTagNumbers(&tags_, tag, &numbers, &count);
    if (status != kQsaOk) return status == kQsaOutOfMemory ? status : QsaStatus(kQsaTiffNoDirectory);
    out->assign(numbers, numbers + count);
    QsaFreeMemory(numbers);
    return kQsaOk;
  }

  // The first value of a tag, or the fallback when an optional tag is missing.
  QsaStatus Scalar(uint16_t tag, uint32_t fallback, bool required, uint32_t* out) const {
    std::vector<uint32_t> values;
    QsaStatus status = Numbers(tag, &values);
    *out = status == kQsaOk ? values[0] : fallback;
    return status == kQsaOk || (!required && status != kQsaOutOfMemory) ? QsaStatus(kQsaOk) : status;
  }

  // length bytes at offset; 20503 when they lie beyond the file.
  QsaStatus ReadAt(uint64_t offset, uint32_t length, uint8_t* buffer) const {
    if (offset + length > FileSize()) return kQsaTiffBadStrip;
    QsaStatus status = QsaTiffReadAt(file_, uint32_t(offset), length, buffer);
    return status == kQsaOk ? status : QsaStatus(kQsaTiffBadStrip);
  }

 private:
  QsaTiffFile* file_ = nullptr;
  QsaTiffImage tags_{};  // only the file and the directory: all the tag readers look at
  QsaStatus status_ = kQsaOk;
};

// The layout of the image's pixels.
struct Layout {
  uint32_t width, height, samples, rowsPerStrip;
  icColorSpaceSignature space;
  bool reversed;  // grey with black at zero: the scale runs from 255 down
  bool lowBitFirst;  // fill order 2: the bits of every byte stored the other way round
  std::vector<uint32_t> offsets, counts;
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
QsaStatus CheckSamples(const RescanDirectory& dir, Layout* layout) {
  uint32_t planar = 1;
  std::vector<uint32_t> bits;
  QsaStatus status = dir.Scalar(kTiffTagSamplesPerPixel, 1, false, &layout->samples);
  if (status == kQsaOk) status = dir.Scalar(kPlanarTag, 1, false, &planar);
  if (status != kQsaOk) return status;
  if (planar != 1 || layout->samples < static_cast<uint32_t>(QsaColorSpaceChannels(layout->space)) ||
      dir.Numbers(kTiffTagBitsPerSample, &bits) != kQsaOk || bits.size() < layout->samples)
    return kQsaTiffBadPhotometric;
  for (uint32_t i = 0; i < layout->samples; ++i)
    if (bits[i] != 8) return kQsaTiffBadPhotometric;
  return kQsaOk;
}

QsaStatus ReadLayout(const RescanDirectory& dir, Layout* layout) {
  uint32_t compression = 1, photometric = 0;
  QsaStatus status = dir.Scalar(kTiffTagCompression, 1, false, &compression);
  if (status == kQsaOk && compression != 1) return kQsaTiffCompressed;
  if (status == kQsaOk) status = dir.Scalar(kTiffTagPhotometric, 0, true, &photometric);
  if (status == kQsaOk) status = SpaceOfPhotometric(photometric, layout);
  if (status == kQsaOk) status = dir.Scalar(kTiffTagImageWidth, 0, true, &layout->width);
  if (status == kQsaOk) status = dir.Scalar(kTiffTagImageLength, 0, true, &layout->height);
  if (status != kQsaOk) return status;
  if (layout->width == 0 || layout->height == 0) return kQsaTiffEmptyImage;
  status = CheckSamples(dir, layout);
  uint32_t fillOrder = 1;
  if (status == kQsaOk) status = dir.Scalar(kFillOrderTag, 1, false, &fillOrder);
  layout->lowBitFirst = fillOrder == 2;
  if (status == kQsaOk) status = dir.Scalar(kTiffTagRowsPerStrip, 0, true, &layout->rowsPerStrip);
  if (status == kQsaOk && layout->rowsPerStrip == 0) status = kQsaTiffNoDirectory;
  if (status == kQsaOk) status = dir.Numbers(kTiffTagStripOffsets, &layout->offsets);
  if (status == kQsaOk) status = dir.Numbers(kTiffTagStripByteCounts, &layout->counts);
  return status;
}

// The samples of count pixels of a row from column left on, checked
// against the strip's stored bytes and the file.
QsaStatus ReadRowRun(const RescanDirectory& dir, const Layout& layout, uint32_t left, uint32_t row, uint32_t count,
                     uint8_t* out) {
  uint32_t strip = row / layout.rowsPerStrip;
  if (strip >= layout.offsets.size() || strip >= layout.counts.size()) return kQsaTiffBadStrip;
  uint64_t within = (uint64_t(row % layout.rowsPerStrip) * layout.width + left) * layout.samples;
  uint64_t length = uint64_t(count) * layout.samples;
  if (within + length > layout.counts[strip]) return kQsaTiffBadStrip;
  return dir.ReadAt(layout.offsets[strip] + within, uint32_t(length), out);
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

// The side of the sample square, held to the image.
uint32_t SquareSide(const Layout& layout, int columns) {
  uint32_t side = static_cast<uint32_t>(TsmRescanSampleSide(layout.width, columns));
  if (side > layout.width) side = layout.width;
  return side > layout.height ? layout.height : side;
}

// run holds side pixels of samples.
QsaStatus SampleCell(const RescanDirectory& dir, const Layout& layout, int i, int j, std::vector<uint8_t>* run,
                     TsmRescanImage* image) {
  uint32_t side = SquareSide(layout, image->columns);
  uint32_t y = static_cast<uint32_t>((2ull * i + 1) * layout.height / (2ull * image->rows));
  uint32_t x = static_cast<uint32_t>((2ull * j + 1) * layout.width / (2ull * image->columns));
  uint32_t top = SquareStart(y, side, layout.height), left = SquareStart(x, side, layout.width);
  double sum[kQsaColorValues] = {};
  for (uint32_t row = top; row < top + side; ++row) {
    QsaStatus status = ReadRowRun(dir, layout, left, row, side, run->data());
    if (status != kQsaOk) return status;
    for (uint32_t column = 0; column < side; ++column) AddPixel(layout, run->data() + column * layout.samples, sum);
  }
  for (double& value : sum) value /= double(side) * side;
  return QsaColorChannelsToWords(layout.space, sum,
                                 image->cells + (size_t(i) * image->columns + j) * kTsmRescanSlots);
}

QsaStatus SampleCells(const RescanDirectory& dir, const Layout& layout, TsmRescanImage* image) {
  // A run of the square that the file cannot hold fails its first read.
  uint64_t runBytes = uint64_t(SquareSide(layout, image->columns)) * layout.samples;
  if (runBytes > dir.FileSize()) return kQsaTiffBadStrip;
  std::vector<uint8_t> run(static_cast<size_t>(runBytes));
  QsaStatus status = kQsaOk;
  for (int i = 0; i < image->rows && status == kQsaOk; ++i)
    for (int j = 0; j < image->columns && status == kQsaOk; ++j) status = SampleCell(dir, layout, i, j, &run, image);
  return status;
}

}  // namespace

int TsmRescanSampleSide(uint32_t width, int columns) {
  uint32_t side = columns > 0 ? width / (uint32_t(columns) * 3) : 1;
  return side < 1 ? 1 : side > 16 ? 16 : static_cast<int>(side);
}

QsaStatus TsmReadRescanTiffStream(SpecialFile* stream, TsmRescanImage* image) {
  RescanDirectory dir(stream);
  Layout layout{};
  QsaStatus status = dir.status();
  if (status == kQsaOk) status = ReadLayout(dir, &layout);
  if (status != kQsaOk) return status;
  std::memset(image->cells, 0, sizeof(uint16_t) * image->rows * image->columns * kTsmRescanSlots);
  status = SampleCells(dir, layout, image);
  if (status == kQsaOk) image->space = layout.space;
  return status;
}

QsaStatus TsmReadRescanTiff(const char* path, TsmRescanImage* image) {
  QsaReadStream stream(path);
  if (stream.status() != kQsaOk) return stream.status();
  return TsmReadRescanTiffStream(stream.get(), image);
}
