// The lookup-table model of a step: building it from an 'mft1', 'mft2',
// 'mAB ' or 'mBA ' tag (every count, offset and table checked against the
// tag) and evaluating it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cmm/world/color_world.h"
#include "cmm/world/lut_ab_layout.h"
#include "cmm/world/simplex_path.h"
#include "colorlib/icc/icc_signature.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/pixel_encodings.h"

namespace {

// The tag of the intent and direction.
QsaStatus ChooseLutTag(QsaProfileRec* p, int16_t direction, int16_t intent, uint32_t* tag, uint32_t* perceptual) {
  const bool toPcs = direction == 0;
  *perceptual = 0;
  // Absolute intents share the table of their relative or perceptual partner. The perceptual flag
  // later selects how QsaICCAdjustPerceptualBlack treats the colours of legacy profiles.
  switch (intent) {
    case kQsaIntentPerceptual:
    case kQsaIntentAbsolutePerceptual:
      *perceptual = 1;
      return QsaICCFindLutTag(toPcs ? QsaFourCC("A2B0") : QsaFourCC("B2A0"), tag, p);
    case kQsaIntentRelative:
    case kQsaIntentAbsolute:
    case kQsaIntentRelativeBpc:
      return QsaICCFindLutTag(toPcs ? QsaFourCC("A2B1") : QsaFourCC("B2A1"), tag, p);
    case kQsaIntentSaturation:
      return QsaICCFindLutTag(toPcs ? QsaFourCC("A2B2") : QsaFourCC("B2A2"), tag, p);
    default:
      return kQsaUnknownIntent;
  }
}

// Later loops index fixed arrays by these counts, so both builders call this before they fill
// gridPoints or any curve set.
bool ChannelCountsFit(const QsaLutModel& m) {
  return m.inputChannels >= 1 && m.inputChannels <= kQsaMaxLutInputs && m.outputChannels >= 1 &&
         m.outputChannels <= kQsaMaxChannels;
}

// Grid points checked (2..65 per input); the number of grid values.
QsaStatus CountGridValues(QsaLutModel* m) {
  uint64_t values = m->outputChannels;
  for (int i = 0; i < m->inputChannels; ++i) {
    if (m->gridPoints[i] < 2 || m->gridPoints[i] > kQsaMaxGridPoints) return kQsaBadSize;
    values *= m->gridPoints[i];
  }
  // The product is formed in 64 bits and must fit 32, because clutValues and the strides are
  // 32-bit. Four inputs of 33 points with 3 outputs give 3,557,763 values.
  if (values > 0xFFFFFFFFull) return kQsaBadSize;
  m->clutValues = uint32_t(values);
  return kQsaOk;
}

void ReadMatrix(QsaTagBytes tag, uint64_t offset, int count, double* out) {
  for (int i = 0; i < count; ++i) out[i] = QsaFixed16ToDouble(tag.U32(offset + 4ull * i));
}

void PresetEntries(QsaCurveSet* set, int channels, uint16_t entries) {
  set->active = 1;
  for (int i = 0; i < channels; ++i) set->entries[i] = entries;
}

// 'mft1' and 'mft2'.
QsaStatus InitLegacyLut(QsaLutModel* m, QsaTagBytes tag, bool sixteen) {
  // The 16-bit form has two more header fields, the curve entry counts at 48 and 50, so its tables
  // start four bytes later. This check covers every fixed-position read below.
  if (!tag.Has(0, sixteen ? 52 : 48)) return kQsaRangeOutsideTag;
  m->legacyTable = 1;
  m->sixteenBitCurves = m->clutSixteenBit = sixteen;
  m->inputChannels = tag.U8(8);
  m->outputChannels = tag.U8(9);
  if (!ChannelCountsFit(*m)) return kQsaBadSize;
  // These tags store a single grid count, which applies to every input.
  for (int i = 0; i < m->inputChannels; ++i) m->gridPoints[i] = tag.U8(10);
  if (QsaStatus s = CountGridValues(m)) return s;
  ReadMatrix(tag, 12, 9, m->matrix);
  m->matrixPresent = 1;
  m->clutPresent = 1;
  uint16_t inEntries = sixteen ? tag.U16(48) : 256, outEntries = sixteen ? tag.U16(50) : 256;
  if (inEntries < 2 || outEntries < 2 || inEntries > 4096 || outEntries > 4096) return kQsaBadSize;
  const uint64_t size = sixteen ? 2 : 1, start = sixteen ? 52 : 48;
  // Input curves, grid and output curves lie end to end, so checking the last block covers the
  // ones before it. For 'mft2' with 3 inputs, 3 outputs, 9 grid points and 256-entry curves, the
  // grid starts at 52 + 1536 = 1588, the output curves at 1588 + 4374 = 5962, and the tag needs
  // 7498 bytes.
  const uint64_t clutAt = start + size * inEntries * m->inputChannels;
  const uint64_t outAt = clutAt + size * m->clutValues;
  if (!tag.Has(outAt, size * outEntries * m->outputChannels)) return kQsaRangeOutsideTag;
  // The grid is not copied. The pointer leads into the tag's own data, which must stay in place
  // for as long as the model is used.
  m->clut = tag.data + clutAt;
  // The builders read both active and the entry counts, so the presets have to come first.
  PresetEntries(&m->inputCurves, m->inputChannels, inEntries);
  PresetEntries(&m->outputCurves, m->outputChannels, outEntries);
  auto build = sixteen ? QsaICCCurvesFrom16Bit : QsaICCCurvesFrom8Bit;
  QsaStatus s = build(tag, start, m->inputChannels, &m->inputCurves);
  return s ? s : build(tag, outAt, m->outputChannels, &m->outputCurves);
}

QsaStatus InitGridElement(QsaLutModel* m, QsaTagBytes tag, const QsaLutABLayout& layout) {
  for (int i = 0; i < m->inputChannels; ++i) m->gridPoints[i] = uint8_t(layout.gridPoints[i]);
  if (layout.precision != 1 && layout.precision != 2) return kQsaBadSize;
  m->clutSixteenBit = layout.precision == 2;
  if (QsaStatus s = CountGridValues(m)) return s;
  // The layout reader checked only the grid's header. The entries can be checked only here, once
  // precision and the number of values are known.
  if (!tag.Has(layout.clutEntries, uint64_t(layout.precision) * m->clutValues)) return kQsaRangeOutsideTag;
  m->clut = tag.data + layout.clutEntries;
  m->clutPresent = 1;
  return kQsaOk;
}

QsaStatus CurvesAt(QsaTagBytes tag, uint32_t offset, int channels, QsaCurveSet* set) {
  // An absent set keeps active at 0 from the initial clearing, and evaluation then skips it.
  if (!offset) return kQsaOk;
  set->active = 1;
  return QsaICCCurvesFromCurveTags(tag, offset, channels, set);
}

// 'mAB ' and 'mBA '.
QsaStatus InitModernLut(QsaLutModel* m, QsaTagBytes tag, bool aToB) {
  QsaLutABLayout layout;
  // 32 bytes are the type header and the layout header together; the check also keeps tag.size - 8
  // from wrapping.
  if (!tag.Has(0, 32)) return kQsaRangeOutsideTag;
  if (QsaStatus s = QsaLutABReadLayout(tag.data + 8, tag.size - 8, &layout)) return s;
  m->sixteenBitCurves = 1;
  m->inputChannels = layout.inputChannels;
  m->outputChannels = layout.outputChannels;
  if (!ChannelCountsFit(*m)) return kQsaBadSize;
  if (layout.hasCLUT)
    if (QsaStatus s = InitGridElement(m, tag, layout)) return s;
  if ((m->matrixPresent = layout.hasMatrix))
    for (int i = 0; i < 12; ++i) m->matrix[i] = QsaFixed16ToDouble(layout.matrix[i]);
  // An 'mAB ' tag runs A curves, grid, M curves, matrix, B curves, and 'mBA ' runs the reverse.
  // The A curves therefore belong to the inputs in one and to the outputs in the other, while the
  // M curves have the channel count of the connection space side.
  const int pcsSide = aToB ? m->outputChannels : m->inputChannels;
  const uint32_t a = layout.aCurves, b = layout.bCurves;
  QsaStatus s = CurvesAt(tag, aToB ? a : b, m->inputChannels, &m->inputCurves);
  if (!s) s = CurvesAt(tag, aToB ? b : a, m->outputChannels, &m->outputCurves);
  if (!s) s = CurvesAt(tag, layout.mCurves, pcsSide, &m->middleCurves);
  return s;
}

// Strides are stored from the last input, which varies fastest, to the first. With 9, 17 and 33
// points and 3 outputs they are 3, 99 and 1683, so input j is found at strides[n - 1 - j].
void ComputeStrides(QsaLutModel* m) {
  const int n = m->inputChannels;
  uint32_t stride = m->outputChannels;
  for (int k = 0; k < n; ++k) {
    m->strides[k] = stride;
    stride *= m->gridPoints[n - 1 - k];
  }
}

void ReleaseCurves(QsaLutModel* m) {
  QsaICCReleaseCurveSet(&m->inputCurves);
  QsaICCReleaseCurveSet(&m->outputCurves);
  QsaICCReleaseCurveSet(&m->middleCurves);
}

}  // namespace

QsaStatus QsaICCInitLutModel(QsaLutModel* m, QsaProfileRec* p, int16_t direction, int16_t intent) {
  // Everything not found in the tag relies on this clearing to count as absent, so it must precede
  // any assignment.
  std::memset(m, 0, sizeof *m);
  m->forward = direction == 0;
  uint32_t tag = 0;
  if (QsaStatus s = ChooseLutTag(p, direction, intent, &tag, &m->perceptualTables)) return s;
  // This is the profile's version, not the table's type: a version 4 profile may hold an 'mft2'
  // table, which then gets no black adjustment.
  m->legacyVersion = p->header.version < 0x04000000u;
  const void* data = QsaICCGetTagData(p, tag);
  const uint32_t size = QsaICCGetTagSize(p, tag);
  if (!data || size < 4) return kQsaTagMissing;
  QsaTagBytes bytes{static_cast<const uint8_t*>(data), size};
  QsaStatus s = kQsaOk;
  switch (bytes.U32(0)) {
    case QsaFourCC("mft1"): s = InitLegacyLut(m, bytes, false); break;
    case QsaFourCC("mft2"): s = InitLegacyLut(m, bytes, true); break;
    case QsaFourCC("mAB "): s = InitModernLut(m, bytes, true); break;
    case QsaFourCC("mBA "): s = InitModernLut(m, bytes, false); break;
    default: return kQsaOk;  // nothing present: colours pass unchanged
  }
  if (s) {
    // A later set can fail after earlier ones were built, so all three are released. Clearing
    // afterwards removes the stale pointers and leaves inputChannels at 0.
    ReleaseCurves(m);
    std::memset(m, 0, sizeof *m);
    return s;
  }
  // This needs the channel counts, table type, direction and grid flag, so it runs only after the
  // tag has been read.
  QsaICCMatrixStepNeeded(m);
  ComputeStrides(m);
  // The space tested is that of the grid's inputs: the profile's colour space towards the
  // connection space, the connection space otherwise. Lab inputs are interpolated over all corners
  // of the cell.
  m->simplexGrid = (direction == 0 ? QsaICCGetColorSpace(p) : QsaICCGetPCS(p)) != kQsaSigLab;
  return kQsaOk;
}

void QsaICCMatrixStepNeeded(QsaLutModel* m) {
  if (!m->matrixPresent) return;
  // The matrix of an 'mAB ' tag sees the grid's outputs; every other one the inputs.
  const bool afterGrid = !m->legacyTable && m->forward && m->clutPresent;
  const int seen = afterGrid ? m->outputChannels : m->inputChannels;
  const double* x = m->matrix;
  const bool identity = x[0] == 1.0 && x[4] == 1.0 && x[8] == 1.0 &&
                        std::abs(x[1]) + std::abs(x[2]) + std::abs(x[3]) + std::abs(x[5]) + std::abs(x[6]) +
                                std::abs(x[7]) == 0 &&
                        x[9] == 0 && x[10] == 0 && x[11] == 0;
  // A matrix that changes nothing is dropped, as is one on the input side without three channels.
  // A modern forward matrix seeing another count stays, so that EvalAToB reports the mismatch.
  // Legacy matrices leave the three offsets at 0, so the same identity test serves both.
  if ((seen != 3 && (m->legacyTable || !m->forward)) || (seen == 3 && identity)) m->matrixPresent = 0;
}

namespace {

// The cell of v: base entry and the fraction along every input.
uint64_t LocateCell(const QsaLutModel* m, const double* v, double* f) {
  uint64_t base = 0;
  for (int j = 0; j < m->inputChannels; ++j) {
    const int g = m->gridPoints[j];
    double p = (g - 1) * QsaClamp(v[j], 0, 1);
    int i = int(p);
    f[j] = p - i;
    // The last grid point has no upper neighbour, so it becomes the top of the cell below: with 9
    // points, v = 1 gives p = 8 and then i = 7 with fraction 1. Corner reads thus stay inside the
    // grid.
    if (i >= g - 1) {
      i = g - 2;
      f[j] = 1;
    }
    base = base * g + i;
  }
  return base * m->outputChannels;
}

// The grid's entries as 8- or 16-bit values in host order.
template <typename Entry>
struct Entries {
  const uint8_t* clut;
  double operator[](uint64_t at) const {
    if constexpr (sizeof(Entry) == 1) return clut[at];
    else return QsaLoadHost16(clut + 2 * at);
  }
};

// Adds weight x the entries at base + offset to the sums of out outputs
// (Out of them, or -1: at run time); a corner of zero weight adds nothing.
template <typename Entry, int Out>
[[gnu::always_inline]] inline void AddNode(Entries<Entry> e, uint64_t at, int out, double weight, double* sum) {
  for (int o = 0; o < (Out >= 0 ? Out : out); ++o) sum[o] += weight * e[at + o];
}

// The corners of the cell over the first Count of n inputs (or -1: count
// at run time) in order, each weighted by the product of its fractions (f
// along an input where the corner is high, 1 - f where low, multiplied in
// the inputs' order); visit(offset, weight).
template <int Count, typename Visit>
[[gnu::always_inline]] inline void EachCorner(const QsaLutModel* m, const double* f, int count, Visit visit) {
  const int c = Count >= 0 ? Count : count, n = m->inputChannels;
  double low[kQsaMaxLutInputs];
  uint64_t stride[kQsaMaxLutInputs];
  for (int j = 0; j < c; ++j) {
    low[j] = 1 - f[j];
    stride[j] = m->strides[n - 1 - j];
  }
#pragma GCC unroll 16
  for (uint32_t corner = 0; corner < (1u << c); ++corner) {
    double weight = 1;
    uint64_t offset = 0;
#pragma GCC unroll 4
    for (int j = 0; j < c; ++j) {
      // The highest bit stands for the first input. With three inputs, corner 5 (binary 101) is
      // high along inputs 0 and 2 and weighs f[0] * (1 - f[1]) * f[2].
      const bool high = (corner >> (c - 1 - j)) & 1;
      weight *= high ? f[j] : low[j];
      offset += high ? stride[j] : 0;
    }
    visit(offset, weight);
  }
}

// Multilinear over the corners of the first Count inputs; the last three
// by simplex when Simplex is set (Count = n - 3), else Count = n.  The
// sums of Out outputs (or -1: at run time) stay in registers.
template <typename Entry, int Count, bool Simplex, int Out>
void SumInto(const QsaLutModel* m, Entries<Entry> e, uint64_t base, const double* f, double* result) {
  const int n = m->inputChannels, out = std::min<int>(m->outputChannels, kQsaMaxChannels);  // at most 10 (checked)
  // Strides run backwards, so these three are put back into input order to match f + n - 3.
  const uint64_t step[3] = {m->strides[2], m->strides[1], m->strides[0]};
  double sum[Out >= 0 ? Out : kQsaMaxChannels] = {};
  EachCorner<Count>(m, f, Simplex ? n - 3 : n, [&](uint64_t offset, double weight) {
    if constexpr (Simplex) {
      // Fractions 0.2, 0.7 and 0.5 give the four path corners shares of 0.3, 0.2, 0.3 and 0.2,
      // which add up to 1. Four inputs therefore read 2 x 4 nodes instead of 16.
      QsaWalkSimplex(f + n - 3, step, [&](uint64_t corner, double share) {
        AddNode<Entry, Out>(e, base + offset + corner, out, weight * share, sum);
      });
    } else {
      AddNode<Entry, Out>(e, base + offset, out, weight, sum);
    }
  });
  for (int o = 0; o < (Out >= 0 ? Out : out); ++o) result[o] = sum[o];
}

template <typename Entry, int Count, bool Simplex>
void Sum(const QsaLutModel* m, Entries<Entry> e, uint64_t base, const double* f, double* sum) {
  switch (m->outputChannels) {
    case 3: SumInto<Entry, Count, Simplex, 3>(m, e, base, f, sum); break;
    case 4: SumInto<Entry, Count, Simplex, 4>(m, e, base, f, sum); break;
    default: SumInto<Entry, Count, Simplex, -1>(m, e, base, f, sum);
  }
}

template <typename Entry>
void Interpolate(const QsaLutModel* m, const double* v, double* out, double scale) {
  const int n = m->inputChannels;
  const Entries<Entry> e{m->clut};
  double f[kQsaMaxLutInputs];
  const uint64_t base = LocateCell(m, v, f);
  double sum[kQsaMaxChannels] = {};
  const bool simplex = n >= 3 && m->simplexGrid;
  // The usual grids with their loops fixed at compile time.
  switch (simplex ? 10 + n : n) {
    // Adding 10 marks the simplex variants. Case 13 has no multilinear inputs left, so EachCorner
    // visits one corner of weight 1; case 14 has one.
    case 13: Sum<Entry, 0, true>(m, e, base, f, sum); break;
    case 14: Sum<Entry, 1, true>(m, e, base, f, sum); break;
    case 1: Sum<Entry, 1, false>(m, e, base, f, sum); break;
    case 3: Sum<Entry, 3, false>(m, e, base, f, sum); break;
    case 4: Sum<Entry, 4, false>(m, e, base, f, sum); break;
    default:
      if (simplex) Sum<Entry, -1, true>(m, e, base, f, sum);
      else Sum<Entry, -1, false>(m, e, base, f, sum);
  }
  // Results are written only after v has been fully used, so callers may pass the same array for v
  // and out, as the evaluators do.
  for (int o = 0; o < m->outputChannels; ++o) out[o] = sum[o] * scale;
}

}  // namespace

void QsaClutInterpolate(const QsaLutModel* m, const double* v, double* out) {
  if (m->clutSixteenBit) Interpolate<uint16_t>(m, v, out, 1 / 65535.0);
  else Interpolate<uint8_t>(m, v, out, 1 / 255.0);
}

// For a step of another kind or without a grid, out is left untouched and the status is still
// kQsaOk.
QsaStatus QsaICCEvaluateClut(const QsaWorldStep* step, const double* in, double* out) {
  if (step->kind == kQsaStepLut && step->model.lut.clutPresent) QsaClutInterpolate(&step->model.lut, in, out);
  return kQsaOk;
}
