// Uncompressed 24-bit BMP files.
#include <cstdlib>

#include "framework/core/memory.h"
#include "framework/platform/file_kinds.h"
#include "imaging/formats/byte_order.h"
#include "imaging/formats/image_readers.h"
#include "imaging/formats/pixmap.h"

namespace {

constexpr uint32_t kHeaderBytes = 14 + 40;

struct BitmapHeader {
  uint32_t dataOffset;
  int32_t width;
  int32_t height;  // negative: the top line first
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
};

// The info block starts right after the 14-byte file header, so info + 4 is byte 18 of the file.
// Loading byte by byte makes the result independent of alignment and of the host's byte order.
BitmapHeader ParseHeader(const uint8_t* b) {
  const uint8_t* info = b + 14;
  return BitmapHeader{QsaLoadLE32(b + 10),     int32_t(QsaLoadLE32(info + 4)), int32_t(QsaLoadLE32(info + 8)),
                      QsaLoadLE16(info + 12), QsaLoadLE16(info + 14),         QsaLoadLE32(info + 16),
                      int32_t(QsaLoadLE32(info + 24)), int32_t(QsaLoadLE32(info + 28))};
}

QsaStatus CheckHeader(const BitmapHeader& h) {
  if (h.compression != 0) return kQsaNoFilterForKind;
  if (h.planes != 1) return kQsaUnreadableText;
  if (h.bitCount != 24) return kQsaBitmapNot24Bit;
  // INT32_MIN is refused because ReadHeader takes std::abs of the height, and that value has no
  // positive counterpart in 32 bits.
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return kQsaUnreadableText;
  return kQsaOk;
}

}  // namespace

TBitmapReader::~TBitmapReader() { Close(); }

QsaStatus TBitmapReader::Open(SpecialFile* stream, QsaImageKindInfo* out) {
  stream_ = stream;
  if (out) *out = QsaImageKindInfo{kQsaKindBmp, nullptr};
  return kQsaOk;
}

QsaStatus TBitmapReader::ReadHeader(QsaImageInfo* info) {
  StartHeader(info);
  uint8_t bytes[kHeaderBytes];
  uint32_t got = 0, fileSize = 0;
  stream_->GetSize(&fileSize);
  QsaStatus status = stream_->Seek(0, kQsaFromStart);
  if (status == kQsaOk) status = stream_->Read(kHeaderBytes, &got, bytes);
  if (status == kQsaOk && got != kHeaderBytes) status = kQsaUnreadableText;
  if (status != kQsaOk) return status;
  BitmapHeader h = ParseHeader(bytes);
  if ((status = CheckHeader(h)) != kQsaOk) return status;
  // Only the row count loses the sign. ReadRows hands the lines out in file order, and a positive
  // height is reported as the vertical flip flag instead.
  uint32_t height = uint32_t(std::abs(h.height));
  lineSize_ = 3 * uint32_t(h.width);
  // Lines are padded to a multiple of four bytes: width 5 gives 15 bytes and 1 of padding, width 4
  // gives 12 and, through the outer % 4, none.
  padding_ = (4 - lineSize_ % 4) % 4;
  // The lines the header announces must lie in the file.
  uint64_t pixelBytes = (uint64_t(lineSize_) + padding_) * height;
  // The offset is tested first so that the unsigned subtraction cannot wrap.
  if (h.dataOffset > fileSize || pixelBytes > fileSize - h.dataOffset) return kQsaUnreadableText;
  *info = QsaImageInfo{kQsaSigRGB, uint32_t(h.width), height, 3, 8, kQsaPerMillimetre,
                       h.xPelsPerMeter * 0.001, h.yPelsPerMeter * 0.001,
                       h.height > 0 ? uint32_t(kQsaOrientFlipVertical) : 0u, 0, nullptr, 0};
  QsaFreeMemory(line_);
  line_ = static_cast<uint8_t*>(QsaAllocMemory(lineSize_));
  if (!line_) return kQsaOutOfMemory;
  lineFill_ = 0;
  return stream_->Seek(int32_t(h.dataOffset), kQsaFromStart);
}

// Needs the line buffer and the stream position that ReadHeader leaves behind. lineFill_ counts
// the bytes of the buffered line not yet handed out; it is back at 0 after each full line, which
// triggers the next read.
QsaStatus TBitmapReader::ReadRows(uint8_t* buffer, uint32_t rows) {
  if (!buffer || !line_) return kQsaBadArgument;
  uint64_t pixels = uint64_t(info_->width) * rows;
  for (uint64_t i = 0; i < pixels; ++i, buffer += 3) {
    if (lineFill_ == 0) {
      uint32_t got = 0;
      stream_->Read(lineSize_, &got, line_);
      if (got == 0) return -1;
      uint8_t pad[3];
      stream_->Read(padding_, &got, pad);
      lineFill_ = lineSize_;
    }
    // With width 2 the line has 6 bytes: lineFill_ 6 gives offset 0, lineFill_ 3 gives offset 3.
    const uint8_t* bgr = line_ + (lineSize_ - lineFill_);
    buffer[0] = bgr[2];
    buffer[1] = bgr[1];
    buffer[2] = bgr[0];
    lineFill_ -= 3;
  }
  return kQsaOk;
}

// Clearing line_ lets the destructor call this again after an explicit Close, and makes a later
// ReadRows answer kQsaBadArgument.
QsaStatus TBitmapReader::Close() {
  QsaFreeMemory(line_);
  line_ = nullptr;
  return kQsaOk;
}
