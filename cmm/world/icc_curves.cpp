#include "cmm/world/icc_curves.h"

#include <cmath>
#include <cstring>

#include "colorlib/icc/icc_signature.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/memory.h"

namespace {

constexpr uint32_t kCurv = QsaFourCC("curv");
constexpr uint32_t kPara = QsaFourCC("para");

// Room for count doubles; 21002 when memory is short.
QsaStatus AllocValues(QsaCurveSet* set, uint64_t count) {
  set->values = static_cast<double*>(QsaAllocMemory(size_t(count ? count : 1) * sizeof(double)));
  return set->values ? kQsaOk : kQsaOutOfMemory;
}

uint64_t TotalEntries(const QsaCurveSet* set, int channels) {
  uint64_t total = 0;
  for (int i = 0; i < channels; ++i) total += set->entries[i];
  return total;
}

// Offset of channel i's values.
uint64_t ValueOffset(const QsaCurveSet* set, int channel) { return TotalEntries(set, channel); }

bool ChannelsFit(int channels) { return channels >= 0 && channels <= kQsaCurveSetChannels; }

// True when some table entry k differs from trunc(k * s).
bool TableDiffersFromRamp(int32_t n, const double* values, double scale) {
  double s = n >= 2 ? 65535.0 / (n - 1) : 65535.0;
  for (int32_t k = 0; k < n; ++k)
    if (std::lround(values[k] * scale) != int64_t(k * s)) return true;
  return false;
}

// One 'curv' or 'para' element of a set, checked against the tag.
struct CurveElement {
  uint64_t offset;
  int functionType;  // -1 for 'curv'
  uint32_t count;    // entries or parameters
};

// The elements of channels curves from offset on; false when one does not
// fit the tag, or when the set mixes tables and functions or function types.
bool ScanElements(QsaTagBytes tag, uint64_t offset, int channels, CurveElement* out) {
  for (int i = 0; i < channels; ++i) {
    if (!tag.Has(offset, 12)) return false;
    CurveElement& e = out[i];
    e.offset = offset;
    const uint32_t type = tag.U32(offset);
    uint64_t used = 0;
    if (type == kCurv) {
      e.functionType = -1;
      e.count = tag.U32(offset + 8);
      used = 12 + 2ull * e.count;
    } else if (type == kPara) {
      e.functionType = tag.U16(offset + 8);
      e.count = uint32_t(QsaICCParametricParameterCount(e.functionType));
      used = 12 + 4ull * e.count;
      if (e.count == 0) return false;
    } else {
      return false;
    }
    if (e.count > 65535 || !tag.Has(offset, used)) return false;
    if (i > 0 && e.functionType != out[0].functionType) return false;
    offset += (used + 3) & ~uint64_t(3);
  }
  return true;
}

void ReadElement(QsaTagBytes tag, const CurveElement& e, double* out) {
  for (uint32_t k = 0; k < e.count; ++k) {
    if (e.functionType >= 0) {
      out[k] = QsaFixed16ToDouble(tag.U32(e.offset + 12 + 4ull * k));
    } else {
      const uint16_t v = tag.U16(e.offset + 12 + 2ull * k);
      out[k] = e.count == 1 ? QsaFixed8ToDouble(v) : v / 65535.0;
    }
  }
}

double Limit01(double v) { return QsaClamp(v, 0.0, 1.0); }

}  // namespace

uint16_t QsaTagBytes::U16(uint64_t offset) const { return QsaLoadHost16(data + offset); }

uint32_t QsaTagBytes::U32(uint64_t offset) const { return QsaLoadHost32(data + offset); }

int QsaICCParametricParameterCount(int functionType) {
  static const int counts[5] = {1, 3, 4, 5, 7};
  return functionType >= 0 && functionType <= 4 ? counts[functionType] : 0;
}

QsaStatus QsaICCCurvesFrom8Bit(QsaTagBytes tag, uint64_t offset, int channels, QsaCurveSet* set) {
  if (!set->active) return kQsaOk;
  if (!ChannelsFit(channels)) return kQsaBadArgument;
  uint64_t total = TotalEntries(set, channels);
  if (!tag.Has(offset, total)) return kQsaBadArgument;
  if (QsaStatus s = AllocValues(set, total)) return s;
  bool differs = false;
  uint64_t p = 0;
  for (int i = 0; i < channels; ++i)
    for (uint32_t k = 0; k < set->entries[i]; ++k, ++p) {
      uint8_t e = tag.U8(offset + p);
      set->values[p] = QsaScaleFromByte(e, 0, 1);
      differs |= e != k;
    }
  set->active = differs;
  return kQsaOk;
}

QsaStatus QsaICCCurvesFrom16Bit(QsaTagBytes tag, uint64_t offset, int channels, QsaCurveSet* set) {
  if (!set->active) return kQsaOk;
  if (!ChannelsFit(channels)) return kQsaBadArgument;
  uint64_t total = TotalEntries(set, channels);
  if (!tag.Has(offset, 2 * total)) return kQsaBadArgument;
  if (QsaStatus s = AllocValues(set, total)) return s;
  bool differs = false;
  uint64_t p = 0;
  for (int i = 0; i < channels; ++i) {
    int32_t n = set->entries[i];
    double s = n >= 2 ? 65535.0 / (n - 1) : 65535.0;
    for (int32_t k = 0; k < n; ++k, ++p) {
      uint16_t e = tag.U16(offset + 2 * p);
      set->values[p] = QsaScaleFromWord(e, 0, 1);
      differs |= e != uint32_t(k * s);
    }
  }
  set->active = differs;
  return kQsaOk;
}

QsaStatus QsaICCCurvesFromCurveTags(QsaTagBytes tag, uint64_t offset, int channels, QsaCurveSet* set) {
  if (!set->active) return kQsaOk;
  CurveElement elements[kQsaCurveSetChannels];
  if (!ChannelsFit(channels) || !ScanElements(tag, offset, channels, elements)) return kQsaBadArgument;
  uint64_t total = 0;
  for (int i = 0; i < channels; ++i) total += set->entries[i] = uint16_t(elements[i].count);
  if (QsaStatus s = AllocValues(set, total)) return s;
  const bool parametric = channels > 0 && elements[0].functionType >= 0;
  set->parametricType = parametric ? elements[0].functionType + 1 : 0;
  bool differs = parametric;
  uint64_t p = 0;
  for (int i = 0; i < channels; ++i) {
    ReadElement(tag, elements[i], set->values + p);
    if (!parametric) differs |= set->entries[i] == 1 || TableDiffersFromRamp(set->entries[i], set->values + p, 65535.0);
    p += set->entries[i];
  }
  set->active = differs;
  return kQsaOk;
}

void QsaICCReleaseCurveSet(QsaCurveSet* set) {
  if (set->values) QsaFreeMemory(set->values);
  if (set->inverseIndex) QsaFreeMemory(set->inverseIndex);
  set->values = nullptr;
  set->inverseIndex = nullptr;
}

QsaStatus QsaICCIndexInverse(QsaCurveSet* set) {
  const int32_t n = set->entries[0];
  const double* t = set->values;
  if (set->parametricType || n < 3 || !(t[n - 1] > t[0])) return kQsaOk;
  for (int32_t i = 1; i < n; ++i)
    if (t[i] < t[i - 1]) return kQsaOk;
  auto* index = static_cast<uint16_t*>(QsaAllocMemory(kQsaInverseSteps * sizeof(uint16_t)));
  if (!index) return kQsaOutOfMemory;
  const double step = (t[n - 1] - t[0]) / kQsaInverseSteps;
  int32_t i = 0;
  for (int b = 0; b < kQsaInverseSteps; ++b) {
    while (i + 1 < n && t[i + 1] <= t[0] + b * step) ++i;
    index[b] = uint16_t(i);
  }
  set->inverseIndex = index;
  return kQsaOk;
}

QsaStatus QsaICCEvalParametricCurve(int16_t functionType, const double* q, double x, double* out) {
  x = Limit01(x);
  double y = 0;
  switch (functionType) {
    case 0: y = std::pow(x, q[0]); break;
    case 1: y = q[1] == 0 ? 0 : (x >= -q[2] / q[1] ? std::pow(q[1] * x + q[2], q[0]) : 0); break;
    case 2: y = q[1] == 0 ? q[3] : (x >= -q[2] / q[1] ? std::pow(q[1] * x + q[2], q[0]) + q[3] : q[3]); break;
    case 3: y = x >= q[4] ? std::pow(q[1] * x + q[2], q[0]) : q[3] * x; break;
    case 4: y = x >= q[4] ? std::pow(q[1] * x + q[2], q[0]) + q[5] : q[3] * x + q[6]; break;
    default: y = x;
  }
  *out = std::isnan(y) ? 0 : Limit01(y);
  return kQsaOk;
}

namespace {

// The interval of t[0] < y < t[n - 1] that QsaTableFindInterval finds, by
// the same halving, with the step chosen without a branch (a sampled curve
// is inverted at every grid node and table entry of a transform).
int32_t InnerInterval(int32_t n, const double* t, double y) {
  int32_t lo = 0, hi = n - 1;
  while (lo + 1 < hi) {
    const int32_t mid = (lo + hi) / 2;
    const bool up = y >= t[mid];
    lo = up ? mid : lo;
    hi = up ? hi : mid;
  }
  return lo;
}

// The inverse of a table that falls from its first entry to its last: the
// interval with t[lo] > y >= t[hi], found by halving.
double FallingInverse(double y, int32_t n, const double* t) {
  if (y >= t[0]) return 0;
  if (y <= t[n - 1]) return 1;
  int32_t lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const int32_t mid = (lo + hi) / 2;
    (t[mid] > y ? lo : hi) = mid;
  }
  return QsaLerp(t[lo], lo, t[hi], hi, y) / (n - 1);
}

}  // namespace

double QsaCurveTableInverse(double y, int32_t n, const double* t) {
  if (n < 2) return y;
  if (t[n - 1] < t[0]) return FallingInverse(y, n, t);
  if (y <= t[0]) return 0;
  if (y >= t[n - 1]) return 1;
  int32_t i = std::min(InnerInterval(n, t, y), n - 2);
  return QsaLerp(t[i], i, t[i + 1], i + 1, y) / (n - 1);
}

namespace {

const double* ChannelValues(const QsaCurveSet* set, int channel) { return set->values + ValueOffset(set, channel); }

double Parametric(const QsaCurveSet* set, int channel, double x) {
  double y;
  QsaICCEvalParametricCurve(int16_t(set->parametricType - 1), ChannelValues(set, channel), x, &y);
  return y;
}

// The rising power segment (a x + b)^g + offset of a parametric curve.
struct PowerPart {
  double g, a, b, offset;
  // The x where it gives y (above its offset).
  double At(double y) const { return (std::pow(y - offset, 1 / g) - b) / a; }
};

// Where a flat foot that the curve jumps up from at d ends, as 8-bit
// codes and 16-bit words both hold it: the last code below d (a word
// rounded or truncated from it stays below d too).
double FootEnd(double d) { return QsaClamp((std::ceil(d * 255) - 1) / 255, 0, 1); }
// The first code at or past d.
double JumpTop(double d) { return QsaClamp(std::ceil(d * 255) / 255, 0, 1); }

// The smallest x in 0..1 at which a rising parametric curve of the usual
// shape gives y or more (what the search below finds), in closed form:
// false for other curves.  Types 3 and 4 rise by the line c x + f below d
// and by the power segment from d on, which must start no lower; a light
// below where the power segment starts over a flat foot (c = 0) stays on
// the foot, at its end.
bool RisingInverse(int type, const double* q, double y, double* x) {
  if (!(q[0] > 0) || (type > 0 && !(q[1] > 0))) return false;
  if (type == 0) {
    *x = QsaClamp(std::pow(std::max(y, 0.0), 1 / q[0]), 0, 1);
    return true;
  }
  const PowerPart power{q[0], q[1], q[2], type == 2 ? q[3] : type == 4 ? q[5] : 0};
  if (type <= 2) {
    *x = y <= power.offset ? 0 : QsaClamp(power.At(y), 0, 1);
    return true;
  }
  const double c = q[3], d = q[4], f = type == 4 ? q[6] : 0;
  if (!(c >= 0) || !(d >= 0) || !(power.a * d + power.b >= 0) ||
      !(c * d + f <= std::pow(power.a * d + power.b, power.g) + power.offset))
    return false;
  if (y <= f) *x = 0;
  else if (c > 0 && (y - f) / c < d) *x = QsaClamp((y - f) / c, 0, 1);
  else if (c == 0 && y < std::pow(power.a * d + power.b, power.g) + power.offset) *x = FootEnd(d);
  else *x = y <= power.offset ? QsaClamp(d, 0, 1) : QsaClamp(std::max(d, power.At(y)), 0, 1);
  return true;
}

// The x in 0..1 where the parametric curve gives y (monotonic either way).
double ParametricInverse(const QsaCurveSet* set, double y) {
  double x = 0;
  if (RisingInverse(set->parametricType - 1, ChannelValues(set, 0), y, &x)) return x;
  double lo = 0, hi = 1;
  bool rising = Parametric(set, 0, 1) >= Parametric(set, 0, 0);
  for (int k = 0; k < 48; ++k) {
    double mid = 0.5 * (lo + hi);
    if ((Parametric(set, 0, mid) < y) == rising) lo = mid;
    else hi = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace

bool QsaTrcJump(const QsaCurveSet* set, QsaCurveJump* jump) {
  const int type = set->parametricType - 1;
  if (type != 3 && type != 4) return false;
  const double* q = ChannelValues(set, 0);
  const double d = q[4];
  if (!(q[0] > 0) || !(q[1] > 0) || !(d > 0 && d <= 1) || !(q[1] * d + q[2] >= 0)) return false;
  const double foot = Limit01(q[3] * d + (type == 4 ? q[6] : 0));
  if (!(Parametric(set, 0, d) - foot > 1.0 / 65535)) return false;
  const double below = FootEnd(d), above = JumpTop(d);
  *jump = {d, below, above, Parametric(set, 0, below), Parametric(set, 0, above), q[3] == 0};
  return true;
}

namespace {

// A gamma of 1 is the identity (as the power function gives it).
double Gamma(double x, double gamma) {
  x = std::max(x, 0.0);
  return gamma == 1.0 ? x : std::pow(x, gamma);
}

}  // namespace

double QsaCurveSetEvaluate(const QsaCurveSet* set, int channel, double x) {
  if (set->parametricType) return Parametric(set, channel, x);
  const double* t = ChannelValues(set, channel);
  switch (set->entries[channel]) {
    case 0: return x;
    case 1: return Gamma(x, t[0]);
    default: return QsaCurveTableLookup(x, set->entries[channel], t);
  }
}

double QsaTrcEvaluate(const QsaCurveSet* set, double x) {
  if (set->parametricType) return Parametric(set, 0, x);
  const double* t = set->values;
  switch (set->entries[0]) {
    case 0: return x;
    case 1: return Gamma(x, t[0]);
    case 2: return QsaLerp(0, t[0], 1, t[1], x);
    default: return QsaCurveTableLookup(x, set->entries[0], t);
  }
}

namespace {

// QsaCurveTableInverse of an indexed rising table: the same interval (the
// only one with t[i] <= y < t[i + 1]), found from its step of the index.
double IndexedInverse(const QsaCurveSet* set, double y) {
  const int32_t n = set->entries[0];
  const double* t = set->values;
  if (y <= t[0]) return 0;
  if (y >= t[n - 1]) return 1;
  const double at = (y - t[0]) / (t[n - 1] - t[0]) * kQsaInverseSteps;
  int32_t i = set->inverseIndex[std::min(int(at), kQsaInverseSteps - 1)];
  while (i > 0 && t[i] > y) --i;
  while (t[i + 1] <= y) ++i;
  return QsaLerp(t[i], i, t[i + 1], i + 1, y) / (n - 1);
}

}  // namespace

double QsaTrcInverse(const QsaCurveSet* set, double y) {
  if (set->parametricType) return ParametricInverse(set, y);
  const double* t = set->values;
  switch (set->entries[0]) {
    case 0: return y;
    case 1: return t[0] == 0 ? 1 : Gamma(y, 1 / t[0]);
    case 2: return QsaLerp(t[0], 0, t[1], 1, y);
    default: return set->inverseIndex ? IndexedInverse(set, y) : QsaCurveTableInverse(y, set->entries[0], t);
  }
}

bool QsaCurvesEqual(const QsaCurveSet* x, int a, const QsaCurveSet* y, int b) {
  if (x->parametricType != y->parametricType || x->entries[a] != y->entries[b]) return false;
  return x->entries[a] == 0 ||
         std::memcmp(ChannelValues(x, a), ChannelValues(y, b), x->entries[a] * sizeof(double)) == 0;
}
