/*
 * Turns 16-bit RGB words into 16-bit Lab words with the numbers of one matrix/TRC profile. Init
 * copies the colorants and the three curves into the object and closes the profile, so Match works
 * without the file: curve, matrix, division by white, cube root, word. Match answers
 * kQsaNullRecord until an Init has run to its end, while ReadSides needs no Init and opens the
 * profile for itself.
 */
#include "validator/profile_lab_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_space_codes.h"

namespace {

struct ProfileCloser {
  void operator()(QsaProfileRec* p) const { QsaICCFreeProfile(p); }
};
using OpenProfile = std::unique_ptr<QsaProfileRec, ProfileCloser>;

// Ownership passes to out before the status is tested, so a handle left by a failed open is freed
// too. Success without a handle becomes kQsaNullRecord, so callers need to test only the status.
QsaStatus Open(const QsaProfileLocation& location, OpenProfile& out) {
  QsaProfileRec* profile = nullptr;
  const QsaStatus status = QsaICCOpenProfile(&profile, &location);
  out.reset(profile);
  if (status) return status;
  return profile ? QsaStatus(kQsaOk) : QsaStatus(kQsaNullRecord);
}

const uint32_t kColorants[3] = {QsaFourCC("rXYZ"), QsaFourCC("gXYZ"), QsaFourCC("bXYZ")};
const uint32_t kCurves[3] = {QsaFourCC("rTRC"), QsaFourCC("gTRC"), QsaFourCC("bTRC")};
const int kParaCounts[5] = {1, 3, 4, 5, 7};

// Both branches meet at the threshold: 216/24389 gives (8 + 16) / 116, about 0.2069, which is also
// its cube root. The straight part gives 16/116 for 0, so black comes out at L 0.
double LabF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }

// Low maps to 0 and high to 65535: an a or b of 0 gives 128 / 255 * 65535 = 32896.
uint16_t ToWord(double value, double low, double high) {
  const double w = std::round((value - low) / (high - low) * 65535.0);
  if (!(w >= 0.0)) return 0;  // below the range, or not a number
  return uint16_t(std::min(w, 65535.0));
}

}  // namespace

QsaStatus ProfileLabWorld::ReadSides(const QsaProfileLocation& location, uint32_t* input, uint32_t* output) {
  OpenProfile profile;
  const QsaStatus status = Open(location, profile);
  if (status) return status;
  *input = QsaICCGetColorSpace(profile.get());
  *output = QsaICCGetPCS(profile.get());
  return kQsaOk;
}

QsaStatus ProfileLabWorld::Init(const QsaProfileLocation& location) {
  OpenProfile profile;
  QsaStatus status = Open(location, profile);
  if (status) return status;
  if (QsaICCGetColorSpace(profile.get()) != kQsaSigRGB) return kQsaNotImplemented;
  for (int c = 0; c < 3; ++c) {
    double xyz[3];
    status = QsaICCGetXYZTag(profile.get(), kColorants[c], &xyz[0], &xyz[1], &xyz[2]);
    if (status) return kQsaNotImplemented;
    for (int k = 0; k < 3; ++k) colorants_[k][c] = xyz[k] / 100.0;
    uint32_t size = 0;
    if (QsaICCReadTag(profile.get(), kCurves[c], &size, nullptr) || size < 12) return kQsaNotImplemented;
    std::vector<uint8_t> data(size);
    if (QsaICCReadTag(profile.get(), kCurves[c], &size, data.data())) return kQsaNotImplemented;
    Curve& curve = curves_[c];
    std::memcpy(&curve.type, data.data(), 4);
    if (curve.type == QsaFourCC("curv")) {
      uint32_t count;
      std::memcpy(&count, data.data() + 8, 4);
      // The product is taken in 64 bits: a count of 0x80000000, doubled in 32 bits, would wrap to
      // 0 and pass.
      if (12 + 2ull * count > size) return kQsaNotImplemented;
      curve.table.resize(count);
      if (count) std::memcpy(curve.table.data(), data.data() + 12, 2ull * count);
    } else if (curve.type == QsaFourCC("para")) {
      uint16_t function;
      std::memcpy(&function, data.data() + 8, 2);
      // The function is tested first, since it indexes kParaCounts.
      if (function > 4 || 12 + 4ull * kParaCounts[function] > size) return kQsaNotImplemented;
      curve.function = function;
      for (int i = 0; i < kParaCounts[function]; ++i) {
        uint32_t v;
        std::memcpy(&v, data.data() + 12 + 4 * i, 4);
        curve.params[i] = QsaFixed16ToDouble(v);
      }
    } else {
      return kQsaNotImplemented;
    }
  }
  ready_ = true;
  return kQsaOk;
}

double ProfileLabWorld::Curve::Evaluate(double x) const {
  if (type == QsaFourCC("curv")) {
    if (table.empty()) return x;
    if (table.size() == 1) return std::pow(x, table[0] / 256.0);
    const double at = x * double(table.size() - 1);
    // Keeps i + 1 inside the table at x = 1: with 256 entries at is 255, i stays 254 and f becomes
    // 1, which gives table[255].
    const size_t i = std::min(size_t(at), table.size() - 2);
    const double f = at - double(i);
    return (table[i] * (1.0 - f) + table[i + 1] * f) / 65535.0;
  }
  const double g = params[0], a = params[1], b = params[2], c = params[3], d = params[4], e = params[5],
               f = params[6];
  switch (function) {
    case 0: return std::pow(x, g);
    case 1: return x >= -b / a ? std::pow(a * x + b, g) : 0.0;
    case 2: return x >= -b / a ? std::pow(a * x + b, g) + c : c;
    case 3: return x >= d ? std::pow(a * x + b, g) : c * x;
    default: return x >= d ? std::pow(a * x + b, g) + e : c * x + f;
  }
}

QsaStatus ProfileLabWorld::Match(const uint16_t rgb[3], uint16_t lab[3]) const {
  if (!ready_) return kQsaNullRecord;
  double linear[3];
  for (int c = 0; c < 3; ++c) linear[c] = std::clamp(curves_[c].Evaluate(rgb[c] / 65535.0), 0.0, 1.0);
  // The D50 white of the profile connection space. Colorants that add up to it give f = 1 three
  // times for linear 1, 1, 1, thus L 100 with a and b 0.
  const double white[3] = {0.9642, 1.0, 0.8249};
  double f[3];
  for (int k = 0; k < 3; ++k) {
    const double v = colorants_[k][0] * linear[0] + colorants_[k][1] * linear[1] + colorants_[k][2] * linear[2];
    f[k] = LabF(v / white[k]);
  }
  lab[0] = ToWord(116.0 * f[1] - 16.0, 0.0, 100.0);
  lab[1] = ToWord(500.0 * (f[0] - f[1]), -128.0, 127.0);
  lab[2] = ToWord(200.0 * (f[1] - f[2]), -128.0, 127.0);
  return kQsaOk;
}
