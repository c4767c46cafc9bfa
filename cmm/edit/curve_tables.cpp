/*
 * Turns tone curves of either tag form into plain tables of 16-bit words and changes how many
 * entries a curve has. Words become doubles on 0..1 for a lookup and are rounded back to words
 * afterwards. Reading a tag tries 'curv' first and falls back to sampling a 'para'. Computed
 * curves are sampled at even steps, and storing them resizes the curve before any entry is set.
 */
#include "cmm/edit/curve_tables.h"

#include <cmath>
#include <cstring>

#include "cmm/world/icc_curves.h"
#include "colorlib/numeric/numeric_kernel.h"

namespace {

constexpr int32_t kCurveSamples = 512;

// m must be at least 2, since positions are i / (m - 1); the last one is then exactly 1.
std::vector<uint16_t> PowerTable(int32_t m, double gamma) {
  std::vector<uint16_t> t(static_cast<size_t>(m));
  for (int32_t i = 0; i < m; ++i) t[size_t(i)] = QsaScaleToWord(std::pow(double(i) / (m - 1), gamma), 0, 1);
  return t;
}

std::vector<uint16_t> ParametricTable(int16_t type, const double* parameters, int32_t m) {
  std::vector<uint16_t> t(static_cast<size_t>(m));
  for (int32_t i = 0; i < m; ++i) {
    double y = 0;
    QsaICCEvalParametricCurve(type, parameters, double(i) / (m - 1), &y);
    t[size_t(i)] = QsaScaleToWord(y, 0, 1);
  }
  return t;
}

QsaStatus StoreEntries(ICCCurveTag* curve, const std::vector<uint16_t>& entries) {
  QsaStatus status = curve->Resize(int32_t(entries.size()));
  for (size_t i = 0; !status && i < entries.size(); ++i) curve->SetEntry(int32_t(i), entries[i]);
  return status;
}

}  // namespace

uint16_t QsaTableLookupWord(uint16_t r, int32_t n, const double* table) {
  // With fewer than two entries there is no step to snap to, and n - 1 could not serve as a
  // divisor below.
  if (n < 2) return QsaScaleToWord(QsaCurveTableLookup(r / 65535.0, n, table), 0, 1);
  // Snap to a table position when r is that position's own rounded word.
  const double p = r / 65535.0 * (n - 1), nearest = std::round(p);
  // Half a word of rounding is 0.5 * (n - 1) / 65535 table positions. With n = 5, entry 1 lies at
  // word 16383.75, stored as 16384; p is then about 1.000015, within the limit, so x becomes
  // exactly 1/4.
  const double x = std::fabs(p - nearest) * 65535.0 <= 0.5 * (n - 1) ? nearest / (n - 1) : r / 65535.0;
  return QsaScaleToWord(QsaCurveTableLookup(x, n, table), 0, 1);
}

std::vector<double> QsaTableFromWords(const uint16_t* words, int32_t n) {
  std::vector<double> t(size_t(n > 0 ? n : 0));
  for (int32_t i = 0; i < n; ++i) t[size_t(i)] = QsaScaleFromWord(words[i], 0, 1);
  return t;
}

void QsaTableResample(const uint16_t* source, int32_t sourceCount, uint16_t* destination, int32_t destinationCount) {
  const std::vector<double> t = QsaTableFromWords(source, sourceCount);
  for (int32_t i = 0; i < destinationCount; ++i) {
    const double x = destinationCount > 1 ? double(i) / (destinationCount - 1) : 0;
    destination[i] = QsaScaleToWord(QsaCurveTableLookup(x, sourceCount, t.data()), 0, 1);
  }
}

QsaStatus QsaReadCurveTable(QsaProfileRec* profile, uint32_t signature, std::vector<uint16_t>* table) {
  std::unique_ptr<ICCTag> tag = ICCTagCreate(QsaFourCC("curv"));
  QsaStatus status = tag->ReadFromProfile(profile, signature);
  if (status == kQsaTagTypeMismatch) {
    ICCParametricCurveTag para;
    // A second type mismatch means the tag is neither curve form; other failures pass through
    // unchanged.
    if ((status = para.ReadFromProfile(profile, signature))) return status == kQsaTagTypeMismatch ? QsaStatus{kQsaNotImplemented} : status;
    ICCCurveTag sampled;
    if ((status = QsaCurveFromParametric(para, &sampled, kCurveSamples))) return status;
    table->resize(size_t(sampled.GetCount()));
    for (int32_t i = 0; i < sampled.GetCount(); ++i) (*table)[size_t(i)] = sampled.GetEntry(i);
    return kQsaOk;
  }
  if (status) return status;
  auto* curve = static_cast<ICCCurveTag*>(tag.get());
  // Only the tag object in memory grows here; nothing is written to the profile.
  if (curve->GetCount() < 2 && (status = QsaCurveResample(curve, kCurveSamples))) return status;
  table->resize(size_t(curve->GetCount()));
  for (int32_t i = 0; i < curve->GetCount(); ++i) (*table)[size_t(i)] = curve->GetEntry(i);
  return kQsaOk;
}

QsaStatus QsaCurveResample(ICCCurveTag* curve, int32_t m) {
  const int32_t n = curve->GetCount();
  if (n >= 2 && n >= m) return kQsaOk;
  if (n < 2) {
    // A single entry is a gamma in 8.8 fixed point: 0x0200 is 2.0.
    const double gamma = n == 1 ? QsaFixed8ToDouble(curve->GetEntry(0)) : 1.0;
    return StoreEntries(curve, PowerTable(m, gamma));
  }
  // For m = 512, 300 entries become 600 and 100 become 800.
  int32_t c = n;
  while (c < m) c *= 2;
  // The old entries are copied out first, because StoreEntries resizes the curve they come from.
  std::vector<uint16_t> old(static_cast<size_t>(n)), resampled(static_cast<size_t>(c));
  for (int32_t i = 0; i < n; ++i) old[size_t(i)] = curve->GetEntry(i);
  QsaTableResample(old.data(), n, resampled.data(), c);
  return StoreEntries(curve, resampled);
}

QsaStatus QsaCurveFromParametric(const ICCParametricCurveTag& para, ICCCurveTag* curve, int32_t m) {
  double parameters[7] = {};
  for (int32_t i = 0; i < 7; ++i) parameters[i] = QsaFixed16ToDouble(para.GetParameter(i));
  return StoreEntries(curve, ParametricTable(int16_t(para.GetFunctionType()), parameters, m));
}
