/*
 * Edits the one-dimensional tables of a profile by running a callback over their entries. An
 * input-side edit is placed before the old table, so the edited position is looked up in a copy of
 * the old entries; an output-side edit is placed after it and works on the entries themselves.
 * Version 2 tags are changed entry by entry in the profile, whereas version 4 tags are read into
 * an object, edited there and written back at the end. The enlarging functions can be run first,
 * since edits refuse version 2 tables that are too short.
 */
#include "cmm/edit/profile_edit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cmm/edit/curve_tables.h"
#include "cmm/tags/icc_lut_tag.h"
#include "colorlib/icc/tag_lut.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/numeric/numeric_kernel.h"

namespace {

// Serves both as the default size when tables are enlarged and as the least size an edit accepts,
// so enlarging with minimum 0 yields tables that can be edited.
constexpr int32_t kMinimumEntries = 64;
constexpr int32_t kCurveEntries = 512;
constexpr int kMaxChannels = 10;
constexpr uint32_t kLutTags[6] = {QsaFourCC("A2B0"), QsaFourCC("A2B1"), QsaFourCC("A2B2"),
                                   QsaFourCC("B2A0"), QsaFourCC("B2A1"), QsaFourCC("B2A2")};

// The word given to an edit for entry i of n: i / (n - 1) on 0..65535, rounded.
uint16_t EntryWord(int32_t i, int32_t n) {
  // Adding half the divisor rounds to nearest: i = 32 of n = 64 gives (2097120 + 31) / 63 = 33288.
  // The 32-bit product holds for tables of up to 65536 entries.
  return n > 1 ? uint16_t((uint32_t(i) * 65535u + uint32_t(n - 1) / 2) / uint32_t(n - 1)) : 0;
}

// 'mft2' table block: the tables of one side, entries per channel.
void CopyOrResample(const uint16_t* from, int32_t oldCount, uint16_t* to, int32_t newCount, uint32_t channels) {
  for (uint32_t c = 0; c < channels; ++c) {
    // Equal counts are copied word for word, so a side that is already long enough comes through
    // without any resampling error.
    if (oldCount == newCount) std::memcpy(to + c * uint32_t(newCount), from + c * uint32_t(oldCount), 2 * size_t(newCount));
    else QsaTableResample(from + c * uint32_t(oldCount), oldCount, to + c * uint32_t(newCount), newCount);
  }
}

// Grid entries of the tag; past 32 bits it stops counting (no tag holds them).
uint64_t GridEntries(const QsaICCLutInfo& info) {
  uint64_t n = info.outputChannels;
  // The test before each multiplication keeps the 64-bit product from wrapping. Three inputs,
  // three outputs and 33 grid points give 3 * 33 * 33 * 33 = 107811.
  for (uint32_t i = 0; i < info.inputChannels && n <= UINT32_MAX; ++i) n *= info.grid;
  return n;
}

}  // namespace

bool QsaLutChannelsFit(const QsaICCLutInfo& info) {
  // The edit functions hold one colour in arrays of kMaxChannels words, so this test has to pass
  // before they are given the channel counts.
  return info.inputChannels >= 1 && info.inputChannels <= kMaxChannels && info.outputChannels >= 1 &&
         info.outputChannels <= kMaxChannels;
}

QsaStatus QsaLutTagSpaces(QsaProfileRec* profile, uint32_t signature, uint32_t* input, uint32_t* output) {
  // The last character is masked off, so the tags of one direction compare equal whatever their
  // intent; that character is not checked here.
  const uint32_t head = signature & 0xFFFFFF00u;
  const uint32_t data = QsaICCGetColorSpace(profile), pcs = QsaICCGetPCS(profile);
  if (head == (QsaFourCC("A2B0") & 0xFFFFFF00u)) *input = data, *output = pcs;
  else if (head == (QsaFourCC("B2A0") & 0xFFFFFF00u)) *input = pcs, *output = data;
  else return kQsaBadArgument;
  return kQsaOk;
}

QsaStatus QsaLut16EnsureEntries(QsaProfileRec* profile, uint32_t signature, int32_t minimum) {
  const int32_t n = minimum > 0 ? minimum : kMinimumEntries;
  uint32_t type = 0;
  QsaStatus status = QsaICCGetTagType(profile, signature, &type);
  if (status == kQsaTagMissing || (!status && type != QsaFourCC("mft2"))) return kQsaOk;
  QsaICCLutInfo info;
  if (status || (status = QsaICCGetLutInfo(profile, signature, &info))) return status;
  const int32_t e = int32_t(info.inputEntries), f = int32_t(info.outputEntries);
  // A tag without input or output channels, tables of fewer than two
  // entries or a grid of fewer than two points hold no table to resample.
  if (info.inputChannels < 1 || info.outputChannels < 1 || e < 2 || f < 2 || info.grid < 2) return kQsaBadSize;
  // Nothing is rewritten when both sides are long enough. Otherwise only the short side grows,
  // because the new counts are the larger of old and minimum.
  if (e >= n && f >= n) return kQsaOk;
  const int32_t newE = std::max(e, n), newF = std::max(f, n);
  const uint64_t grid = GridEntries(info);
  const uint64_t oldWords = uint64_t(info.inputChannels) * e + grid + uint64_t(info.outputChannels) * f;
  const auto* old = static_cast<const uint8_t*>(QsaICCGetTagData(profile, signature));
  // The counts come from the tag itself, so the size they imply is compared with the real tag size
  // before anything is copied. With 3 channels each way, 33 grid points and 2-entry tables that is
  // 52 + 2 * (6 + 107811 + 6) = 215698 bytes.
  if (!old || 52 + 2 * oldWords > QsaICCGetTagSize(profile, signature)) return kQsaRangeOutsideTag;
  std::vector<uint16_t> words(static_cast<size_t>(oldWords)), block;
  std::memcpy(words.data(), old + 52, 2 * words.size());
  // The leading 26 words are the 52 header bytes; input tables, grid and output tables follow in
  // that order.
  block.resize(26 + size_t(info.inputChannels) * newE + size_t(grid) + size_t(info.outputChannels) * newF);
  std::memcpy(block.data(), old, 52);
  // The two table counts fill the last four bytes of the header and are the only part of it that
  // changes.
  const uint16_t counts[2] = {uint16_t(newE), uint16_t(newF)};
  std::memcpy(reinterpret_cast<uint8_t*>(block.data()) + 48, counts, 4);
  uint16_t* to = block.data() + 26;
  CopyOrResample(words.data(), e, to, newE, info.inputChannels);
  to += info.inputChannels * uint32_t(newE);
  // The grid is copied unchanged and moves only because the input tables before it have grown.
  std::memcpy(to, words.data() + info.inputChannels * uint32_t(e), 2 * size_t(grid));
  CopyOrResample(words.data() + info.inputChannels * uint32_t(e) + grid, f, to + grid, newF, info.outputChannels);
  // The old data pointer belongs to the tag, so the new block has to be complete before the tag is
  // removed.
  if ((status = QsaICCRemoveTag(profile, signature))) return status;
  return QsaICCSetTagData(profile, signature, uint32_t(2 * block.size()), block.data());
}

QsaStatus QsaProfileLutsEnsureEntries(QsaProfileRec* profile, int32_t minimum) {
  for (uint32_t tag : kLutTags) {
    // Tags enlarged before a failure stay enlarged; the later ones are not visited.
    QsaStatus status = QsaLut16EnsureEntries(profile, tag, minimum);
    if (status) return status;
  }
  return kQsaOk;
}

QsaStatus QsaEditCurveTag(QsaProfileRec* profile, uint32_t signature, QsaEditCurveProc proc, void* user) {
  std::vector<uint16_t> old;
  QsaStatus status = QsaReadCurveTable(profile, signature, &old);
  if (status) return status;
  const int32_t n = int32_t(old.size());
  if (n < kMinimumEntries) return kQsaTableTooShort;
  const std::vector<double> table = QsaTableFromWords(old.data(), n);
  std::vector<uint16_t> edited(old.size());
  for (int32_t d = 0; d < n; ++d) {
    // The callback finds the old entry in r and leaves there the position at which the old table
    // is read.
    uint16_t r = old[size_t(d)];
    if ((status = proc(EntryWord(d, n), &r, user))) return status;
    edited[size_t(d)] = QsaTableLookupWord(r, n, table.data());
  }
  // The tag is written only after every entry has succeeded, so a status from the callback leaves
  // it untouched.
  return QsaICCSetCurveTag(profile, signature, n, edited.data());
}

namespace {

QsaStatus EditInputTables(QsaProfileRec* profile, uint32_t signature, const QsaICCLutInfo& info, uint32_t space,
                          QsaEditTableProc proc, void* user) {
  const int32_t n = int32_t(info.inputEntries);
  const uint32_t channels = std::min<uint32_t>(info.inputChannels, kMaxChannels);
  if (n < kMinimumEntries) return kQsaTableTooShort;
  // The whole table is read first: the second loop overwrites entries in the profile, while a
  // lookup may need old entries on either side of the current one.
  std::vector<std::vector<double>> old(channels, std::vector<double>(size_t(n)));
  for (int32_t h = 0; h < n; ++h) {
    uint16_t values[16] = {};
    QsaStatus status = QsaICCGetLutInputCurve(profile, signature, uint32_t(h), values);
    if (status) return status;
    for (uint32_t c = 0; c < channels; ++c) old[c][size_t(h)] = QsaScaleFromWord(values[c], 0, 1);
  }
  for (int32_t h = 0; h < n; ++h) {
    uint16_t values[kMaxChannels] = {}, result[16] = {};
    // All channels get the same position, so the callback sees a ramp of equal values; each
    // channel of its answer is then looked up in that channel's own old table.
    for (uint32_t c = 0; c < channels; ++c) values[c] = EntryWord(h, n);
    // Starting the result as a copy of the input makes a callback that writes nothing an identity
    // edit.
    std::memcpy(result, values, sizeof values);
    QsaStatus status = proc(space, uint16_t(channels), values, result, user);
    if (status) return status;
    for (uint32_t c = 0; c < channels; ++c) result[c] = QsaTableLookupWord(result[c], n, old[c].data());
    if ((status = QsaICCSetLutInputCurve(profile, signature, uint32_t(h), result))) return status;
  }
  return kQsaOk;
}

QsaStatus EditOutputTables(QsaProfileRec* profile, uint32_t signature, const QsaICCLutInfo& info, uint32_t space,
                           QsaEditTableProc proc, void* user) {
  const int32_t n = int32_t(info.outputEntries);
  if (n < kMinimumEntries) return kQsaTableTooShort;
  // Entry i of all channels is handed over as one colour. The edit follows the old table, so no
  // neighbouring entries are needed and each one can be replaced at once; a failure leaves the
  // entries before it edited.
  for (int32_t i = 0; i < n; ++i) {
    uint16_t values[16] = {}, result[16] = {};
    QsaStatus status = QsaICCGetLutOutputCurve(profile, signature, uint32_t(i), values);
    if (status) return status;
    std::memcpy(result, values, sizeof result);
    if ((status = proc(space, uint16_t(std::min<uint32_t>(info.outputChannels, kMaxChannels)), values, result, user)))
      return status;
    if ((status = QsaICCSetLutOutputCurve(profile, signature, uint32_t(i), result))) return status;
  }
  return kQsaOk;
}

}  // namespace

QsaStatus QsaEditLutTables(QsaProfileRec* profile, uint32_t signature, QsaEditTableProc inputProc, void* inputUser,
                           QsaEditTableProc outputProc, void* outputUser) {
  uint32_t type = 0, input = 0, output = 0;
  QsaStatus status = QsaICCGetTagType(profile, signature, &type);
  if (status) return status;
  // Version 4 tags branch off before the version 2 table information is read.
  if (type == QsaFourCC("mAB ") || type == QsaFourCC("mBA "))
    return QsaEditLutCurves(profile, signature, inputProc, inputUser, outputProc, outputUser);
  QsaICCLutInfo info;
  if ((status = QsaICCGetLutInfo(profile, signature, &info)) ||
      (status = QsaLutTagSpaces(profile, signature, &input, &output)))
    return status;
  if (!QsaLutChannelsFit(info)) return kQsaBadSize;
  // The input side is finished before the output side starts, and an output failure does not take
  // it back. Neither edit changes the table counts, so info stays valid for both.
  if (inputProc && (status = EditInputTables(profile, signature, info, input, inputProc, inputUser))) return status;
  if (outputProc) return EditOutputTables(profile, signature, info, output, outputProc, outputUser);
  return kQsaOk;
}

namespace {

// The side curve of channel k as a 'curv' element of at least 512 entries.
QsaStatus SideCurve(ICCLutTag& lut, bool inputSide, int32_t k, ICCCurveTag** out) {
  ICCTag* element = inputSide ? lut.GetInputSideCurve(k) : lut.GetOutputSideCurve(k);
  if (auto* curve = dynamic_cast<ICCCurveTag*>(element)) {
    *out = curve;
    return QsaCurveResample(curve, kCurveEntries);
  }
  // A side without an element, or with one that is neither kind of curve, ends up here as a null
  // pointer and is reported as too short.
  auto* para = dynamic_cast<ICCParametricCurveTag*>(element);
  if (!para) return kQsaTableTooShort;
  auto curve = std::make_unique<ICCCurveTag>();
  QsaStatus status = QsaCurveFromParametric(*para, curve.get(), kCurveEntries);
  if (status) return status;
  *out = curve.get();
  // The raw pointer is taken before ownership moves to the tag; the caller edits through it, so
  // the tag must keep this same object.
  return inputSide ? lut.SetInputSideCurve(k, std::move(curve)) : lut.SetOutputSideCurve(k, std::move(curve));
}

QsaStatus EditInputCurve(ICCCurveTag& curve, int32_t k, int32_t channels, uint32_t space, QsaEditTableProc proc,
                         void* user) {
  const int32_t n = curve.GetCount();
  std::vector<uint16_t> words(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) words[size_t(i)] = curve.GetEntry(i);
  // A copy of the old entries is needed because the loop below overwrites the curve it reads from.
  const std::vector<double> old = QsaTableFromWords(words.data(), n);
  for (int32_t i = 0; i < n; ++i) {
    uint16_t values[kMaxChannels] = {}, result[kMaxChannels];
    for (int32_t c = 0; c < channels; ++c) values[c] = EntryWord(i, n);
    std::memcpy(result, values, sizeof values);
    QsaStatus status = proc(space, uint16_t(channels), values, result, user);
    if (status) return status;
    // The callback answers for all channels but only channel k is kept. It therefore runs once per
    // entry for each channel: three curves of 512 entries take 1536 calls.
    curve.SetEntry(i, QsaTableLookupWord(result[k], n, old.data()));
  }
  return kQsaOk;
}

QsaStatus EditOutputCurve(ICCCurveTag& curve, int32_t k, int32_t channels, uint32_t space, QsaEditTableProc proc,
                          void* user) {
  for (int32_t i = 0; i < curve.GetCount(); ++i) {
    uint16_t values[kMaxChannels] = {}, result[kMaxChannels];
    // Curves are edited one at a time, so the other channels are passed as 0. A callback that
    // mixes channels sees different input here than with version 2 tables, where it gets the full
    // colour.
    values[k] = curve.GetEntry(i);
    std::memcpy(result, values, sizeof values);
    QsaStatus status = proc(space, uint16_t(channels), values, result, user);
    if (status) return status;
    curve.SetEntry(i, result[k]);
  }
  return kQsaOk;
}

}  // namespace

QsaStatus QsaEditLutCurves(QsaProfileRec* profile, uint32_t signature, QsaEditTableProc inputProc, void* inputUser,
                           QsaEditTableProc outputProc, void* outputUser) {
  std::unique_ptr<ICCTag> tag = ICCTagRead(profile, signature);
  auto* lut = dynamic_cast<ICCLutTag*>(tag.get());
  if (!lut) return kQsaBadArgument;
  uint32_t input = 0, output = 0;
  // A failure here is carried in status, which stops both loops from starting and skips the write
  // at the end.
  QsaStatus status = QsaLutTagSpaces(profile, signature, &input, &output);
  // The callback arrays hold ten channels; curves beyond the tenth are left as they are.
  const int32_t ins = std::min(lut->GetInputChannels(), kMaxChannels);
  const int32_t outs = std::min(lut->GetOutputChannels(), kMaxChannels);
  for (int32_t k = 0; !status && inputProc && k < ins; ++k) {
    ICCCurveTag* curve = nullptr;
    if (!(status = SideCurve(*lut, true, k, &curve))) status = EditInputCurve(*curve, k, ins, input, inputProc, inputUser);
  }
  for (int32_t k = 0; !status && outputProc && k < outs; ++k) {
    ICCCurveTag* curve = nullptr;
    if (!(status = SideCurve(*lut, false, k, &curve)))
      status = EditOutputCurve(*curve, k, outs, output, outputProc, outputUser);
  }
  // All edits so far were made on the tag object, so the profile changes only if each step
  // succeeded.
  return status ? status : lut->WriteToProfile(profile, signature);
}
