/*
 * Builds 'mft2' tags and reads or edits the tables of 'mft2' and 'mft1' tags in place. Reading and
 * editing start with ReadLayout, which decodes the tag's header into a LutLayout; its offset
 * methods then locate an entry, and ReadEntry or WriteEntry moves the value. Building runs the
 * other way: table lengths are chosen, tables are sampled from the channel curves, and the
 * finished arrays go into a new tag. The layout is decoded again on each call, so no state is kept
 * between calls.
 */
#include "colorlib/icc/tag_lut.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "colorlib/icc/tag_writer.h"
#include "colorlib/numeric/numeric_kernel.h"

namespace {

// Where the tables of a LUT tag lie.
struct LutLayout {
  bool wide;  // 'mft2'
  QsaICCLutInfo info;
  // Counts single output values, not grid points: grid 9 with 3 inputs and 3 outputs gives 729 * 3
  // = 2187.
  uint64_t clutEntries;
  // Offsets count from the start of the tag. The tables begin at byte 52 in an 'mft2' tag, whose
  // header also holds two entry counts, and at byte 48 in an 'mft1' tag. With 256 wide entries per
  // table, entry 2 of channel 1 lies at 52 + 2 * (256 + 2) = 568. The sums are 64-bit so that
  // large counts cannot wrap before the range check.
  uint64_t InputAt(uint32_t c, uint32_t i) const {
    return wide ? 52 + 2ull * (uint64_t(c) * info.inputEntries + i) : 48 + 256ull * c + i;
  }
  uint64_t ClutAt(uint64_t i) const {
    return wide ? 52 + 2ull * (uint64_t(info.inputChannels) * info.inputEntries + i)
                : 48 + 256ull * info.inputChannels + i;
  }
  uint64_t OutputAt(uint32_t c, uint32_t i) const {
    // The output tables follow the last CLUT entry, so the offset one past the CLUT is their
    // start.
    return wide ? ClutAt(clutEntries) + 2ull * (uint64_t(c) * info.outputEntries + i)
                : ClutAt(clutEntries) + 256ull * c + i;
  }
};

// Stops multiplying once the product exceeds 32 bits, so the result is then only known to be too
// large, not the true power. For 255 to the 15th it ends at 255^5 = 1078203909375. For the
// byte-sized counts of a tag this keeps later products within 64 bits, and offsets built from such
// a value fail the 32-bit check of ReadEntry and WriteEntry.
uint64_t Power(uint64_t base, uint32_t exponent) {
  uint64_t n = 1;
  for (uint32_t i = 0; i < exponent && n <= 0xFFFFFFFFu; ++i) n *= base;
  return n;
}

QsaStatus ReadLayout(QsaProfileRec* p, uint32_t signature, LutLayout* layout) {
  if (!p) return kQsaBadArgument;
  uint32_t type = 0;
  QsaStatus status = QsaICCGetTagType(p, signature, &type);
  if (status) return status;
  if (type != QsaFourCC("mft2") && type != QsaFourCC("mft1")) return kQsaNotImplemented;
  layout->wide = type == QsaFourCC("mft2");
  uint8_t counts[3];
  uint32_t length = 3;
  if ((status = QsaICCReadTagBytes(p, signature, 8, &length, counts))) return status;
  QsaICCLutInfo& info = layout->info;
  info.inputChannels = counts[0];
  info.outputChannels = counts[1];
  info.grid = counts[2];
  length = sizeof info.matrix;
  if ((status = QsaICCReadTagBytes(p, signature, 12, &length, info.matrix))) return status;
  // An 'mft1' tag stores no entry counts, as its tables have 256 entries by definition; only a
  // wide tag replaces these values.
  info.inputEntries = info.outputEntries = 256;
  if (layout->wide) {
    uint16_t entries[2];
    length = sizeof entries;
    if ((status = QsaICCReadTagBytes(p, signature, 48, &length, entries))) return status;
    info.inputEntries = entries[0];
    info.outputEntries = entries[1];
  }
  layout->clutEntries = Power(info.grid, info.inputChannels) * info.outputChannels;
  return kQsaOk;
}

// Reads (or writes) one table entry as a 16-bit value; 8-bit entries
// scale by 257 on reading and keep the high byte on writing.
QsaStatus ReadEntry(QsaProfileRec* p, uint32_t signature, const LutLayout& l, uint64_t at,
                    uint16_t* value) {
  // The tag calls take 32-bit offsets. Without this check the cast would wrap a large offset round
  // to an unrelated byte near the start of the tag.
  if (at > 0xFFFFFFFFu) return kQsaRangeOutsideTag;
  uint32_t length = l.wide ? 2 : 1;
  uint8_t bytes[2] = {};
  QsaStatus status = QsaICCReadTagBytes(p, signature, uint32_t(at), &length, bytes);
  if (status) return status;
  if (l.wide) std::memcpy(value, bytes, 2);
  else *value = uint16_t(bytes[0] * 257);
  return kQsaOk;
}

QsaStatus WriteEntry(QsaProfileRec* p, uint32_t signature, const LutLayout& l, uint64_t at,
                     uint16_t value) {
  if (at > 0xFFFFFFFFu) return kQsaRangeOutsideTag;
  // The low byte is lost in an 8-bit tag: 0x12C0 is stored as 0x12 and reads back as 0x1212.
  const uint8_t high = uint8_t(value >> 8);
  return l.wide ? QsaICCWriteTagBytes(p, signature, uint32_t(at), 2, &value)
                : QsaICCWriteTagBytes(p, signature, uint32_t(at), 1, &high);
}

enum class Table { kInput, kOutput };

// Handles one index across all channels, so a call touches one entry in each table. Callers pass
// either read or write and null for the other, so a null array from outside ends up as two nulls
// and is refused. An error stops the loop, and the channels before it stay read or written.
QsaStatus CurveEntries(QsaProfileRec* p, uint32_t signature, Table table, uint32_t index,
                       uint16_t* read, const uint16_t* write) {
  if (!read && !write) return kQsaBadArgument;
  LutLayout l;
  QsaStatus status = ReadLayout(p, signature, &l);
  if (status) return status;
  const bool input = table == Table::kInput;
  const uint32_t channels = input ? l.info.inputChannels : l.info.outputChannels;
  if (index >= (input ? l.info.inputEntries : l.info.outputEntries)) return kQsaBadArgument;
  for (uint32_t c = 0; c < channels && !status; ++c) {
    const uint64_t at = input ? l.InputAt(c, index) : l.OutputAt(c, index);
    status = read ? ReadEntry(p, signature, l, at, &read[c]) : WriteEntry(p, signature, l, at, write[c]);
  }
  return status;
}

// The top of the version 2 16-bit encoding of a channel.
double EncodingTop(icColorSpaceSignature space, int channel) {
  // In the version 2 encoding L* 100 is 0xFF00, so the full word 0xFFFF means 100 * 65535 / 65280
  // = 100.390625. For a* and b* zero is 0x8000, which puts 0xFFFF just under 128.
  if (space == QsaFourCC("Lab ")) return channel == 0 ? 100.390625 : 127.996;
  return QsaColorSpaceChannelMax(space, channel);
}

// The input tables (forward curves) or output tables (inverse curves) of
// every channel, n entries each.
std::vector<uint16_t> Tables(icColorSpaceSignature space, const QsaChannelCurveRec* curves, uint32_t n,
                             bool input) {
  // Input tables step through the encoded range up to top and are scaled against hi; output tables
  // step through the channel range up to hi and are scaled against top. Without a curve, an L*
  // channel running from 0 to 100 therefore ends its output table at 65535 * 100 / 100.390625 =
  // 65280, or 0xFF00.
  const auto curve = input ? QsaChannelCurveForward : QsaChannelCurveInverse;
  const int channels = QsaColorSpaceChannels(space);
  std::vector<uint16_t> tables(size_t(channels) * n);
  for (int c = 0; c < channels; ++c) {
    const double lo = QsaColorSpaceChannelMin(space, c), hi = QsaColorSpaceChannelMax(space, c);
    const double top = EncodingTop(space, c);
    for (uint32_t j = 0; j < n; ++j) {
      // n must be above 1, since the last entry has to land exactly on the end of the range.
      const double t = double(j) / (n - 1);
      double x = lo + ((input ? top : hi) - lo) * t;
      // An unknown kind leaves x as it is (the curve does not write it).
      if (curves) curve(curves, space, c, x, &x);
      tables[size_t(c) * n + j] = input ? QsaScaleToWord(x, lo, hi) : QsaScaleToWord(x, lo, top);
    }
  }
  return tables;
}

}  // namespace

// For grids up to 255 a size beyond 32 bits is returned as 0xFFFFFFFF instead of wrapping, which
// QsaICCSetLut16TagData then refuses as too large. Three inputs, three outputs and grid 17 take 2
// * 3 * 4913 = 29478 bytes.
uint32_t QsaICCLutTableSize(icColorSpaceSignature input, icColorSpaceSignature output,
                            uint32_t grid) {
  const uint64_t bytes = 2 * uint64_t(QsaColorSpaceChannels(output)) *
                         Power(grid, uint32_t(QsaColorSpaceChannels(input)));
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(bytes);
}

// Rounds the resolution to the nearest multiple of 257 for Lab, with 257 as the minimum, and
// otherwise to a multiple of 255 plus one, with 3 as the minimum. Resolution 1024 gives 4 * 257 =
// 1028 or 4 * 255 + 1 = 1021. With 255k + 1 entries each 8-bit level falls exactly on a table
// entry.
uint32_t QsaICCLutTableEntries(icColorSpaceSignature input, uint32_t resolution) {
  uint32_t n;
  if (input == QsaFourCC("Lab ")) {
    const uint32_t k = uint32_t(std::floor(resolution / 257.0 + 0.5));
    n = 257 * k > 257 ? 257 * k : 257;
  } else {
    const uint32_t k = uint32_t(std::floor(resolution / 255.0 + 0.5));
    n = 255 * k > 2 ? 255 * k + 1 : 3;
  }
  // A count above 32767 is replaced by 2, the two end points, and not cut to the limit: 40000 for
  // a space other than Lab gives 40036 and so returns 2.
  return n > 32767 ? 2 : n;
}

QsaStatus QsaICCSetLut16TagData(QsaProfileRec* p, uint32_t signature,
                                icColorSpaceSignature input, uint32_t e,
                                const uint16_t* inputTables, icColorSpaceSignature output,
                                uint32_t f, const uint16_t* outputTables,
                                const int32_t* matrix, uint32_t grid, const uint16_t* clut) {
  if (!p) return kQsaMissingData;
  if (!inputTables || !outputTables || !clut) return kQsaBadArgument;
  const uint32_t in = uint32_t(QsaColorSpaceChannels(input));
  const uint32_t out = uint32_t(QsaColorSpaceChannels(output));
  const uint64_t clutBytes = QsaICCLutTableSize(input, output, grid);
  // Three inputs and outputs, 256 entries per table and grid 17 make 52 + 2 * (768 + 768) + 29478
  // = 32602 bytes.
  const uint64_t size = 52 + 2ull * (uint64_t(in) * e + uint64_t(out) * f) + clutBytes;
  // The header stores channels and grid as bytes and entry counts as words, so larger values would
  // not match the tables behind them. The size limit keeps the 32-bit offsets below from wrapping.
  // Checking before the tag is created means that a refusal leaves the profile unchanged.
  if (in > 255 || out > 255 || grid > 255 || e > 0xFFFF || f > 0xFFFF || size > 0x7FFFFFFF)
    return kQsaBadArgument;
  // The matrix is in signed 16.16 fixed point, where 0x10000 is 1.0.
  static const int32_t identity[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x10000};
  QsaStatus status = QsaICCNewTag(p, signature, QsaFourCC("mft2"), uint32_t(size));
  if (status) return status;
  const uint32_t inputBytes = 2 * in * e;
  // The CLUT goes between the input and output tables, where LutLayout looks for it.
  return QsaICCTagWriter(p, signature)
      .U32(4, 0)
      .U8(8, uint8_t(in))
      .U8(9, uint8_t(out))
      .U8(10, uint8_t(grid))
      .U8(11, 0)
      .Bytes(12, 36, matrix ? matrix : identity)
      .U16(48, uint16_t(e))
      .U16(50, uint16_t(f))
      .Bytes(52, inputBytes, inputTables)
      .Bytes(52 + inputBytes, uint32_t(clutBytes), clut)
      .Bytes(52 + inputBytes + uint32_t(clutBytes), 2 * out * f, outputTables)
      .status();
}

QsaStatus QsaICCSetLut16Tag(QsaProfileRec* p, uint32_t signature, icColorSpaceSignature input,
                            const QsaChannelCurveRec* inputCurves, icColorSpaceSignature output,
                            const QsaChannelCurveRec* outputCurves, const int32_t* matrix, uint32_t grid,
                            uint32_t resolution, const uint16_t* clut) {
  if (!p) return kQsaMissingData;
  // The input space alone decides the length, and the output tables share it even when their space
  // is Lab.
  const uint32_t n = QsaICCLutTableEntries(input, resolution);
  const std::vector<uint16_t> inputTables = Tables(input, inputCurves, n, true);
  const std::vector<uint16_t> outputTables = Tables(output, outputCurves, n, false);
  return QsaICCSetLut16TagData(p, signature, input, n, inputTables.data(), output, n,
                               outputTables.data(), matrix, grid, clut);
}

QsaStatus QsaICCGetLutInfo(QsaProfileRec* p, uint32_t signature, QsaICCLutInfo* info) {
  LutLayout l;
  QsaStatus status = ReadLayout(p, signature, &l);
  // With a null info the call only tells whether the tag is a LUT whose header can be read.
  if (!status && info) *info = l.info;
  return status;
}

// values needs room for one word per input channel, a number QsaICCGetLutInfo gives beforehand.
QsaStatus QsaICCGetLutInputCurve(QsaProfileRec* p, uint32_t signature, uint32_t index,
                                 uint16_t* values) {
  return CurveEntries(p, signature, Table::kInput, index, values, nullptr);
}

QsaStatus QsaICCGetLutOutputCurve(QsaProfileRec* p, uint32_t signature, uint32_t index,
                                  uint16_t* values) {
  return CurveEntries(p, signature, Table::kOutput, index, values, nullptr);
}

QsaStatus QsaICCSetLutInputCurve(QsaProfileRec* p, uint32_t signature, uint32_t index,
                                 const uint16_t* values) {
  return CurveEntries(p, signature, Table::kInput, index, nullptr, values);
}

QsaStatus QsaICCSetLutOutputCurve(QsaProfileRec* p, uint32_t signature, uint32_t index,
                                  const uint16_t* values) {
  return CurveEntries(p, signature, Table::kOutput, index, nullptr, values);
}

// A maximum below the table size cuts the result without an error; compare count with grid^inputs
// * outputs to notice it. If an entry fails to read, count becomes 0, but failures before the loop
// leave it untouched.
QsaStatus QsaICCGetLutTable(QsaProfileRec* p, uint32_t signature, uint16_t* values,
                            uint32_t maximum, uint32_t* count) {
  if (!values) return kQsaBadArgument;
  LutLayout l;
  QsaStatus status = ReadLayout(p, signature, &l);
  if (status) return status;
  const uint64_t n = l.clutEntries < maximum ? l.clutEntries : maximum;
  for (uint64_t i = 0; i < n && !status; ++i) status = ReadEntry(p, signature, l, l.ClutAt(i), &values[i]);
  if (count) *count = status ? 0 : uint32_t(n);
  return status;
}
