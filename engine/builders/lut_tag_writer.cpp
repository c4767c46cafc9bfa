/*
 * Serialises colour tables and colorant lists into profile tags. TsmWriteLutTag picks the form by
 * profile version; the version 4 form works out every element's size and offset first, creates the
 * tag at exactly that size, and then fills it in through a QsaICCTagWriter. The tag has to be
 * created before the writer is used on it, and the sizes computed up front have to agree with what
 * WriteCurves later writes.
 */
#include "engine/builders/lut_tag_writer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "colorlib/icc/tag_lut.h"
#include "colorlib/icc/tag_writer.h"
#include "colorlib/numeric/numeric_kernel.h"

namespace {

bool IsA2B(uint32_t signature) {
  return signature == QsaFourCC("A2B0") || signature == QsaFourCC("A2B1") || signature == QsaFourCC("A2B2");
}

// Sample counts of the curve elements: n for the resolution, p its power
// of two plus one.
struct Counts {
  uint32_t n, p;
};

// n - 1 is a multiple of 255, so every 8-bit level falls on a sample, and p - 1 is the power of
// two nearest n on a log scale. Resolution 1024 gives n = 1021 and p = 1025; one below 128 rounds
// to zero steps and gives n = 3 and p = 5.
Counts CurveCounts(uint32_t resolution) {
  const double steps = std::round(resolution / 255.0) * 255;
  const uint32_t n = steps >= 3 ? static_cast<uint32_t>(steps) + 1 : 3;
  return {n, (1u << static_cast<int>(std::lround(std::log2(double(n))))) + 1};
}

// One curve element per channel of space: input-side curves sample the
// record forwards, output-side ones inversely; none gives identity ramps.
std::vector<uint16_t> CurveValues(icColorSpaceSignature space, const QsaChannelCurveRec* curves, uint32_t m,
                                  bool inputSide, int channel) {
  const bool lab = space == kQsaSigLab;
  const double lo = QsaColorSpaceChannelMin(space, channel), hi = QsaColorSpaceChannelMax(space, channel);
  // For a and b of Lab the side facing out of the tag ends at 127, while the side facing the
  // colour table keeps the channel's own maximum. Input-side curves therefore sample up to 127 and
  // encode against hi, and output-side curves do the reverse.
  const double sampleTop = lab && channel > 0 && inputSide ? 127 : hi;
  const double encodeTop = lab && channel > 0 && !inputSide ? 127 : hi;
  std::vector<uint16_t> values(m);
  for (uint32_t o = 0; o < m; ++o) {
    double x = lo + (sampleTop - lo) * o / (m - 1);
    if (curves) (inputSide ? QsaChannelCurveForward : QsaChannelCurveInverse)(curves, space, channel, x, &x);
    values[o] = QsaScaleToWord(x, lo, encodeTop);
  }
  return values;
}

// Each element is 12 bytes plus two per sample, rounded up to a multiple of 4: 257 samples take
// 528 bytes, not 526. WriteCurves advances by the same formula; if the two differed, later
// elements would be overwritten or misplaced.
uint32_t CurveElementSize(uint32_t m, int channels) { return channels * ((12 + 2 * m + 3) / 4 * 4); }

void WriteCurves(QsaICCTagWriter& w, uint32_t offset, icColorSpaceSignature space, const QsaChannelCurveRec* curves,
                 uint32_t m, bool inputSide) {
  for (int c = 0; c < QsaColorSpaceChannels(space); ++c) {
    w.U32(offset, QsaFourCC("curv")).U32(offset + 4, 0).U32(offset + 8, m);
    const std::vector<uint16_t> values = CurveValues(space, curves, m, inputSide, c);
    for (uint32_t o = 0; o < m; ++o) w.U16(offset + 12 + 2 * o, values[o]);
    offset += (12 + 2 * m + 3) / 4 * 4;
  }
}

bool IsIdentity(const int32_t* matrix) {
  // Indices 0, 4 and 8 are the diagonal, and 0x10000 is 1.0 in s15.16.
  for (int i = 0; i < 9; ++i)
    if (matrix[i] != (i % 4 == 0 ? 0x10000 : 0)) return false;
  return true;
}

}  // namespace

QsaStatus TsmWriteLutTag(QsaProfileRec* profile, uint32_t signature, const TsmLutTable& lut) {
  if (!profile) return kQsaMissingData;
  if (profile->header.version >= 0x04000000u) return TsmWriteLutTagV4(profile, signature, lut);
  return QsaICCSetLut16Tag(profile, signature, lut.input, lut.inputCurves, lut.output, lut.outputCurves, lut.matrix,
                           lut.grid, lut.resolution, lut.table);
}

QsaStatus TsmWriteLutTagV4(QsaProfileRec* profile, uint32_t signature, const TsmLutTable& lut) {
  if (!profile) return kQsaMissingData;
  const bool a2b = IsA2B(signature);
  const int in = QsaColorSpaceChannels(lut.input), out = QsaColorSpaceChannels(lut.output);
  // In 'mAB ' the input side is A and the output side B; in 'mBA ' the reverse.
  const QsaChannelCurveRec* aCurves = a2b ? lut.inputCurves : lut.outputCurves;
  const QsaChannelCurveRec* bCurves = a2b ? lut.outputCurves : lut.inputCurves;
  const icColorSpaceSignature aSpace = a2b ? lut.input : lut.output, bSpace = a2b ? lut.output : lut.input;
  const Counts k = CurveCounts(lut.resolution);
  const bool lab = lut.output == kQsaSigLab || (!a2b && lut.input == kQsaSigLab);
  // When lab is set, the output-side curves (B in 'mAB ', A in 'mBA ') take the p count, or 257
  // samples without a curve record. Otherwise a missing record needs only 2 samples, since a
  // straight ramp is fixed by its ends.
  const uint32_t bCount = bCurves ? (lab && a2b ? k.p : k.n) : (lab && a2b ? 257 : 2);
  const uint32_t aCount = aCurves ? (lab && !a2b ? k.p : k.n) : (lab && !a2b ? 257 : 2);
  // An identity matrix is treated like none: the matrix and its curves take no space and their
  // header offsets stay 0.
  const bool withMatrix = lut.matrix && !IsIdentity(lut.matrix);
  const uint32_t mCount = lab && a2b ? 257 : 2;
  // Counted in 64 bits so that the size check below sees the real figure: 8 inputs of 17 points
  // already make 6975757441 nodes, more than 32 bits hold.
  uint64_t clutEntries = 1;
  for (int i = 0; i < in; ++i) clutEntries *= lut.grid;
  const uint32_t bOffset = 32, aOffset = bOffset + CurveElementSize(bCount, QsaColorSpaceChannels(bSpace));
  const uint32_t mOffset = aOffset + CurveElementSize(aCount, QsaColorSpaceChannels(aSpace));
  const uint32_t matrixOffset = mOffset + (withMatrix ? CurveElementSize(mCount, 3) : 0);
  const uint32_t clutOffset = matrixOffset + (withMatrix ? 48 : 0);
  const uint64_t clutSize = (20 + 2 * clutEntries * out + 3) / 4 * 4;
  if (clutOffset + clutSize > 0xFFFFFFFFu) return kQsaBadArgument;
  QsaStatus status = QsaICCNewTag(profile, signature, QsaFourCC(a2b ? "mAB " : "mBA "),
                                  static_cast<uint32_t>(clutOffset + clutSize));
  if (status != kQsaOk) return status;
  QsaICCTagWriter w(profile, signature);
  w.U32(4, 0).U8(8, uint8_t(in)).U8(9, uint8_t(out)).U16(10, 0);
  w.U32(12, bOffset).U32(16, withMatrix ? matrixOffset : 0).U32(20, withMatrix ? mOffset : 0);
  w.U32(24, clutOffset).U32(28, aOffset);
  WriteCurves(w, bOffset, bSpace, bCurves, bCount, !a2b);
  WriteCurves(w, aOffset, aSpace, aCurves, aCount, a2b);
  if (withMatrix) {
    // A null record makes these identity ramps; the three XYZ channels match the 3 used for the
    // size of this element.
    WriteCurves(w, mOffset, kQsaSigXYZ, nullptr, mCount, true);
    for (int i = 0; i < 9; ++i) w.U32(matrixOffset + 4 * i, static_cast<uint32_t>(lut.matrix[i]));
    // The caller's matrix is 3 x 3, so the three offset terms that complete the 48 bytes are zero.
    for (int i = 9; i < 12; ++i) w.U32(matrixOffset + 4 * i, 0);
  }
  for (int i = 0; i < 16; ++i) w.U8(clutOffset + i, uint8_t(i < in ? lut.grid : 0));
  w.U8(clutOffset + 16, 2).U8(clutOffset + 17, 0).U16(clutOffset + 18, 0);
  w.Bytes(clutOffset + 20, static_cast<uint32_t>(2 * clutEntries * out), lut.table);
  return w.status();
}

QsaStatus TsmWriteColorantOrderTag(QsaProfileRec* profile, uint32_t count, const uint16_t* order) {
  if (!profile) return kQsaMissingData;
  // A zero count needs no order array and writes a tag of 12 bytes with an empty list.
  if (count && !order) return kQsaBadArgument;
  QsaStatus status = QsaICCNewTag(profile, QsaFourCC("clro"), QsaFourCC("clro"), 12 + count);
  if (status != kQsaOk) return status;
  QsaICCTagWriter w(profile, QsaFourCC("clro"));
  w.U32(4, 0).U32(8, count);
  for (uint32_t i = 0; i < count; ++i) w.U8(12 + i, static_cast<uint8_t>(order[i]));
  return w.status();
}

QsaStatus QsaWriteColorantTableTag(const uint16_t* pcsValues, QsaProfileRec* profile, const char* const* names,
                                   uint32_t count, bool force) {
  if (!profile) return kQsaMissingData;
  // This test comes before the argument check, so a skipped profile gives kQsaOk even with null
  // values or names.
  if (!force && profile->header.version < 0x04000000u && profile->header.pcs != kQsaSigXYZ) return kQsaOk;
  if (!pcsValues || (count && !names)) return kQsaBadArgument;
  QsaStatus status = QsaICCNewTag(profile, QsaFourCC("clrt"), QsaFourCC("clrt"), 12 + 38 * count);
  if (status != kQsaOk) return status;
  QsaICCTagWriter w(profile, QsaFourCC("clrt"));
  w.U32(4, 0).U32(8, count);
  for (uint32_t i = 0; i < count; ++i) {
    char name[32] = {};
    std::strncpy(name, names[i] ? names[i] : "", sizeof name - 1);  // always terminated
    // A record is 32 name bytes plus three 16-bit values, 38 in all, so the second colorant starts
    // at byte 50. Its values come from pcsValues[10] to [12], because the source holds ten per
    // colorant.
    const uint32_t at = 12 + 38 * i;
    w.Bytes(at, 32, name);
    for (int c = 0; c < 3; ++c) w.U16(at + 32 + 2 * c, pcsValues[10 * i + c]);
  }
  return w.status();
}
