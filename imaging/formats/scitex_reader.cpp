// Scitex CT files: a parameter block at 1024 with the sizes as text, the
// pixels from 2048, each line stored channel after channel.
#include <cstdio>
#include <cstring>

#include "framework/core/memory.h"
#include "framework/platform/file_kinds.h"
#include "imaging/formats/image_readers.h"

namespace {

// Reads the parameter block and the pixel lines, and delivers the pixels interleaved at 8 bits per
// sample. Open and ReadHeader both load the 256-byte block; ReadHeader turns it into the image
// record, allocates a buffer for one line and leaves the stream at the first line. ReadRows then
// takes the lines in file order without seeking, so it needs a successful ReadHeader first. Finish
// drops the line buffer, after which ReadRows refuses until a header is read again.
constexpr uint32_t kParameterOffset = 1024;
constexpr uint32_t kPixelOffset = 2048;

// The text of a field of the block, terminated.
void FieldText(const uint8_t* block, int from, int length, char* out) {
  // The output needs length + 1 bytes; the longest field read here is 14, which fits the callers'
  // 16.
  std::memcpy(out, block + from, size_t(length));
  out[length] = 0;
}

// A field without a number gives 0, which ReadHeader refuses as a size.
long LongField(const uint8_t* block, int from, int length) {
  char text[16];
  FieldText(block, from, length, text);
  long value = 0;
  return std::sscanf(text, "%ld", &value) == 1 ? value : 0;
}

// A field without a number gives 0, for which ReadHeader reports a resolution of 0.0 instead of
// dividing.
double DoubleField(const uint8_t* block, int from, int length) {
  char text[16];
  FieldText(block, from, length, text);
  double value = 0;
  return std::sscanf(text, "%lf", &value) == 1 ? value : 0.0;
}

icColorSpaceSignature SpaceOfMode(uint8_t mode) {
  if (mode == 1) return kQsaSigGray;
  if (mode == 3) return kQsaSigRGB;
  if (mode == 4) return kQsaSigCMYK;
  return 0;
}

QsaStatus ReadBlock(SpecialFile* stream, uint8_t* block) {
  uint32_t got = 0;
  QsaStatus status = stream->Seek(kParameterOffset, kQsaFromStart);
  if (status == kQsaOk) status = stream->Read(256, &got, block);
  // A file that ends inside the block can still read without an error, so the count is checked
  // too.
  if (status == kQsaOk && got != 256) status = kQsaUnreadableText;
  return status;
}

}  // namespace

TScitexCTReader::~TScitexCTReader() { Finish(); }

QsaStatus TScitexCTReader::Open(SpecialFile* stream, QsaImageKindInfo* out) {
  stream_ = stream;
  QsaStatus status = ReadBlock(stream, parameters_);
  // The caller gets the reader's own block, not a copy; ReadHeader loads into the same bytes
  // again.
  if (out) *out = QsaImageKindInfo{kQsaKindScitexCT, parameters_};
  return status;
}

QsaStatus TScitexCTReader::ReadHeader(QsaImageInfo* info) {
  StartHeader(info);
  QsaStatus status = ReadBlock(stream_, parameters_);
  if (status != kQsaOk) return status;
  icColorSpaceSignature space = SpaceOfMode(parameters_[1]);
  if (space == 0) return kQsaAnsweredNo;
  long lines = LongField(parameters_, 32, 12), pixels = LongField(parameters_, 44, 12);
  double heightUnits = DoubleField(parameters_, 4, 14), widthUnits = DoubleField(parameters_, 18, 14);
  channels_ = QsaColorSpaceChannels(space);
  uint32_t fileSize = 0;
  stream_->GetSize(&fileSize);
  // Each channel's run is padded to an even length: 5 pixels in 4 channels take 4 * 6 = 24 bytes.
  uint64_t lineBytes = uint64_t(channels_) * (uint64_t(pixels) + (pixels & 1));
  // The lines the block announces must lie in the file.
  if (pixels <= 0 || lines <= 0 || fileSize < kPixelOffset ||
      uint64_t(lines) * lineBytes > fileSize - kPixelOffset)
    return kQsaUnreadableText;
  *info = QsaImageInfo{space, uint32_t(pixels), uint32_t(lines), channels_, 8, parameters_[0] == 0 ? 0 : 1,
                       widthUnits != 0 ? pixels / widthUnits : 0.0, heightUnits != 0 ? lines / heightUnits : 0.0,
                       0, 0, nullptr, 0};
  // Frees the line of an earlier header read before its pointer is overwritten.
  Finish();
  line_ = static_cast<uint8_t*>(QsaAllocMemory(size_t(lineBytes)));
  if (!line_) return kQsaOutOfMemory;
  return stream_->Seek(int32_t(kPixelOffset), kQsaFromStart);
}

QsaStatus TScitexCTReader::ReadLine() {
  uint32_t width = info_->width, got = 0;
  uint32_t stored = width + (width & 1);
  QsaStatus status = stream_->Read(stored * uint32_t(channels_), &got, line_);
  if (status == kQsaOk && got != stored * uint32_t(channels_)) status = kQsaShortRead;
  return status;
}

QsaStatus TScitexCTReader::ReadRows(uint8_t* buffer, uint32_t rows) {
  if (!buffer || !line_) return kQsaBadArgument;
  uint32_t width = info_->width, stored = width + (width & 1);
  // Grey and CMYK samples are delivered as 255 - v, RGB samples as stored.
  bool inverted = info_->colorSpace != kQsaSigRGB;
  for (uint32_t r = 0; r < rows; ++r) {
    QsaStatus status = ReadLine();
    if (status != kQsaOk) return status;
    for (uint32_t i = 0; i < width; ++i)
      for (int32_t j = 0; j < channels_; ++j) {
        // With 5 pixels stored as 6, channel 2 of pixel 3 is at 2 * 6 + 3 = 15; the padding byte
        // is never copied.
        uint8_t v = line_[uint32_t(j) * stored + i];
        *buffer++ = inverted ? uint8_t(255 - v) : v;
      }
  }
  return kQsaOk;
}

QsaStatus TScitexCTReader::Finish() {
  QsaFreeMemory(line_);
  line_ = nullptr;
  return kQsaOk;
}
