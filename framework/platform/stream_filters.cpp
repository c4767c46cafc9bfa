/*
 * Turns hexadecimal text from a source stream into bytes on demand. SpecialFile supplies the
 * buffering on top of RawRead, which pulls single characters from the source and classifies them
 * through one shared table. The end of data is remembered in the filter, so it holds across calls.
 */
#include "framework/platform/stream_filters.h"

#include <algorithm>

namespace {

// Values of the hexadecimal digits; white space and the end mark apart.
enum : int8_t { kInvalid = -1, kSpace = -2, kEndMark = -3 };

struct HexTable {
  int8_t value[256];
  HexTable() {
    std::fill(value, value + 256, int8_t(kInvalid));
    for (int c = 0; c < 10; ++c) value['0' + c] = int8_t(c);
    for (int c = 0; c < 6; ++c) value['A' + c] = value['a' + c] = int8_t(10 + c);
    for (unsigned char c : {' ', '\t', '\n', '\r'}) value[c] = kSpace;
    value['>'] = kEndMark;
  }
};

const HexTable& Table() {
  static const HexTable table;
  return table;
}

}  // namespace

GenericFilter::GenericFilter(SpecialFile* source) : source_(source) {
  Init(nullptr);
  // Set after Init, which resets the stream.
  mode_ = kQsaStreamRead;
}

QsaStatus GenericFilter::RawClose() {
  CloseHook();
  return kQsaOk;
}

ASCIIHexDecode::ASCIIHexDecode(SpecialFile* source, uint32_t bufferSize) : GenericFilter(source) {
  Table();
  SetBuffer(nullptr, std::min<uint32_t>(bufferSize, 1024));
}

QsaStatus ASCIIHexDecode::RawRead(uint32_t n, uint32_t* outCount, void* buffer) {
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t produced = 0;
  QsaStatus status = kQsaOk;
  // Once the end was seen the source is left alone, so what follows '>' stays there for its next
  // reader.
  if (endOfDataSeen_) {
    endReported_ = true;
  } else {
    int high = -1;
    while (produced < n) {
      int c = source_->ReadByte();
      // The source's -1 counts as the end mark, so text without '>' ends too and -1 never indexes
      // the table.
      int8_t value = c < 0 ? int8_t(kEndMark) : Table().value[c];
      if (value == kEndMark) {
        endOfDataSeen_ = true;
        break;
      }
      if (value == kSpace) continue;
      if (value == kInvalid) {
        status = kQsaDecodeFailed;
        break;
      }
      if (high < 0) {
        high = value;
      } else {
        // The digits "4" and "1" give 4 << 4 | 1 = 0x41.
        out[produced++] = uint8_t(high << 4 | value);
        high = -1;
      }
    }
  }
  if (outCount) *outCount = produced;
  if (produced == 0) endReported_ = true;
  return status;
}
