/*
 * Edits the grid of a lookup tag by evaluating the tag itself at each node and letting callbacks
 * change the colour going in, the colour coming out, or both. Version 2 and version 4 tags take
 * separate paths, which share the node function and the curve samples that let a new grid work
 * with the tag's existing curves. A colour world reads the old tag while the grid is being filled,
 * so the new tag must be written only after the last node. Sizes and channel counts are checked
 * before the grid is allocated.
 */
#include "cmm/edit/grid_edit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "cmm/edit/curve_tables.h"
#include "cmm/edit/profile_edit.h"
#include "cmm/world/icc_curves.h"
#include "colorlib/icc/tag_lut.h"
#include "colorlib/measure/lut_grid.h"
#include "colorlib/numeric/numeric_kernel.h"

namespace {

// 51 samples at steps of 0.02 run from 0 to 1 inclusive.
constexpr int32_t kSamples = 51;
// Rises compares entries this far apart, so short flat runs left by rounding do not count against
// a table.
constexpr int32_t kRiseStep = 5;
// The largest table a grid edit builds (bytes); larger ones are refused.
constexpr uint64_t kMaxTableBytes = uint64_t(1) << 30;

// A colour world evaluating one lookup tag of the profile, disposed with it.
struct TagWorld {
  QsaColorWorld* world = QsaICCNewColorWorld();
  ~TagWorld() { QsaICCDisposeColorWorld(world); }
  QsaStatus Init(QsaProfileRec* profile, uint32_t input, uint32_t output, int16_t intent) {
    // Creation can fail in the member initialiser, where no status can be given, so it is reported
    // here.
    if (!world) return kQsaOutOfMemory;
    return QsaICCInitColorWorld(world, input, output, 1, &profile, &intent);
  }
};

// Local copies on both sides let in and out be the same array. out is written even on failure, so
// the status has to be tested before its values are used.
QsaStatus ThroughWorld(const QsaColorWorld* world, const double* in, double* out) {
  double from[kQsaColorValues] = {}, to[kQsaColorValues] = {};
  std::copy(in, in + kQsaColorValues, from);
  QsaStatus status = QsaICCWorldConvertColor(world, from, to);
  std::copy(to, to + kQsaColorValues, out);
  return status;
}

// The record as 51 points of 0..1 per channel, y left to the caller.
void ClearSamples(QsaChannelCurveRec* record, int32_t channels) {
  std::memset(record, 0, sizeof *record);
  QsaChannelCurveSet(record, kQsaCurvePoints, int16_t(channels), nullptr);
  // The x positions set here are what FillSamples and QsaLutCurveSamples later read to compute y.
  for (int32_t c = 0; c < channels && c < kQsaCurveChannels; ++c) {
    record->points.pointCount[c] = kSamples;
    for (int32_t i = 0; i < kSamples; ++i) record->points.x[c][i] = i * 0.02;
  }
}

std::unique_ptr<QsaChannelCurveRec> NewSamples(int32_t channels) {
  auto record = std::make_unique<QsaChannelCurveRec>();
  ClearSamples(record.get(), channels);
  return record;
}

// Sample i of a table of n entries (0..1), forwards or inverted.
double SampleTable(const std::vector<double>& t, double x, bool inverse) {
  const int32_t n = int32_t(t.size());
  return inverse ? QsaCurveTableInverse(x, n, t.data()) : QsaCurveTableLookup(x, n, t.data());
}

// For a table that squares its input, the sample at x = 0.36 is 0.1296 forwards and 0.6 inverted.
void FillSamples(QsaChannelCurveRec* record, int32_t c, const std::vector<double>& table, bool inverse) {
  for (int32_t i = 0; i < kSamples; ++i) record->points.y[c][i] = SampleTable(table, record->points.x[c][i], inverse);
}

// The nine s15Fixed16 words of a matrix inverted; false when singular.
bool InvertMatrix(const int32_t* words, double* inverse) {
  // The words are s15Fixed16, so 65536 stands for 1.0.
  double m[9];
  for (int i = 0; i < 9; ++i) m[i] = QsaFixed16ToDouble(uint32_t(words[i]));
  return QsaMatrix3Invert(m, inverse) == kQsaOk;
}

QsaStatus FillGrid(std::vector<uint16_t>* block, uint32_t grid, uint32_t input, uint32_t output,
                   QsaEditGridContext* context, const QsaChannelCurveRec* inputSamples,
                   const QsaChannelCurveRec* outputSamples) {
  // Null samples tell the filler that there are no curves beside the grid to allow for.
  return QsaFillLutGrid(block->data(), block->size(), int(grid), input, output, QsaEditGridNode, context,
                        inputSamples, outputSamples, nullptr, nullptr, 0, 1);
}

// Bytes of a 16-bit table; past kMaxTableBytes it stops counting.
uint64_t GridBytes(int32_t grid, int32_t inputs, int32_t outputs) {
  // 17 points, 4 inputs and 3 outputs give 6 * 17^4 = 501126 bytes. Because the loop stops once
  // the limit is passed, n is at most 2^30 before a multiplication and the product fits in 64
  // bits. The result is exact only up to the limit, which is enough for the comparison made with
  // it.
  uint64_t n = 2 * uint64_t(outputs);
  for (int32_t i = 0; i < inputs && n <= kMaxTableBytes; ++i) n *= uint64_t(grid);
  return n;
}

// The tag's channels are those of the spaces it converts between.
QsaStatus ChannelsMatch(uint32_t input, uint32_t output, int32_t inputs, int32_t outputs) {
  return QsaColorSpaceChannels(input) == inputs && QsaColorSpaceChannels(output) == outputs ? kQsaOk
                                                                                             : kQsaSpaceMismatch;
}

// ---- version 2 tags ----

// A version 2 tag as a grid edit reads it.
struct Lut16Edit {
  QsaICCLutInfo info;
  uint32_t input = 0, output = 0;  // spaces
  int16_t intent = 0;
  uint64_t gridBytes = 0;
  std::vector<std::vector<double>> inputTables, outputTables;  // per channel, entries / 65535
  const int32_t* matrix = nullptr;  // kept in the rewritten tag ('XYZ ' input)
};

QsaStatus ReadTableSide(QsaProfileRec* profile, uint32_t signature, bool inputSide, uint32_t channels,
                        uint32_t entries, std::vector<std::vector<double>>* tables) {
  // The tag is read one entry at a time for all channels together, but kept channel by channel, as
  // lookups and inversions need a whole table of one channel.
  tables->assign(channels, std::vector<double>(entries));
  for (uint32_t h = 0; h < entries; ++h) {
    uint16_t values[16] = {};
    QsaStatus status = inputSide ? QsaICCGetLutInputCurve(profile, signature, h, values)
                                 : QsaICCGetLutOutputCurve(profile, signature, h, values);
    if (status) return status;
    for (uint32_t c = 0; c < channels; ++c) (*tables)[c][h] = values[c] / 65535.0;
  }
  return kQsaOk;
}

// Compares each entry with the one five places on: 7, 7, 7, 7, 7, 8 passes, while six equal
// entries in a row fail. One failing channel decides for the whole side.
bool Rises(const std::vector<std::vector<double>>& tables) {
  for (const auto& t : tables)
    for (size_t k = 0; k + kRiseStep < t.size(); ++k)
      if (!(t[k + kRiseStep] > t[k])) return false;
  return true;
}

// The tables of one side as words, channel after channel.
std::vector<uint16_t> TableWords(const std::vector<std::vector<double>>& tables) {
  std::vector<uint16_t> words;
  // The doubles are words divided by 65535, so rounding gives each original word back unchanged.
  for (const auto& t : tables)
    for (double v : t) words.push_back(uint16_t(std::lround(v * 65535)));
  return words;
}

// Channels whose mask is 0 get their old grid entries back.
QsaStatus KeepMaskedChannels(QsaProfileRec* profile, uint32_t signature, uint32_t outputs, const int32_t* mask,
                             std::vector<uint16_t>* block) {
  // Entries of one node lie side by side, so i % outputs is the channel: with 4 outputs, entry 6
  // belongs to channel 2. Old and new entries can be mixed only because grid size and tables are
  // the same in both, and the old ones must be read before the tag is rewritten. The mask needs
  // one value per output.
  std::vector<uint16_t> old(block->size());
  uint32_t count = 0;
  QsaStatus status = QsaICCGetLutTable(profile, signature, old.data(), uint32_t(old.size()), &count);
  if (status) return status;
  for (uint32_t i = 0; i < count && i < block->size(); ++i)
    if (!mask[i % outputs]) (*block)[i] = old[i];
  return kQsaOk;
}

QsaStatus ReadLut16(QsaProfileRec* profile, uint32_t signature, Lut16Edit* e) {
  QsaICCLutInfo& info = e->info;
  QsaStatus status = QsaICCGetLutInfo(profile, signature, &info);
  if (status || (status = QsaLutTagSpaces(profile, signature, &e->input, &e->output)) ||
      (status = QsaLutTagIntent(signature, &e->intent)))
    return status;
  // The channel counts are tested before any table is read, since ReadTableSide fetches entries
  // into a fixed row of 16 values.
  if (!QsaLutChannelsFit(info)) return kQsaBadSize;
  if ((status = ChannelsMatch(e->input, e->output, int32_t(info.inputChannels), int32_t(info.outputChannels))))
    return status;
  e->gridBytes = GridBytes(int32_t(info.grid), int32_t(info.inputChannels), int32_t(info.outputChannels));
  // A grid needs two points per input to span a range. Refusing large sizes here keeps the
  // allocation in EditLut16Grid bounded.
  if (info.grid < 2 || e->gridBytes > kMaxTableBytes) return kQsaBadSize;
  // The rewritten tag keeps the matrix whose inverse the nodes are given.
  e->matrix = e->input == QsaFourCC("XYZ ") ? info.matrix : nullptr;
  if ((status = ReadTableSide(profile, signature, true, info.inputChannels, info.inputEntries, &e->inputTables)))
    return status;
  return ReadTableSide(profile, signature, false, info.outputChannels, info.outputEntries, &e->outputTables);
}

// Tables that do not rise: a new grid behind linear tables.
QsaStatus RebuildLinear(QsaProfileRec* profile, uint32_t signature, const Lut16Edit& e, QsaEditGridContext* context,
                        std::vector<uint16_t>* block) {
  // The nodes are evaluated through the whole old tag, so the effect of the old tables ends up in
  // the grid and linear tables can replace them. Old grid entries would not fit such tables, which
  // is why no mask reaches this function.
  QsaStatus status = FillGrid(block, e.info.grid, e.input, e.output, context, nullptr, nullptr);
  return status ? status
                : QsaICCSetLut16Tag(profile, signature, e.input, nullptr, e.output, nullptr, e.matrix, e.info.grid,
                                    e.info.inputEntries, block->data());
}

// Rising tables are kept; the grid compensates them through their samples.
QsaStatus RebuildKeepingTables(QsaProfileRec* profile, uint32_t signature, const Lut16Edit& e,
                               QsaEditGridContext* context, const int32_t* mask, std::vector<uint16_t>* block) {
  const QsaICCLutInfo& info = e.info;
  // The output samples are inverted because a grid value still passes through the output table:
  // the grid has to hold what that table turns into the wanted colour. The input samples run
  // forwards.
  auto inputSamples = NewSamples(int32_t(info.inputChannels)), outputSamples = NewSamples(int32_t(info.outputChannels));
  for (uint32_t c = 0; c < info.inputChannels && c < kQsaCurveChannels; ++c)
    FillSamples(inputSamples.get(), int32_t(c), e.inputTables[c], false);
  for (uint32_t c = 0; c < info.outputChannels && c < kQsaCurveChannels; ++c)
    FillSamples(outputSamples.get(), int32_t(c), e.outputTables[c], true);
  QsaStatus status = FillGrid(block, info.grid, e.input, e.output, context, inputSamples.get(), outputSamples.get());
  if (status || (mask && (status = KeepMaskedChannels(profile, signature, info.outputChannels, mask, block))))
    return status;
  // The tables go back word for word; only the grid differs in the rewritten tag. Masked channels
  // had to be restored before this call, as it replaces the entries they come from.
  const std::vector<uint16_t> inputWords = TableWords(e.inputTables), outputWords = TableWords(e.outputTables);
  return QsaICCSetLut16TagData(profile, signature, e.input, info.inputEntries, inputWords.data(), e.output,
                               info.outputEntries, outputWords.data(), e.matrix, info.grid, block->data());
}

// The context is taken by value because its world and matrix point at locals of this function and
// must not outlive it.
QsaStatus EditLut16Grid(QsaProfileRec* profile, uint32_t signature, QsaEditGridContext context,
                        const int32_t* mask) {
  Lut16Edit e;
  QsaStatus status = ReadLut16(profile, signature, &e);
  if (status) return status;
  std::vector<uint16_t> block(size_t(e.gridBytes / 2));
  TagWorld world;
  if ((status = world.Init(profile, e.input, e.output, e.intent))) return status;
  double inverse[9];
  // The rewritten tag applies its matrix before the grid, so a node position is a value behind the
  // matrix. The inverse takes it back to the XYZ that the world expects; a singular matrix has no
  // such way back, and the edit is refused.
  if (e.matrix && !InvertMatrix(e.matrix, inverse)) return kQsaBadArgument;
  context.world = world.world;
  context.matrix = e.matrix ? inverse : nullptr;
  // A table that does not rise has no single inverse to compensate with, so one such table on
  // either side makes all of them linear.
  if (!Rises(e.inputTables) || !Rises(e.outputTables)) return RebuildLinear(profile, signature, e, &context, &block);
  return RebuildKeepingTables(profile, signature, e, &context, mask, &block);
}

// ---- version 4 tags ----

// Grid points of a new table for a tag without one, by input channels.
int32_t NewGridPoints(int32_t inputs) {
  // Indexed by the number of inputs: 3 give 33 points, 4 give 25, and more than 8 give 5. The
  // zeros for 0 and 1 inputs are refused in ReadLutAB.
  static constexpr int32_t kByInputs[] = {0, 0, 128, 33, 25, 17, 17, 9, 7};
  return inputs < int32_t(std::size(kByInputs)) ? kByInputs[inputs] : 5;
}

int32_t GridPoints(const ICCLutTag& lut) {
  if (!lut.HasCLUT()) return NewGridPoints(lut.GetInputChannels());
  int32_t grid[kICCLutMaxChannels] = {};
  lut.GetCLUTInfo(nullptr, grid);
  // The new table has the same number of points for every input, so the largest is taken and no
  // axis gets coarser: 17, 33 and 9 become 33 each.
  return *std::max_element(grid, grid + lut.GetInputChannels());
}

// Without a table, the M curves become the A curves and identity curves
// take their place, so that the new table sits beside the old M curves.
QsaStatus MoveMCurvesToA(ICCLutTag* lut) {
  if (lut->HasCLUT() || !lut->HasMCurves()) return kQsaOk;
  for (int32_t k = 0; k < lut->MCurveCount(); ++k) {
    ICCTag* m = lut->GetMCurve(k);
    // The copy is made from raw bytes in a new tag of the same type and then unpacked, so it does
    // not depend on the M curve that is replaced right after. A failure midway leaves lut half
    // changed, but the caller returns without writing it to the profile.
    std::unique_ptr<ICCTag> copy = m ? ICCTagCreate(m->TypeSignature()) : nullptr;
    if (!copy) return kQsaBadArgument;
    QsaStatus status = copy->SetRawData(m->RawData(), m->RawLength());
    if (status || (status = copy->Unpack()) || (status = lut->SetACurve(k, std::move(copy))) ||
        (status = lut->SetMCurve(k, std::make_unique<ICCCurveTag>())))
      return status;
  }
  lut->SetHasACurves(1);
  return kQsaOk;
}

QsaStatus StoreTable(ICCLutTag* lut, int32_t grid, const std::vector<uint16_t>& block) {
  // Must come before SetHasCLUT, since the move happens only while the tag still reports no table.
  QsaStatus status = MoveMCurvesToA(lut);
  if (status) return status;
  int32_t counts[kICCLutMaxChannels];
  std::fill(counts, counts + kICCLutMaxChannels, grid);
  lut->SetHasCLUT(1);
  lut->SetCLUT(2, counts);
  // SetCLUT returns no status, so a missing buffer or one of another size is noticed here, before
  // the words are copied in.
  if (lut->CLUTBytes() != 2 * block.size() || !lut->CLUTData()) return kQsaOutOfMemory;
  lut->SetCLUTData(reinterpret_cast<const uint8_t*>(block.data()));
  return kQsaOk;
}

// A version 4 tag as a grid edit sees it.
struct LutABEdit {
  uint32_t input = 0, output = 0;  // spaces
  int16_t intent = 0;
  int32_t grid = 0;  // points per input of the new table
  uint64_t gridBytes = 0;
};

QsaStatus ReadLutAB(QsaProfileRec* profile, uint32_t signature, const ICCLutTag& lut, LutABEdit* e) {
  // Every check that can refuse the tag from its spaces, channels or size is made here, before
  // samples are taken or the grid is allocated.
  QsaStatus status = QsaLutTagSpaces(profile, signature, &e->input, &e->output);
  if (status || (status = QsaLutTagIntent(signature, &e->intent)) ||
      (status = ChannelsMatch(e->input, e->output, lut.GetInputChannels(), lut.GetOutputChannels())))
    return status;
  // A one-input tag without a table would need more points than its grid field holds.
  e->grid = GridPoints(lut);
  if (e->grid < 2 || e->grid > 255) return kQsaBadSize;
  e->gridBytes = GridBytes(e->grid, lut.GetInputChannels(), lut.GetOutputChannels());
  return e->gridBytes > kMaxTableBytes ? kQsaBadSize : kQsaOk;
}

// The inverse of the matrix of a tag of 'XYZ ' input as the node matrix
// (null without a matrix); false when it cannot be inverted.
bool NodeMatrix(const ICCLutTag& lut, uint32_t input, double* inverse, const double** matrix) {
  *matrix = nullptr;
  // Success with a null matrix means that node values go to the world as they are. Otherwise
  // *matrix points into the caller's inverse array, which has to last as long as the grid is being
  // filled.
  if (input != QsaFourCC("XYZ ") || !lut.HasMatrix()) return true;
  int32_t words[9];
  for (int i = 0; i < 9; ++i) words[i] = int32_t(lut.GetMatrixElement(i));
  if (!InvertMatrix(words, inverse)) return false;
  *matrix = inverse;
  return true;
}

}  // namespace

QsaStatus QsaLutTagIntent(uint32_t signature, int16_t* intent) {
  // The last character of the signature is the intent: B2A1 ends in '1' and gives 1. A signature
  // ending in anything but 0, 1 or 2 has no intent here.
  const uint32_t last = signature & 0xFFu;
  if (last < '0' || last > '2') return kQsaNoTagIntent;
  *intent = int16_t(last - '0');
  return kQsaOk;
}

// Called for each grid node. The colour may be changed before it goes through the old tag and
// again after it; with both callbacks null the node gets the old tag's own result. A failure in
// any step skips the rest and is returned.
QsaStatus QsaEditGridNode(void* user, icColorSpaceSignature inputSpace, const double* values,
                          icColorSpaceSignature outputSpace, QsaColorRec* result) {
  auto* context = static_cast<QsaEditGridContext*>(user);
  if (!context) return kQsaBadArgument;
  QsaColorRec working{};
  working.space = inputSpace;
  std::copy(values, values + kQsaColorValues, working.value);
  if (context->matrix) {
    QsaMatrixTimesVector(3, context->matrix, working.value, working.value);
  }
  double old[kQsaColorValues] = {};
  // This first pass gives the output of the unedited node, which the input callback receives as
  // the other side's values.
  QsaStatus status = ThroughWorld(context->world, working.value, old);
  if (!status && context->inputProc) {
    // The callback gets a separate copy of the input, so writing to the result does not alter the
    // values it is still reading. working already holds the input, so a callback that leaves it
    // alone changes nothing.
    double node[kQsaColorValues];
    std::copy(working.value, working.value + kQsaColorValues, node);
    status = context->inputProc(inputSpace, node, inputSpace, &working, context->inputUser, outputSpace, old);
  }
  result->space = outputSpace;
  // Converted again even after the first pass, because the input callback may have changed
  // working.
  if (!status) status = ThroughWorld(context->world, working.value, result->value);
  if (!status && context->outputProc) {
    double edited[kQsaColorValues];
    std::copy(result->value, result->value + kQsaColorValues, edited);
    status = context->outputProc(outputSpace, edited, outputSpace, result, context->outputUser, inputSpace, values);
  }
  return status;
}

// Either callback may be null, which leaves its side unedited. The mask has an effect on version 2
// tags with rising tables; the version 4 path does not use it.
QsaStatus QsaEditLutGrid(QsaProfileRec* profile, uint32_t signature, QsaEditNodeProc inputProc, void* inputUser,
                         QsaEditNodeProc outputProc, void* outputUser, const int32_t* mask) {
  uint32_t type = 0;
  QsaStatus status = QsaICCGetTagType(profile, signature, &type);
  if (status) return status;
  if (type == QsaFourCC("mAB ") || type == QsaFourCC("mBA "))
    return QsaEditLutGridAB(profile, signature, inputProc, inputUser, outputProc, outputUser, mask);
  return EditLut16Grid(profile, signature, {nullptr, inputProc, inputUser, outputProc, outputUser, nullptr}, mask);
}

QsaStatus QsaLutCurveSamples(const ICCLutTag& lut, QsaChannelCurveRec* record, bool inputSide) {
  const int32_t channels = std::min(inputSide ? lut.GetInputChannels() : lut.GetOutputChannels(), kQsaCurveChannels);
  ClearSamples(record, channels);
  for (int32_t c = 0; c < channels; ++c) {
    const auto* curve = dynamic_cast<const ICCCurveTag*>(inputSide ? lut.GetInputSideCurve(c) : lut.GetOutputSideCurve(c));
    // A missing curve, or one that is not an ICCCurveTag, ends the edit.
    if (!curve) return kQsaBadArgument;
    const int32_t n = curve->GetCount();
    std::vector<uint16_t> words(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) words[size_t(i)] = curve->GetEntry(i);
    const std::vector<double> table = QsaTableFromWords(words.data(), n);
    const double gamma = n == 1 ? QsaFixed8ToDouble(curve->GetEntry(0)) : 1.0;
    for (int32_t i = 0; i < kSamples; ++i) {
      const double x = record->points.x[c][i];
      // A curve of 0 or 1 entries is a formula rather than a table, so it is evaluated directly,
      // with the exponent turned over for the output side. With gamma 2, x = 0.36 gives 0.1296 on
      // the input side and 0.6 on the output side.
      if (n < 2) record->points.y[c][i] = std::pow(x, inputSide ? gamma : 1 / gamma);
      else record->points.y[c][i] = SampleTable(table, x, !inputSide);
    }
  }
  return kQsaOk;
}

// All changes are made on a tag object in memory, and the profile is written once at the end.
// Until then the world keeps converting through the old tag, and a failure at any step leaves the
// tag in the profile as it was.
QsaStatus QsaEditLutGridAB(QsaProfileRec* profile, uint32_t signature, QsaEditNodeProc inputProc, void* inputUser,
                           QsaEditNodeProc outputProc, void* outputUser, const int32_t*) {
  std::unique_ptr<ICCTag> tag = ICCTagRead(profile, signature);
  auto* lut = dynamic_cast<ICCLutTag*>(tag.get());
  if (!lut) return kQsaBadArgument;
  LutABEdit e;
  QsaStatus status = ReadLutAB(profile, signature, *lut, &e);
  if (status) return status;
  auto inputSamples = std::make_unique<QsaChannelCurveRec>(), outputSamples = std::make_unique<QsaChannelCurveRec>();
  // The samples are taken before StoreTable, which may move the M curves to the A side.
  if ((status = QsaLutCurveSamples(*lut, inputSamples.get(), true)) ||
      (status = QsaLutCurveSamples(*lut, outputSamples.get(), false)))
    return status;
  // gridBytes counts bytes and the block holds 16-bit words, hence the half.
  std::vector<uint16_t> block(size_t(e.gridBytes / 2));
  TagWorld world;
  if ((status = world.Init(profile, e.input, e.output, e.intent))) return status;
  double inverse[9];
  const double* matrix = nullptr;
  if (!NodeMatrix(*lut, e.input, inverse, &matrix)) return kQsaBadArgument;
  QsaEditGridContext context{world.world, inputProc, inputUser, outputProc, outputUser, matrix};
  if ((status = FillGrid(&block, uint32_t(e.grid), e.input, e.output, &context, inputSamples.get(),
                         outputSamples.get())) ||
      (status = StoreTable(lut, e.grid, block)))
    return status;
  return lut->WriteToProfile(profile, signature);
}
