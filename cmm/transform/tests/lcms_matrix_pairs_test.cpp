// Every RGB matrix profile of the machine's colour folders converted to
// every other one, and to and from Lab, at 8 and 16 bits, relative
// colorimetric and perceptual, 100,000 random colours each: on the
// colours that the destination holds (RGB: its colorants give them linear
// light inside 0..1; Lab: the exact evaluation lands inside the
// encoding), ours errs no more from the exact values than the other
// engine's own transform does, plus one code.  The exact values come from
// the other engine in doubles without optimisation: into Lab, or into XYZ
// and then through the destination's colorants and its tone curves read
// forwards (see Destination).  The conversions of one source, depth and
// intent share its random colours and their exact XYZ; they run on up to
// four threads.  Each pair's figures are printed: the largest code errors
// of both engines and the CIEDE2000 differences of ours (mean, 99th
// percentile, largest) from the colours asked for.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cmm/transform/color_transform.h"
#include "cmm/transform/tests/lcms_pair.h"
#include "cmm/transform/tests/system_profiles.h"
#include "cmm/world/black_point.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/platform/tests/temp_names.h"

namespace {

constexpr size_t kColours = 100000;

// The profile (empty: the CIELAB space) at either end, the depth and the
// intent of one conversion.
struct PairCase {
  std::string from, to;
  bool sixteen;
  int16_t intent;
  size_t colours = kColours;
};

// What one conversion showed on the colours inside the destination.
struct PairOutcome {
  std::string trouble;  // why it could not be judged; empty when it was
  size_t inside = 0;
  double ours = 0, theirs = 0;  // largest code errors from the exact values
  size_t worse = 0;             // colours ours errs more than theirs + 1 on
  size_t worst = 0;             // the colour ours errs most on
  double meanDe = 0, p99De = 0, largestDe = 0;
  std::vector<int> worstInput, worstOurs;
  std::vector<double> worstExact;
};

// An RGB profile whose conversions to and from the PCS are its colorants
// and tone curves (no tables), as the other engine reads it.
bool MatrixTrcRgb(const std::string& path) {
  cmsHPROFILE p = cmsOpenProfileFromFile(path.c_str(), "r");
  if (!p) return false;
  bool matrix = cmsGetColorSpace(p) == cmsSigRgbData && cmsGetPCS(p) == cmsSigXYZData && cmsIsMatrixShaper(p);
  for (cmsTagSignature t : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigBToA0Tag, cmsSigBToA1Tag,
                            cmsSigBToA2Tag})
    matrix = matrix && !cmsIsTag(p, t);
  cmsCloseProfile(p);
  return matrix;
}

// The major version of a profile.
int MajorVersion(const std::string& path) {
  cmsHPROFILE p = cmsOpenProfileFromFile(path.c_str(), "r");
  const int major = int(cmsGetEncodedICCversion(p) >> 24);
  cmsCloseProfile(p);
  return major;
}

// Every matrix profile to every other, to Lab and from Lab, at both
// depths and both intents; but perceptual between a version 2 and a
// version 4 profile, where this engine moves the black between the two
// versions' perceptual reference media and the other engine leaves
// matrix profiles alone.
std::vector<PairCase> AllCases(const std::vector<std::string>& matrices) {
  std::vector<std::pair<std::string, std::string>> ends;
  for (const std::string& a : matrices) {
    for (const std::string& b : matrices)
      if (a != b) ends.emplace_back(a, b);
    ends.emplace_back(a, "");
    ends.emplace_back("", a);
  }
  std::vector<PairCase> cases;
  for (const auto& e : ends)
    for (bool sixteen : {false, true})
      for (int16_t intent : {kQsaIntentRelative, kQsaIntentPerceptual})
        if (intent == kQsaIntentRelative || e.first.empty() || e.second.empty() ||
            MajorVersion(e.first) == MajorVersion(e.second))
          cases.push_back({e.first, e.second, sixteen, intent});
  return cases;
}

const char* PathOrNull(const std::string& path) { return path.empty() ? nullptr : path.c_str(); }

// The exact evaluation's input value of channel c holding code v of top.
double ExactInput(uint32_t space, int c, int v, double top) {
  if (space != kQsaSigLab) return v / top;
  if (c == 0) return v * 100.0 / top;
  return top == 255 ? v - 128.0 : v / 257.0 - 128;
}

// An exact Lab value of channel c in codes of top.
double LabCodes(int c, double value, double top) {
  return c == 0 ? value * top / 100 : (value + 128) * (top == 255 ? 1.0 : 257.0);
}

// Random codes of three channels, the same for every run of a case (a
// 64-bit xorshift, cheap in the unoptimised test build).
std::vector<int> RandomCodes(size_t seed, int top, size_t colours) {
  uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
  std::vector<int> codes(3 * colours);
  for (int& v : codes) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    v = int((x >> 20) % uint64_t(top + 1));
  }
  return codes;
}

// count pixels of three channels through ours, as codes.
bool OursOf(QsaTransform* t, const std::vector<int>& in, bool sixteen, std::vector<int>* out) {
  out->resize(in.size());
  const auto count = int32_t(in.size() / 3);
  if (sixteen) {
    std::vector<uint16_t> a(in.begin(), in.end()), b(in.size());
    if (QsaICCApplyTransform(t, count, a.data(), b.data(), 0, 0, nullptr)) return false;
    std::copy(b.begin(), b.end(), out->begin());
  } else {
    std::vector<uint8_t> a(in.begin(), in.end()), b(in.size());
    if (QsaICCApplyTransform(t, count, a.data(), b.data(), 0, 0, nullptr)) return false;
    std::copy(b.begin(), b.end(), out->begin());
  }
  return true;
}

void TheirsOf(cmsHTRANSFORM t, const std::vector<int>& in, bool sixteen, std::vector<int>* out) {
  out->resize(in.size());
  const auto count = cmsUInt32Number(in.size() / 3);
  if (sixteen) {
    std::vector<uint16_t> a(in.begin(), in.end()), b(in.size());
    cmsDoTransform(t, a.data(), b.data(), count);
    std::copy(b.begin(), b.end(), out->begin());
  } else {
    std::vector<uint8_t> a(in.begin(), in.end()), b(in.size());
    cmsDoTransform(t, a.data(), b.data(), count);
    std::copy(b.begin(), b.end(), out->begin());
  }
}

// An RGB matrix destination as the other engine reads it: its colorants
// (columns red, green, blue of XYZ), their inverse, and its tone curves
// forwards at every word.  The exact code of a linear light is where the
// forward curve crosses it (the highest word of a flat run), found in
// that table: the other engine's own inverse of a tabulated curve is
// sampled at 4096 points and interpolated, which moves codes in the dark
// and before a flat top.
struct Destination {
  cmsHPROFILE profile;
  double m[9] = {}, inverse[9] = {};
  std::vector<float> forward[3];
  // Per channel and light k / kSteps (k up to kSteps): the last word
  // whose light is at or below it (0 where none is), which brackets the
  // search for a crossing.
  static constexpr uint32_t kSteps = 65536;
  std::vector<uint32_t> below[3];

  explicit Destination(const std::string& path) : profile(cmsOpenProfileFromFile(path.c_str(), "r")) {
    const cmsTagSignature xyz[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    const cmsTagSignature trc[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c) {
      const auto* v = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, xyz[c]));
      m[c] = v->X, m[3 + c] = v->Y, m[6 + c] = v->Z;
      const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, trc[c]));
      forward[c].resize(65536);
      for (uint32_t w = 0; w < 65536; ++w) forward[c][w] = cmsEvalToneCurveFloat(curve, float(w / 65535.0));
      below[c].assign(kSteps + 1, 0);
      for (uint32_t k = 0, w = 0; k <= kSteps; ++k) {
        while (w < 65535 && forward[c][w + 1] <= double(k) / kSteps) ++w;
        below[c][k] = w;
      }
    }
    cmsMAT3 a, inv;
    std::memcpy(&a, m, sizeof m);
    _cmsMAT3inverse(&a, &inv);
    std::memcpy(inverse, &inv, sizeof inverse);
  }
  ~Destination() { cmsCloseProfile(profile); }
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  static void Times(const double* a, const double* v, double* out) {
    for (int r = 0; r < 3; ++r) out[r] = a[3 * r] * v[0] + a[3 * r + 1] * v[1] + a[3 * r + 2] * v[2];
  }
  // The word (with its fraction) where curve c crosses linear light x
  // (a bisection between the words bracketing x's step).
  double Crossing(int c, double x) const {
    const float* f = forward[c].data();
    if (!(f[0] <= x)) return 0;
    const auto k = uint32_t(std::min(x, 1.0) * kSteps);
    uint32_t lo = below[c][k], hi = k < kSteps ? below[c][k + 1] : 65535;  // the last word at or below x
    while (lo < hi) {
      const uint32_t mid = (lo + hi + 1) >> 1;
      if (f[mid] <= x) lo = mid;
      else hi = mid - 1;
    }
    if (lo == 65535 || f[lo] == x) return lo;
    return lo + (x - f[lo]) / (double(f[lo + 1]) - f[lo]);
  }
  // Whether the destination holds a colour (its linear light inside 0..1)
  // and its exact codes of top.
  bool Codes(const double* xyz, double top, double* codes) const {
    double linear[3];
    Times(inverse, xyz, linear);
    if (!std::all_of(linear, linear + 3, [](double v) { return v > 0 && v < 1; })) return false;
    for (int c = 0; c < 3; ++c) codes[c] = Crossing(c, linear[c]) * top / 65535;
    return true;
  }
  // The colour of three codes of top 255 or 65535 (the forward curves
  // at their words: the same evaluation as at the codes over top).
  cmsCIELab Colour(const int* codes, int top) const {
    double linear[3], xyz[3];
    for (int c = 0; c < 3; ++c) linear[c] = forward[c][size_t(codes[c]) * size_t(65535 / top)];
    Times(m, linear, xyz);
    return LabOf(xyz);
  }
  static cmsCIELab LabOf(const double* xyz) {
    const cmsCIEXYZ x{xyz[0], xyz[1], xyz[2]};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &x);
    return lab;
  }
};

// The transforms of a case: ours, the other engine's own, and its exact
// evaluation (doubles, no optimisation) into Lab, or of an RGB source's
// colours into XYZ.
struct Engines {
  QsaLcmsPair pair;
  QsaTransform* ours = nullptr;
  cmsHTRANSFORM theirs = nullptr, exact = nullptr, toXyz = nullptr;
  QsaStatus status = kQsaOk;

  explicit Engines(const PairCase& c) : pair(PathOrNull(c.from), PathOrNull(c.to)) {
    if (!pair.ok) return;
    const uint32_t from = pair.spaces[0], to = pair.spaces[1];
    const int16_t intents[2] = {c.intent, c.intent};
    status = QsaICCCreateTransform(from, to, pair.count, pair.ours, intents, c.sixteen ? kQsaFormatSixteenBit : 0, &ours);
    const cmsUInt32Number intent = QsaLcmsIntent(c.intent);
    theirs = cmsCreateTransform(pair.theirs[0], QsaLcmsFormat(from, c.sixteen), pair.theirs[1],
                                QsaLcmsFormat(to, c.sixteen), intent, cmsFLAGS_NOCACHE | QsaLcmsFlags(c.intent));
    const cmsUInt32Number exactFlags = cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE | QsaLcmsFlags(c.intent);
    if (to == kQsaSigLab) {
      exact = cmsCreateTransform(pair.theirs[0], TYPE_RGB_DBL, pair.theirs[1], TYPE_Lab_DBL, intent, exactFlags);
      return;
    }
    if (from == kQsaSigLab) return;
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    toXyz = cmsCreateTransform(pair.theirs[0], TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, intent, exactFlags);
    cmsCloseProfile(xyz);
  }
  ~Engines() {
    QsaICCDisposeTransform(ours);
    for (cmsHTRANSFORM t : {theirs, exact, toXyz})
      if (t) cmsDeleteTransform(t);
  }
  std::string Trouble() const {
    if (!pair.ok) return "a profile does not open";
    if (status || !ours) return "no transform of ours, status " + std::to_string(status);
    return theirs && (exact || toXyz || pair.spaces[0] == kQsaSigLab) ? "" : "no transform of the other engine";
  }
  // The XYZ of the source colours (its exact inputs).
  std::vector<double> SourceXyz(const std::vector<double>& in) const {
    std::vector<double> xyz(in.size());
    if (toXyz) {
      cmsDoTransform(toXyz, in.data(), xyz.data(), cmsUInt32Number(in.size() / 3));
      return xyz;
    }
    for (size_t k = 0; k < in.size(); k += 3) {
      const cmsCIELab lab{in[k], in[k + 1], in[k + 2]};
      cmsCIEXYZ x;
      cmsLab2XYZ(cmsD50_XYZ(), &x, &lab);
      xyz[k] = x.X, xyz[k + 1] = x.Y, xyz[k + 2] = x.Z;
    }
    return xyz;
  }
};

// CIEDE2000 of ours from the colours asked for (which the exact
// evaluation renders inside the destination).
void ColourDifferences(const std::vector<cmsCIELab>& asked, const std::vector<cmsCIELab>& ours, PairOutcome* o) {
  if (asked.empty()) return;
  std::vector<double> de(asked.size());
  for (size_t k = 0; k < asked.size(); ++k) {
    de[k] = cmsCIE2000DeltaE(&asked[k], &ours[k], 1, 1, 1);
    o->meanDe += de[k] / double(asked.size());
  }
  const auto p99 = de.begin() + long(0.99 * double(de.size() - 1));
  std::nth_element(de.begin(), p99, de.end());
  o->p99De = *p99;
  o->largestDe = *std::max_element(p99, de.end());
}

// The code errors of both engines on the colours inside the destination.
void CodeErrors(const std::vector<double>& exactCodes, const std::vector<int>& ours, const std::vector<int>& theirs,
                const std::vector<size_t>& inside, PairOutcome* o) {
  for (size_t k : inside) {
    double mine = 0, other = 0;
    for (size_t c = 0; c < 3; ++c) {
      mine = std::max(mine, std::fabs(ours[3 * k + c] - exactCodes[3 * k + c]));
      other = std::max(other, std::fabs(theirs[3 * k + c] - exactCodes[3 * k + c]));
    }
    if (mine > other + 1) ++o->worse;
    if (mine > o->ours) o->worst = k;
    o->ours = std::max(o->ours, mine);
    o->theirs = std::max(o->theirs, other);
  }
}

// The colours the destination holds (RGB: linear light inside 0..1; Lab:
// the exact values inside the encoding), their exact codes, the colours
// asked for and ours.
struct Held {
  std::vector<double> exactCodes;
  std::vector<size_t> inside;
  std::vector<cmsCIELab> asked, ours;
  explicit Held(size_t values) : exactCodes(values) {
    inside.reserve(values / 3);
    asked.reserve(values / 3);
    ours.reserve(values / 3);
  }
};

// The random colours of one source at one depth and intent, shared by
// its destinations: their codes, their exact inputs and, once an RGB
// destination asks for them, their XYZ and its Lab (the colours asked
// for).
struct SourceColours {
  std::vector<int> codes;
  std::vector<double> in, xyz;
  std::vector<cmsCIELab> lab;
  SourceColours(const PairCase& c, size_t seed)
      : codes(RandomCodes(seed, c.sixteen ? 65535 : 255, c.colours)), in(codes.size()) {
    const uint32_t space = c.from.empty() ? kQsaSigLab : kQsaSigRGB;
    for (size_t i = 0; i < codes.size(); ++i) in[i] = ExactInput(space, int(i % 3), codes[i], c.sixteen ? 65535 : 255);
  }
  void Xyz(const Engines& e) {
    if (!xyz.empty()) return;
    xyz = e.SourceXyz(in);
    lab.resize(in.size() / 3);
    for (size_t k = 0; k < lab.size(); ++k) lab[k] = Destination::LabOf(&xyz[3 * k]);
  }
};

Held HeldInLab(const Engines& e, const std::vector<double>& in, const std::vector<int>& ours, double top) {
  Held h(in.size());
  std::vector<double> exact(in.size());
  cmsDoTransform(e.exact, in.data(), exact.data(), cmsUInt32Number(in.size() / 3));
  for (size_t i = 0; i < in.size(); ++i) h.exactCodes[i] = LabCodes(int(i % 3), exact[i], top);
  for (size_t k = 0; k < in.size() / 3; ++k) {
    const double* codes = &h.exactCodes[3 * k];
    if (!std::all_of(codes, codes + 3, [&](double v) { return v >= 0 && v <= top; })) continue;
    h.inside.push_back(k);
    h.asked.push_back({exact[3 * k], exact[3 * k + 1], exact[3 * k + 2]});
    double lab[3];
    for (int c = 0; c < 3; ++c) lab[c] = ExactInput(kQsaSigLab, c, ours[3 * k + size_t(c)], top);
    h.ours.push_back({lab[0], lab[1], lab[2]});
  }
  return h;
}

Held HeldInRgb(const Engines& e, const Destination& d, SourceColours* s, const std::vector<int>& ours, double top) {
  Held h(s->in.size());
  s->Xyz(e);
  for (size_t k = 0; k < s->lab.size(); ++k) {
    if (!d.Codes(&s->xyz[3 * k], top, &h.exactCodes[3 * k])) continue;
    h.inside.push_back(k);
    h.asked.push_back(s->lab[k]);
    h.ours.push_back(d.Colour(&ours[3 * k], int(top)));
  }
  return h;
}

PairOutcome Judge(const PairCase& c, const Destination* destination, SourceColours* s) {
  PairOutcome o;
  const Engines e(c);
  o.trouble = e.Trouble();
  if (!o.trouble.empty()) return o;
  const double top = c.sixteen ? 65535 : 255;
  const std::vector<int>& codes = s->codes;
  std::vector<int> ours, theirs;
  if (!OursOf(e.ours, codes, c.sixteen, &ours)) {
    o.trouble = "our transform failed";
    return o;
  }
  TheirsOf(e.theirs, codes, c.sixteen, &theirs);
  const Held held = destination ? HeldInRgb(e, *destination, s, ours, top) : HeldInLab(e, s->in, ours, top);
  o.inside = held.inside.size();
  CodeErrors(held.exactCodes, ours, theirs, held.inside, &o);
  ColourDifferences(held.asked, held.ours, &o);
  const size_t w = 3 * o.worst;
  o.worstInput.assign(codes.begin() + long(w), codes.begin() + long(w) + 3);
  o.worstOurs.assign(ours.begin() + long(w), ours.begin() + long(w) + 3);
  o.worstExact.assign(held.exactCodes.begin() + long(w), held.exactCodes.begin() + long(w) + 3);
  return o;
}

std::string Name(const std::string& path) {
  return path.empty() ? "Lab" : path.substr(path.find_last_of('/') + 1);
}

const char* IntentName(int16_t intent) {
  switch (intent) {
    case kQsaIntentRelative: return "rel";
    case kQsaIntentPerceptual: return "per";
    case kQsaIntentAbsolute: return "abs";
    default: return "bpc";
  }
}

void Print(const PairCase& c, const PairOutcome& o) {
  std::printf("%-28s -> %-28s %2d-bit %s", Name(c.from).c_str(), Name(c.to).c_str(), c.sixteen ? 16 : 8,
              IntentName(c.intent));
  if (!o.trouble.empty()) {
    std::printf("  %s\n", o.trouble.c_str());
    return;
  }
  std::printf("  inside %6zu  codes ours %8.2f theirs %8.2f  worse %5zu  dE00 %.3f %.3f %.3f", o.inside, o.ours,
              o.theirs, o.worse, o.meanDe, o.p99De, o.largestDe);
  if (o.inside)
    std::printf("  at %d/%d/%d: %d/%d/%d, exact %.1f/%.1f/%.1f", o.worstInput[0], o.worstInput[1], o.worstInput[2],
                o.worstOurs[0], o.worstOurs[1], o.worstOurs[2], o.worstExact[0], o.worstExact[1], o.worstExact[2]);
  std::printf("\n");
}

// The cases of each source, depth and intent, in the order of the cases.
std::vector<std::vector<size_t>> BySource(const std::vector<PairCase>& cases) {
  std::map<std::tuple<std::string, bool, int16_t>, size_t> group;
  std::vector<std::vector<size_t>> groups;
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto key = std::make_tuple(cases[i].from, cases[i].sixteen, cases[i].intent);
    const auto found = group.emplace(key, groups.size());
    if (found.second) groups.emplace_back();
    groups[found.first->second].push_back(i);
  }
  return groups;
}

// The cases judged on a few threads, each taking the next source left
// and judging its destinations on the same colours.
std::vector<PairOutcome> JudgeAll(const std::vector<PairCase>& cases,
                                  const std::map<std::string, std::unique_ptr<Destination>>& destinations) {
  std::vector<PairOutcome> outcomes(cases.size());
  const std::vector<std::vector<size_t>> groups = BySource(cases);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t g; (g = next++) < groups.size();) {
      SourceColours colours(cases[groups[g].front()], g);
      for (size_t i : groups[g]) {
        const auto d = destinations.find(cases[i].to);
        outcomes[i] = Judge(cases[i], d == destinations.end() ? nullptr : d->second.get(), &colours);
      }
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  return outcomes;
}

// The machine's RGB matrix profiles.
std::vector<std::string> MatrixProfiles() {
  std::vector<std::string> matrices;
  for (const std::string& path : ColourFolderProfiles())
    if (MatrixTrcRgb(path)) matrices.push_back(path);
  return matrices;
}

// Each conversion printed and judged: as exact as the other engine plus
// one code.  The count of those that are.
size_t Verdicts(const std::vector<PairCase>& cases, const std::vector<PairOutcome>& outcomes) {
  size_t passed = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const PairCase& c = cases[i];
    const PairOutcome& o = outcomes[i];
    Print(c, o);
    SCOPED_TRACE(Name(c.from) + " -> " + Name(c.to) + (c.sixteen ? " 16-bit " : " 8-bit ") + IntentName(c.intent));
    EXPECT_EQ(o.trouble, "");
    EXPECT_LE(o.ours, o.theirs + 1);
    passed += o.trouble.empty() && o.ours <= o.theirs + 1;
  }
  return passed;
}

}  // namespace

TEST(LcmsMatrixPairs, ColoursInsideTheDestinationAreAsExactAsTheOtherEngines) {
  const std::vector<std::string> matrices = MatrixProfiles();
  if (matrices.empty()) GTEST_SKIP() << "no RGB matrix profiles are installed";
  std::map<std::string, std::unique_ptr<Destination>> destinations;
  for (const std::string& path : matrices) destinations[path] = std::make_unique<Destination>(path);
  const std::vector<PairCase> cases = AllCases(matrices);
  const size_t passed = Verdicts(cases, JudgeAll(cases, destinations));
  std::printf("%zu matrix profiles, %zu conversions, %zu within the other engine's error plus one code\n",
              matrices.size(), cases.size(), passed);
}

namespace {

constexpr size_t kScaledColours = 20000;

// A profile's media white as the other engine reads it (a version 2
// display profile's is D50 there), and as this engine reads it ('wtpt').
bool WhitesReadAlike(const std::string& path, bool* d50) {
  cmsHPROFILE p = cmsOpenProfileFromFile(path.c_str(), "r");
  const auto* tag = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, cmsSigMediaWhitePointTag));
  const cmsCIEXYZ ours = tag ? *tag : *cmsD50_XYZ();
  const bool display = cmsGetDeviceClass(p) == cmsSigDisplayClass && cmsGetEncodedICCversion(p) < 0x4000000;
  const cmsCIEXYZ theirs = display ? *cmsD50_XYZ() : ours;
  cmsCloseProfile(p);
  const auto near = [](const cmsCIEXYZ& a, const cmsCIEXYZ& b) {
    return std::fabs(a.X - b.X) < 1e-4 && std::fabs(a.Y - b.Y) < 1e-4 && std::fabs(a.Z - b.Z) < 1e-4;
  };
  *d50 = near(theirs, *cmsD50_XYZ());
  return near(ours, theirs);
}

// A profile's black point for black-point compensation as the other
// engine finds it and as this engine does (XYZ over 0..1); true when
// they agree, and whether it is black.
bool BlacksReadAlike(const std::string& path, bool* zero) {
  cmsHPROFILE p = cmsOpenProfileFromFile(path.c_str(), "r");
  cmsCIEXYZ theirs{};
  cmsDetectBlackPoint(&theirs, p, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsCloseProfile(p);
  QsaProfileRec* rec = nullptr;
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path.c_str());
  double ours[3] = {};
  const bool read = QsaICCOpenProfile(&rec, &location) == 0 && QsaICCProfileBlackPoint(rec, ours) == 0;
  if (rec) QsaICCFreeProfile(rec);
  *zero = theirs.Y < 1e-6;
  const double t[3] = {theirs.X, theirs.Y, theirs.Z};
  for (int i = 0; i < 3; ++i)
    if (std::fabs(ours[i] / 100 - t[i]) > 2e-4) return false;
  return read;
}

// Whether both engines scale a conversion between two ends (empty: Lab)
// alike, and the exact evaluation (which takes an RGB destination's
// colours relative to D50 and without black-point compensation) holds.
bool ScaledAlike(const std::string& from, const std::string& to, int16_t intent) {
  bool alike = true, plain = true;
  for (const std::string* end : {&from, &to}) {
    if (end->empty()) continue;
    bool d50 = false, zero = false;
    alike = alike && (intent == kQsaIntentAbsolute ? WhitesReadAlike(*end, &d50) : BlacksReadAlike(*end, &zero));
    if (end == &to) plain = intent == kQsaIntentAbsolute ? d50 : zero;
  }
  return alike && plain;
}

// The machine's matrix profiles to and from the reference ends (sRGB and
// Lab), and the given pairs, at absolute intent and relative with
// black-point compensation, at both depths: those both engines scale
// alike.
std::vector<PairCase> ScaledCases(const std::vector<std::string>& matrices,
                                  std::vector<std::pair<std::string, std::string>> ends) {
  for (const std::string& a : matrices)
    for (const std::string& b : {std::string(kSrgb), std::string()})
      if (a != b) ends.emplace_back(a, b), ends.emplace_back(b, a);
  std::vector<PairCase> cases;
  for (const auto& e : ends)
    for (bool sixteen : {false, true})
      for (int16_t intent : {kQsaIntentAbsolute, kQsaIntentRelativeBpc})
        if (ScaledAlike(e.first, e.second, intent))
          cases.push_back({e.first, e.second, sixteen, intent, kScaledColours});
  return cases;
}

// An RGB profile made by the other engine (white D65, one curve for every
// channel) of the class and version given, its media white D65 (as the
// other engine reads an input profile's), saved for both engines to open.
std::string MadeProfile(const char* name, const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve,
                        cmsProfileClassSignature deviceClass, double version) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsSetDeviceClass(p, deviceClass);
  cmsSetProfileVersion(p, version);
  cmsCIEXYZ whiteXyz;
  cmsxyY2XYZ(&whiteXyz, &white);
  if (version < 4) cmsWriteTag(p, cmsSigMediaWhitePointTag, &whiteXyz);
  const std::string path = temp_names::UniqueTempPath(name);
  cmsSaveProfileToFile(p, path.c_str());
  cmsCloseProfile(p);
  cmsFreeToneCurve(curve);
  return path;
}

constexpr cmsCIExyYTRIPLE kP3 = {{0.68, 0.32, 1}, {0.265, 0.69, 1}, {0.15, 0.06, 1}};
constexpr cmsCIExyYTRIPLE kRec709 = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};

}  // namespace

// Absolute intent and relative with black-point compensation between
// matrix profiles, where both engines read the whites (or the black
// points) alike: every colour inside the destination as exact as the
// other engine's own transform, plus one code.  Beside the machine's
// profiles: input profiles of D65 white (a real white scaling), one with
// a raised black (a real black-point scaling), and a version 4 one (white
// read as D50 by both).
TEST(LcmsMatrixPairs, ScaledIntentsAreAsExactAsTheOtherEngines) {
  const std::vector<std::string> matrices = MatrixProfiles();
  if (matrices.empty()) GTEST_SKIP() << "no RGB matrix profiles are installed";
  const double raised[4] = {2.2, 0.99, 0, 0.01};  // (a x + b)^g + c
  const std::string p3 =
      MadeProfile("qsa_scaled_p3.icc", kP3, cmsBuildGamma(nullptr, 2.2), cmsSigInputClass, 2.1);
  const std::string raisedBlack = MadeProfile("qsa_scaled_raised.icc", kRec709,
                                              cmsBuildParametricToneCurve(nullptr, 2, raised), cmsSigInputClass, 2.1);
  const std::string v4 =
      MadeProfile("qsa_scaled_v4.icc", kRec709, cmsBuildGamma(nullptr, 2.2), cmsSigDisplayClass, 4.3);
  const std::vector<PairCase> cases =
      ScaledCases(matrices, {{p3, v4}, {raisedBlack, v4}, {p3, ""}, {raisedBlack, ""}, {"", v4}});
  std::map<std::string, std::unique_ptr<Destination>> destinations;
  for (const PairCase& c : cases)
    if (!c.to.empty() && !destinations.count(c.to)) destinations[c.to] = std::make_unique<Destination>(c.to);
  const size_t passed = Verdicts(cases, JudgeAll(cases, destinations));
  std::printf("%zu conversions at absolute intent or with black-point compensation, %zu within the other "
              "engine's error plus one code\n",
              cases.size(), passed);
}

namespace {

// A tone curve of 256 entries: a gamma of 2.2 held flat from 0.4 to 0.6
// of the input, rising to 1 again after it.
cmsToneCurve* FlatInside() {
  const double low = std::pow(0.4, 2.2), high = std::pow(0.6, 2.2);
  float values[256];
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0, v = std::pow(x, 2.2);
    values[i] = float(x < 0.4 ? v : x <= 0.6 ? low : low + (v - high) * (1 - low) / (1 - high));
  }
  return cmsBuildTabulatedToneCurveFloat(nullptr, 256, values);
}

// The colours of a grid of 16 codes a channel, 0 and the top among them.
std::vector<int> GridCodes(int top) {
  std::vector<int> codes;
  for (int r = 0; r < 16; ++r)
    for (int g = 0; g < 16; ++g)
      for (int b = 0; b < 16; ++b)
        for (int v : {r, g, b}) codes.push_back(v * 17 * (top / 255));
  return codes;
}

// The words of the other engine's exact evaluation of the colours (in
// doubles, no optimisation), each channel clipped to the destination's
// range: the colours a conversion that clips per pixel shows.
std::vector<int> ExactClippedWords(const QsaLcmsPair& pair, const std::vector<double>& in) {
  cmsHTRANSFORM exact = cmsCreateTransform(pair.theirs[0], TYPE_RGB_DBL, pair.theirs[1], TYPE_RGB_DBL,
                                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
  std::vector<double> out(in.size());
  cmsDoTransform(exact, in.data(), out.data(), cmsUInt32Number(in.size() / 3));
  cmsDeleteTransform(exact);
  std::vector<int> words(out.size());
  for (size_t i = 0; i < out.size(); ++i) words[i] = int(std::lround(std::clamp(out[i], 0.0, 1.0) * 65535));
  return words;
}

// How much further from the colour the exact evaluation clipped per pixel
// shows ours shows a grid colour than the other engine's own transform
// does, at most, and where.
std::string ShownFurther(const PairCase& c, double* furthest) {
  const Engines e(c);
  if (!e.Trouble().empty()) return e.Trouble();
  const Destination d(c.to);
  const int top = c.sixteen ? 65535 : 255;
  const std::vector<int> codes = GridCodes(top);
  std::vector<double> in(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) in[i] = double(codes[i]) / top;
  const std::vector<int> exact = ExactClippedWords(e.pair, in);
  std::vector<int> ours, theirs;
  if (!OursOf(e.ours, codes, c.sixteen, &ours)) return "our transform failed";
  TheirsOf(e.theirs, codes, c.sixteen, &theirs);
  size_t at = 0;
  *furthest = 0;
  for (size_t k = 0; k < codes.size(); k += 3) {
    const cmsCIELab clipped = d.Colour(&exact[k], 65535), mine = d.Colour(&ours[k], top);
    const cmsCIELab other = d.Colour(&theirs[k], top);
    const double further = cmsCIE2000DeltaE(&clipped, &mine, 1, 1, 1) - cmsCIE2000DeltaE(&clipped, &other, 1, 1, 1);
    if (further > *furthest) *furthest = further, at = k;
  }
  char where[160];
  std::snprintf(where, sizeof where, "at %d/%d/%d: ours %d/%d/%d, theirs %d/%d/%d, exact %d/%d/%d", codes[at],
                codes[at + 1], codes[at + 2], ours[at], ours[at + 1], ours[at + 2], theirs[at], theirs[at + 1],
                theirs[at + 2], exact[at], exact[at + 1], exact[at + 2]);
  return where;
}

}  // namespace

// Destinations whose tone curves hold a flat run: one the curve jumps up
// from at its foot (a raised black after a flat toe, which puts black's
// light inside the run), one flat inside.  From sRGB (whose primaries
// they share, so that colours with a channel at 0 land a little below 0
// or above it) and from P3 (whose colours beyond them are clipped),
// relative, at 8 and 16 bits: every colour of a grid, held or clipped,
// shows as near the colour of the other engine's exact evaluation,
// clipped per pixel, as that engine's own transform shows it, within 0.5
// CIEDE2000.
TEST(LcmsMatrixPairs, DestinationsWithFlatRunsShowEveryColourAsTheOtherEngineDoes) {
  const double jump[7] = {2.4, 0.9788, 0, 0, 0.1, 0.05, 0};  // (a x + b)^g + e from d on (to 1), c x + f below
  const std::string jumping = MadeProfile("qsa_flat_foot_jump.icc", kRec709,
                                          cmsBuildParametricToneCurve(nullptr, 5, jump), cmsSigDisplayClass, 4.3);
  const std::string inside = MadeProfile("qsa_flat_inside.icc", kRec709, FlatInside(), cmsSigDisplayClass, 2.1);
  const std::string p3 = MadeProfile("qsa_flat_source_p3.icc", kP3, cmsBuildGamma(nullptr, 2.2), cmsSigInputClass, 2.1);
  for (const std::string& from : {std::string(kSrgb), p3})
    for (const std::string& to : {jumping, inside})
      for (bool sixteen : {false, true}) {
        double furthest = 0;
        const std::string where = ShownFurther(PairCase{from, to, sixteen, kQsaIntentRelative}, &furthest);
        EXPECT_LE(furthest, 0.5) << Name(from) << " -> " << Name(to) << (sixteen ? " 16-bit " : " 8-bit ") << where;
      }
}
