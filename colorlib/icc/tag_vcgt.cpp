/*
 * Builds 'vcgt' tags from a ready body or from a screen's current ramp, and reads the table form
 * back into a ramp. The display path lays out a big-endian body and hands it to the plain setter,
 * which puts the type and reserved words in front. The parser therefore finds each field 8 bytes
 * further on than the builder wrote it.
 */
#include "colorlib/icc/tag_vcgt.h"

#include <cstring>
#include <vector>

#include "colorlib/icc/tag_writer.h"
#include "framework/platform/video_lut.h"

namespace {

constexpr uint32_t kVcgtTrailer = 30;  // zero bytes after the tables
constexpr uint32_t kVcgtTableHead = 18;  // type, reserved, form, channels, count, entry size

// The channel must be 0, 1 or 2; nothing here checks it.
uint16_t* LutChannel(QsaVideoLut* table, int channel) {
  uint16_t* channels[] = {table->red, table->green, table->blue};
  return channels[channel];
}

}  // namespace

QsaStatus QsaICCSetVcgtTag(QsaProfileRec* p, uint32_t length, const void* body) {
  if (!p) return kQsaOk;
  if (!body) return kQsaBadArgument;
  const uint32_t vcgt = QsaFourCC("vcgt");
  QsaStatus status = QsaICCNewCheckedTag(p, vcgt, vcgt, length + 8ull);
  if (status) return status;
  return QsaICCTagWriter(p, vcgt).U32(4, 0).Bytes(8, length, body).status();
}

QsaStatus QsaICCSetVcgtFromDisplay(QsaProfileRec* p, int screen) {
  QsaVideoLut* ramp = QsaNewVideoLut();
  if (!ramp) return kQsaOutOfMemory;
  QsaStatus status = QsaGetVideoLut(ramp, screen);
  if (!status) {
    const uint32_t entries = uint32_t(ramp->count);
    // For 256 entries this is 10 + 1536 + 30 = 1576 bytes, and the finished tag has 1584.
    std::vector<uint8_t> body(10 + 6 * entries + kVcgtTrailer, 0);
    QsaStoreBE32(&body[0], 0);  // table form
    QsaStoreBE16(&body[4], 3);  // channels
    QsaStoreBE16(&body[6], uint16_t(entries));
    QsaStoreBE16(&body[8], 2);  // bytes per entry
    const uint16_t* channels[] = {ramp->red, ramp->green, ramp->blue};
    // Whole channels follow one another: with 256 entries, green starts at body byte 10 + 512 =
    // 522.
    for (uint32_t c = 0; c < 3; ++c)
      for (uint32_t i = 0; i < entries; ++i)
        QsaStoreBE16(&body[10 + 2 * (c * entries + i)], channels[c][i]);
    status = QsaICCSetVcgtTag(p, uint32_t(body.size()), body.data());
  }
  QsaDisposeMemory(ramp);
  return status;
}

QsaStatus QsaParseVcgtTable(const void* tag, uint32_t size, QsaVideoLut* table) {
  if (!tag || !table) return kQsaBadArgument;
  if (size < kVcgtTableHead) return kQsaRangeOutsideTag;
  const auto* bytes = static_cast<const uint8_t*>(tag);
  const uint32_t form = QsaLoadBE32(bytes + 8);
  const uint16_t channels = QsaLoadBE16(bytes + 12);
  const uint16_t entries = QsaLoadBE16(bytes + 14);
  const uint16_t entrySize = QsaLoadBE16(bytes + 16);
  // The table's count is an input that the caller sets beforehand. The separate upper limit holds
  // whatever that count says.
  if (form != 0 || (entrySize != 2 && entrySize != 1) || int32_t(entries) != table->count ||
      entries > kQsaVideoLutEntries || channels != 3)
    return kQsaNotImplemented;
  // The head check above keeps this subtraction from wrapping. Bytes beyond the tables, such as
  // the trailer, are accepted.
  if (size - kVcgtTableHead < 3ull * entries * entrySize) return kQsaRangeOutsideTag;
  const uint8_t* values = bytes + kVcgtTableHead;
  for (int c = 0; c < 3; ++c) {
    uint16_t* channel = LutChannel(table, c);
    for (uint32_t j = 0; j < entries; ++j) {
      const uint32_t n = c * entries + j;
      // A one-byte 0x80 becomes 0x8000. Entry 5 of channel 2 in a 256-entry table is value 517.
      channel[j] = entrySize == 2 ? QsaLoadBE16(values + 2 * n) : uint16_t(values[n] << 8);
    }
  }
  return kQsaOk;
}
