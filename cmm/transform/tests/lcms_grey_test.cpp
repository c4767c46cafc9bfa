// Grey profiles made by the other engine, of every device class (scanner,
// display, printer), version 2 and 4, and of every kind of tone curve (a
// gamma, a parametric function of each type, among them a flat foot
// with a raised jump and raised blacks kept flat over the first values,
// and sampled tables), converted to and from Lab and sRGB at 8 and 16
// bits, at every intent and at relative colorimetric with black-point
// compensation.  Every colour the other engine's exact
// evaluation (doubles, no optimisation) keeps inside the destination is
// as near to it in ours as in that engine's own transform, plus one code
// (at 16 bits the step of an 8-bit code): Lab and RGB codes compared as
// codes; a grey destination's code also by the lightness it shows, one
// code being the lightness of a code's step at the exact value (a curve
// that jumps from a flat foot thus shows a colour of the foot on it, not
// one past the jump).  Our grey counts ink (0 is white), the other
// engine's light.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cmm/transform/color_transform.h"
#include "cmm/transform/tests/lcms_pair.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/platform/tests/temp_names.h"

namespace {

// One code of a pixel: an 8-bit code, and for 16-bit pixels, judged
// beside 8-bit ones, the step of one 8-bit code (257 words).
double OneCode(double top) { return top == 255 ? 1 : 257; }

struct CurveKind {
  const char* name;
  std::function<cmsToneCurve*()> make;
  bool raisedBlack;
};

cmsToneCurve* Parametric(int type, std::vector<double> parameters) {
  return cmsBuildParametricToneCurve(nullptr, type, parameters.data());
}

// A flat foot that the curve jumps up from, to L* 27.8 at 0.1.
cmsToneCurve* FootAndJump() { return Parametric(5, {2.4, 0.9788, 0, 0, 0.1, 0.05, 0}); }

// A flat foot that the curve jumps up from at 0.5, to L* 55.9.
cmsToneCurve* JumpAtTheMiddle() { return Parametric(4, {2.4, 0.9, 0.1, 0, 0.5}); }

// A gamma of 2 in 1024 entries.
cmsToneCurve* Sampled() {
  std::vector<cmsUInt16Number> table(1024);
  for (size_t i = 0; i < table.size(); ++i) table[i] = cmsUInt16Number(std::lround(65535 * std::pow(i / 1023.0, 2)));
  return cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(table.size()), table.data());
}

// A curve too steep for a grid in Lab: 256 entries, black up to 0.9, then
// straight to white.
cmsToneCurve* SteepSampled() {
  std::vector<cmsUInt16Number> table(256);
  for (size_t i = 0; i < table.size(); ++i)
    table[i] = cmsUInt16Number(std::lround(65535 * std::max(0.0, (i / 255.0 - 0.9) / 0.1)));
  return cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(table.size()), table.data());
}

// A raised black (0.03, L* 23) that the curve keeps over its first 40 of
// 1024 entries, then a gamma of 2.2 to white.
cmsToneCurve* SampledRaisedBlack() {
  std::vector<cmsUInt16Number> table(1024);
  const double flat = 40.0 / 1023;
  for (size_t i = 0; i < table.size(); ++i) {
    const double x = std::max(0.0, (i / 1023.0 - flat) / (1 - flat));
    table[i] = cmsUInt16Number(std::lround(65535 * (0.03 + 0.97 * std::pow(x, 2.2))));
  }
  return cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(table.size()), table.data());
}

// The other engine numbers the ICC function types from 1.
const CurveKind kCurves[] = {
    {"gamma 2.2", [] { return cmsBuildGamma(nullptr, 2.2); }, false},
    {"type 1, flat foot", [] { return Parametric(2, {2.2, 1.1, -0.1}); }, false},
    {"type 2, raised black", [] { return Parametric(3, {2.2, 0.94086, 0.05, 0.02}); }, true},
    {"type 3, sRGB's", [] { return Parametric(4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}); }, false},
    {"type 4, raised black", [] { return Parametric(5, {2.2, 0.9, 0.1, 0.15, 0.1, 0, 0.01}); }, true},
    {"sampled", Sampled, false},
    {"type 4, flat foot and jump", FootAndJump, false},
    {"sampled, steep", SteepSampled, false},
    {"type 3, flat foot and jump at 0.2", [] { return Parametric(4, {2.4, 0.9, 0.1, 0, 0.2}); }, false},
    // Flat at its black (0.05, L* 26.7) up to 0.048.
    {"type 2, raised black with a flat run", [] { return Parametric(3, {2.2, 1.05, -0.05, 0.05}); }, true},
    {"sampled, raised black with a flat run", SampledRaisedBlack, true},
};

struct ClassKind {
  const char* name;
  cmsProfileClassSignature signature;
};

const ClassKind kClasses[] = {
    {"scanner", cmsSigInputClass}, {"display", cmsSigDisplayClass}, {"printer", cmsSigOutputClass}};

// A profile written by the other engine into the temporary folder.
std::string Saved(cmsHPROFILE p, const std::string& name) {
  const std::string path = temp_names::UniqueTempPath(name);
  cmsSaveProfileToFile(p, path.c_str());
  cmsCloseProfile(p);
  return path;
}

// A grey profile of white D50 (its connection space XYZ).
std::string GreyProfile(const ClassKind& k, cmsToneCurve* curve, double version, const char* name) {
  cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  cmsSetDeviceClass(p, k.signature);
  cmsSetProfileVersion(p, version);
  char file[64];
  std::snprintf(file, sizeof file, "qsa_grey_%s_%s_v%d.icc", k.name, name, int(version));
  return Saved(p, file);
}

const char* IntentName(int16_t intent) {
  static const char* const names[] = {"perceptual", "relative", "saturation", "absolute", "relative+bpc"};
  return names[intent];
}

cmsUInt32Number ExactFormat(uint32_t space) {
  return space == kQsaSigGray ? TYPE_GRAY_DBL : space == kQsaSigLab ? TYPE_Lab_DBL : TYPE_RGB_DBL;
}

cmsUInt32Number CodeFormat(uint32_t space, bool sixteen) {
  if (space == kQsaSigGray) return sixteen ? TYPE_GRAY_16 : TYPE_GRAY_8;
  return QsaLcmsFormat(space, sixteen);
}

// One conversion: the profile at either end (empty: the CIELAB space).
struct GreyCase {
  std::string name, from, to;
  bool sixteen;
  int16_t intent;
};

// The source codes of a conversion: every 8-bit value (or every 16th
// word) of a grey; the neutral ramp and random colours of Lab and RGB.
std::vector<int> SourceCodes(uint32_t space, int top) {
  std::vector<int> codes;
  const int step = top == 255 ? 1 : 16;
  if (space == kQsaSigGray) {
    for (int v = 0; v < top; v += step) codes.push_back(v);
    codes.push_back(top);
    return codes;
  }
  const int middle = space == kQsaSigLab ? (top == 255 ? 128 : 32896) : -1;
  for (int v = 0; v < top; v += step)
    for (int c = 0; c < 3; ++c) codes.push_back(c == 0 || middle < 0 ? v : middle);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 3 * 1500; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    codes.push_back(int((x >> 20) % uint64_t(top + 1)));
  }
  return codes;
}

// The other engine's code and exact value of our code v of channel c.
int TheirCode(uint32_t space, int v, int top) { return space == kQsaSigGray ? top - v : v; }
double ExactValue(uint32_t space, int c, int v, double top) {
  if (space == kQsaSigGray) return (top - v) / top;
  if (space != kQsaSigLab) return v / top;
  if (c == 0) return v * 100.0 / top;
  return top == 255 ? v - 128.0 : v / 257.0 - 128;
}
// An exact value of channel c in codes of top (the other engine's light
// for a grey), or -1 outside the destination.
double ExactCodes(uint32_t space, int c, double value, double top) {
  constexpr double kSlack = 1e-9;
  if (std::isnan(value)) return -1;
  if (space == kQsaSigLab) {
    const double lo = c == 0 ? 0 : -128, hi = c == 0 ? 100 : 127;
    if (value < lo - kSlack || value > hi + kSlack) return -1;
    return c == 0 ? value * top / 100 : (value + 128) * (top == 255 ? 1.0 : 257.0);
  }
  if (value < -kSlack || value > 1 + kSlack) return -1;
  return std::clamp(value, 0.0, 1.0) * top;
}

template <typename T>
std::vector<int> Through(const std::function<void(const T*, T*, size_t)>& convert, const std::vector<int>& in,
                         size_t inChannels, size_t outChannels) {
  const size_t n = in.size() / inChannels;
  std::vector<T> a(in.begin(), in.end()), b(n * outChannels);
  convert(a.data(), b.data(), n);
  return std::vector<int>(b.begin(), b.end());
}

// The CIE lightness of the other engine's grey values of a profile.
struct GreyLightness {
  cmsHTRANSFORM toLab;
  explicit GreyLightness(cmsHPROFILE grey) {
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    toLab = cmsCreateTransform(grey, TYPE_GRAY_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                               cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    cmsCloseProfile(lab);
  }
  ~GreyLightness() { cmsDeleteTransform(toLab); }
  std::vector<double> Of(std::vector<double> values) const {
    for (double& v : values) v = std::clamp(v, 0.0, 1.0);
    std::vector<cmsCIELab> lab(values.size());
    cmsDoTransform(toLab, values.data(), lab.data(), cmsUInt32Number(values.size()));
    for (size_t i = 0; i < values.size(); ++i) values[i] = lab[i].L;
    return values;
  }
};

// What a conversion showed: why it could not be judged (empty when it
// was), the colours judged, and the first colour ours missed.
struct Outcome {
  std::string trouble;
  size_t judged = 0, missed = 0;
  double excess = 0;  // the most codes ours missed by beyond the other engine's error plus one
  std::string first;
};

struct Engines {
  QsaLcmsPair pair;
  uint32_t from, to;
  QsaTransform* ours = nullptr;
  cmsHTRANSFORM theirs = nullptr, exact = nullptr;
  QsaStatus status = kQsaOk;
  explicit Engines(const GreyCase& c)
      : pair(c.from.empty() ? nullptr : c.from.c_str(), c.to.empty() ? nullptr : c.to.c_str()),
        from(pair.spaces[0]),
        to(pair.spaces[1]) {
    if (!pair.ok) return;
    const int16_t intents[2] = {c.intent, c.intent};
    status = QsaICCCreateTransform(from, to, pair.count, pair.ours, intents, c.sixteen ? kQsaFormatSixteenBit : 0, &ours);
    const cmsUInt32Number intent = QsaLcmsIntent(c.intent), flags = cmsFLAGS_NOCACHE | QsaLcmsFlags(c.intent);
    theirs = cmsCreateTransform(pair.theirs[0], CodeFormat(from, c.sixteen), pair.theirs[1], CodeFormat(to, c.sixteen),
                                intent, flags);
    exact = cmsCreateTransform(pair.theirs[0], ExactFormat(from), pair.theirs[1], ExactFormat(to), intent,
                               flags | cmsFLAGS_NOOPTIMIZE);
  }
  ~Engines() {
    QsaICCDisposeTransform(ours);
    for (cmsHTRANSFORM t : {theirs, exact})
      if (t) cmsDeleteTransform(t);
  }
  std::string Trouble() const {
    if (!pair.ok) return "a profile does not open";
    if (status || !ours) return "no transform of ours, status " + std::to_string(status);
    return theirs && exact ? "" : "no transform of the other engine";
  }
};

std::string Describe(const std::vector<int>& in, size_t at, size_t inChannels, const std::vector<int>& ours,
                     const std::vector<int>& theirs, size_t outChannels, const char* exact) {
  std::string s = "from";
  for (size_t c = 0; c < inChannels; ++c) s += " " + std::to_string(in[at * inChannels + c]);
  s += ": ours";
  for (size_t c = 0; c < outChannels; ++c) s += " " + std::to_string(ours[at * outChannels + c]);
  s += ", theirs";
  for (size_t c = 0; c < outChannels; ++c) s += " " + std::to_string(theirs[at * outChannels + c]);
  return s + ", exact " + exact;
}

// A grey destination: each colour by the lightness its code shows.
void JudgeGreyOut(const Engines& e, const std::vector<double>& exact, const std::vector<int>& in, size_t inChannels,
                  const std::vector<int>& ours, const std::vector<int>& theirs, double top, Outcome* o) {
  const GreyLightness grey(e.pair.theirs[1]);
  const size_t n = exact.size();
  std::vector<double> values(5 * n);
  for (size_t i = 0; i < n; ++i) {
    const double x = exact[i];
    const double code = OneCode(top) / top;
    const double at[5] = {x, x - code, x + code, (top - ours[i]) / top, theirs[i] / top};
    std::copy(at, at + 5, values.begin() + std::ptrdiff_t(5 * i));
  }
  const std::vector<double> light = grey.Of(values);
  for (size_t i = 0; i < n; ++i) {
    if (ExactCodes(kQsaSigGray, 0, exact[i], top) < 0) continue;
    ++o->judged;
    const double* l = &light[5 * i];
    const double step = std::max(std::fabs(l[1] - l[0]), std::fabs(l[2] - l[0]));
    const double mine = std::fabs(l[3] - l[0]), other = std::fabs(l[4] - l[0]);
    const double codes = std::fabs(top - ours[i] - exact[i] * top), theirCodes = std::fabs(theirs[i] - exact[i] * top);
    if (mine <= other + step || codes <= theirCodes + OneCode(top)) continue;
    o->excess = std::max(o->excess, codes - theirCodes - OneCode(top));
    if (o->missed++ == 0) {
      char text[96];
      std::snprintf(text, sizeof text, "%.5f (L* %.2f; ours L* %.2f, theirs L* %.2f)", exact[i], l[0], l[3], l[4]);
      o->first = Describe(in, i, inChannels, ours, theirs, 1, text);
    }
  }
}

// A Lab or RGB destination: code by code.
void JudgeCodesOut(const Engines& e, const std::vector<double>& exact, const std::vector<int>& in, size_t inChannels,
                   const std::vector<int>& ours, const std::vector<int>& theirs, double top, Outcome* o) {
  for (size_t i = 0; i < exact.size() / 3; ++i) {
    double codes[3];
    bool inside = true;
    for (int c = 0; c < 3; ++c) inside = (codes[c] = ExactCodes(e.to, c, exact[3 * i + size_t(c)], top)) >= 0 && inside;
    if (!inside) continue;
    ++o->judged;
    double beyond = 0;
    for (size_t c = 0; c < 3; ++c)
      beyond = std::max(beyond, std::fabs(ours[3 * i + c] - codes[c]) - std::fabs(theirs[3 * i + c] - codes[c]) -
                                    OneCode(top));
    if (beyond <= 1e-6) continue;
    o->excess = std::max(o->excess, beyond);
    if (o->missed++ == 0) {
      char text[96];
      std::snprintf(text, sizeof text, "%.2f %.2f %.2f", codes[0], codes[1], codes[2]);
      o->first = Describe(in, i, inChannels, ours, theirs, 3, text);
    }
  }
}

Outcome Judge(const GreyCase& c) {
  Outcome o;
  const Engines e(c);
  if (!(o.trouble = e.Trouble()).empty()) return o;
  const int top = c.sixteen ? 65535 : 255;
  const size_t inChannels = size_t(QsaColorSpaceChannels(e.from)), outChannels = size_t(QsaColorSpaceChannels(e.to));
  const std::vector<int> in = SourceCodes(e.from, top);
  const size_t n = in.size() / inChannels;
  std::vector<int> theirIn(in.size());
  std::vector<double> exactIn(in.size()), exact(n * outChannels);
  for (size_t i = 0; i < in.size(); ++i) {
    theirIn[i] = TheirCode(e.from, in[i], top);
    exactIn[i] = ExactValue(e.from, int(i % inChannels), in[i], top);
  }
  cmsDoTransform(e.exact, exactIn.data(), exact.data(), cmsUInt32Number(n));
  std::vector<int> ours, theirs;
  QsaStatus applied = kQsaOk;
  const auto mine = [&](const auto* a, auto* b, size_t count) {
    applied = QsaICCApplyTransform(e.ours, int32_t(count), a, b, 0, 0, nullptr);
  };
  const auto other = [&](const auto* a, auto* b, size_t count) { cmsDoTransform(e.theirs, a, b, cmsUInt32Number(count)); };
  if (c.sixteen) {
    ours = Through<uint16_t>(mine, in, inChannels, outChannels);
    theirs = Through<uint16_t>(other, theirIn, inChannels, outChannels);
  } else {
    ours = Through<uint8_t>(mine, in, inChannels, outChannels);
    theirs = Through<uint8_t>(other, theirIn, inChannels, outChannels);
  }
  if (applied) return o.trouble = "our transform failed, status " + std::to_string(applied), o;
  if (e.to == kQsaSigGray) JudgeGreyOut(e, exact, in, inChannels, ours, theirs, top, &o);
  else JudgeCodesOut(e, exact, in, inChannels, ours, theirs, top, &o);
  return o;
}

}  // namespace

// Where the other engine works otherwise by design, left out: it
// compensates black points at perceptual and saturation into its
// version 4 profiles (its Lab and sRGB, and a version 4 grey), so that a
// raised black goes to 0, where ours compensates at relative
// colorimetric with compensation only; ours moves a version 2 profile's
// perceptual black to the version 4 one when it meets a version 4
// profile (sRGB here), which that engine leaves where it is; and a
// display profile has no black point in ours to compensate.
bool DepartsByDesign(const ClassKind& k, const CurveKind& curve, double version, bool intoGrey, bool srgb,
                     int16_t intent) {
  const bool pictorial = intent == kQsaIntentPerceptual || intent == kQsaIntentSaturation;
  if (pictorial && curve.raisedBlack && !(intoGrey && version < 4)) return true;
  if (intent == kQsaIntentPerceptual && version < 4 && srgb) return true;
  return intent == kQsaIntentRelativeBpc && curve.raisedBlack && k.signature == cmsSigDisplayClass;
}

// Every intent; at relative colorimetric with black-point compensation a
// scanner's black comes from its dark end (full ink; before, from no
// ink: every grey but white came out black), and a source's raised black
// kept flat over its first values goes to black at 16 bits as well (with
// the curve in the table's input stage its grid interpolated across the
// compensation's clip below that black: full ink came out at L* 2.7).
TEST(LcmsGreyProfiles, EveryClassAndCurveToAndFromLabAndRgbAsExactAsTheOtherEngine) {
  cmsHPROFILE srgbProfile = cmsCreate_sRGBProfile();
  const std::string srgb = Saved(srgbProfile, "qsa_grey_test_srgb.icc");
  std::vector<GreyCase> cases;
  std::vector<std::string> made;
  size_t departures = 0;
  const int16_t intents[] = {kQsaIntentPerceptual, kQsaIntentRelative, kQsaIntentSaturation, kQsaIntentAbsolute,
                             kQsaIntentRelativeBpc};
  for (const ClassKind& k : kClasses)
    for (const CurveKind& curve : kCurves)
      for (double version : {2.1, 4.3}) {
        const std::string grey = GreyProfile(k, curve.make(), version, curve.name);
        made.push_back(grey);
        const std::string name = std::string(k.name) + " v" + std::to_string(int(version)) + " " + curve.name;
        const std::pair<std::string, std::string> ends[] = {{grey, ""}, {"", grey}, {grey, srgb}, {srgb, grey}};
        const char* endNames[] = {" -> Lab", "Lab -> ", " -> sRGB", "sRGB -> "};
        for (size_t end = 0; end < std::size(ends); ++end)
          for (bool sixteen : {false, true})
            for (int16_t intent : intents) {
              if (DepartsByDesign(k, curve, version, end % 2 == 1, end >= 2, intent)) {
                ++departures;
                continue;
              }
              const std::string title = end % 2 ? endNames[end] + name : name + endNames[end];
              cases.push_back({title, ends[end].first, ends[end].second, sixteen, intent});
            }
      }
  size_t failed = 0;
  for (const GreyCase& c : cases) {
    const Outcome o = Judge(c);
    const bool bad = !o.trouble.empty() || o.missed > 0;
    failed += bad;
    EXPECT_TRUE(!bad) << c.name << (c.sixteen ? " 16-bit " : " 8-bit ") << IntentName(c.intent) << ": "
                      << (o.trouble.empty() ? std::to_string(o.missed) + " of " + std::to_string(o.judged) +
                                                  " colours missed, by up to " +
                                                  std::to_string(o.excess) + " codes, first " + o.first
                                            : o.trouble);
  }
  std::printf("%zu grey conversions, %zu failed; %zu left out where the engines differ by design\n", cases.size(),
              failed, departures);
  for (const std::string& path : made) std::filesystem::remove(path);
  std::filesystem::remove(srgb);
}

// The lightness, by the other engine's evaluation, of the grey values
// ours gives Lab neutrals of L codes (8-bit codes or 16-bit words) into
// the pair's grey at relative colorimetric intent.
std::vector<double> NeutralsShown(QsaLcmsPair& pair, const GreyLightness& shown, const std::vector<int>& codes,
                                  bool sixteen) {
  QsaTransform* t = nullptr;
  const int16_t intents[2] = {kQsaIntentRelative, kQsaIntentRelative};
  if (QsaStatus s = QsaICCCreateTransform(kQsaSigLab, kQsaSigGray, 1, pair.ours, intents,
                                          sixteen ? kQsaFormatSixteenBit : 0, &t)) {
    ADD_FAILURE() << "no transform of ours, status " << s;
    return {};
  }
  const int neutral = sixteen ? 32896 : 128;
  std::vector<int> in;
  for (int l : codes) in.insert(in.end(), {l, neutral, neutral});
  QsaStatus applied = kQsaOk;
  const auto convert = [&](const auto* a, auto* b, size_t n) {
    applied = QsaICCApplyTransform(t, int32_t(n), a, b, 0, 0, nullptr);
  };
  const std::vector<int> ours = sixteen ? Through<uint16_t>(convert, in, 3, 1) : Through<uint8_t>(convert, in, 3, 1);
  QsaICCDisposeTransform(t);
  EXPECT_EQ(applied, kQsaOk);
  const double top = sixteen ? 65535 : 255;
  std::vector<double> light(ours.size());
  for (size_t i = 0; i < ours.size(); ++i) light[i] = (top - ours[i]) / top;
  return shown.Of(light);
}

// Lab neutrals of every L* code below the jump of a version 4 grey
// profile's curve from a flat foot at 0 to L* 27.8 (at 0.1): each stays on
// the foot (shows L* 0), as the other engine keeps it; before, L* 3 and
// up came out past the jump, and with the curve's inverse in the table's
// grid, which interpolated grey values across the jump, L* 25 and up.
// 8 and 16 bits, every class.
TEST(LcmsGreyProfiles, LightsBelowAJumpFromAFlatFootStayOnTheFoot) {
  for (const ClassKind& k : kClasses) {
    const std::string grey = GreyProfile(k, FootAndJump(), 4.3, "jump");
    QsaLcmsPair pair(nullptr, grey.c_str());
    ASSERT_TRUE(pair.ok);
    const GreyLightness shown(pair.theirs[1]);
    double foot = 0, past = 0.2;  // lights on the foot and past the jump
    for (int i = 0; i < 40; ++i) (shown.Of({(foot + past) / 2})[0] > 0.01 ? past : foot) = (foot + past) / 2;
    // Lights below the jump by more than the 16-bit XYZ words between
    // the steps resolve (0.003 L* there).
    const double jump = shown.Of({past})[0] - 0.01;
    ASSERT_GT(jump, 27.5);
    for (bool sixteen : {false, true}) {
      const double top = sixteen ? 65535 : 255;
      std::vector<int> codes;
      for (int l = 0; l * 100 / top < jump; ++l) codes.push_back(l);
      const std::vector<double> lightness = NeutralsShown(pair, shown, codes, sixteen);
      for (size_t i = 0; i < lightness.size(); ++i)
        EXPECT_LT(lightness[i], 0.01) << k.name << (sixteen ? " 16-bit" : " 8-bit") << " L* " << codes[i] * 100 / top
                                      << ": ours shows L* " << lightness[i];
    }
    std::filesystem::remove(grey);
  }
}

// Lab neutrals of every 8-bit L* code from 2 below the top of a rising
// foot (L* 14.1 at 0.35) to 2 past the top of the jump up from it (L*
// 37.7), into a version 4 grey profile of every class, at 8 and 16 bits:
// each shows, by the other engine's evaluation of the profile, a light no
// farther from the one asked than the nearest light of any 8-bit code (a
// value both depths hold), and inside the gap both depths show the same.
// Before, every light of the gap went to the foot's top at 8 bits and to
// the jump's at 16 bits.
TEST(LcmsGreyProfiles, LightsInTheGapOfAJumpFromARisingFootGoToTheNearestLightAtBothDepths) {
  for (const ClassKind& k : kClasses) {
    const std::string grey = GreyProfile(k, Parametric(5, {2.2, 1, 0, 0.05, 0.35, 0, 0}), 4.3, "rising_jump");
    QsaLcmsPair pair(nullptr, grey.c_str());
    ASSERT_TRUE(pair.ok);
    const GreyLightness shown(pair.theirs[1]);
    std::vector<double> values(256);
    for (size_t v = 0; v < values.size(); ++v) values[v] = v / 255.0;
    const std::vector<double> codeLights = shown.Of(values);
    double foot = 0.3, past = 0.4;  // lights on the foot and past the jump
    for (int i = 0; i < 40; ++i) (shown.Of({(foot + past) / 2})[0] > 25 ? past : foot) = (foot + past) / 2;
    const std::vector<double> gap = shown.Of({foot, past});
    ASSERT_GT(gap[1] - gap[0], 23);
    std::vector<int> codes, words;  // the 16-bit words of the same L*
    for (int l = 0; l < 256; ++l)
      if (std::fabs(l * 100 / 255.0 - (gap[0] + gap[1]) / 2) < (gap[1] - gap[0]) / 2 + 2) {
        codes.push_back(l);
        words.push_back(l * 257);
      }
    const std::vector<double> lights[2] = {NeutralsShown(pair, shown, codes, false),
                                           NeutralsShown(pair, shown, words, true)};
    ASSERT_EQ(lights[0].size(), codes.size());
    ASSERT_EQ(lights[1].size(), codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
      const double asked = codes[i] * 100 / 255.0;
      double nearest = 100;
      for (double l : codeLights) nearest = std::min(nearest, std::fabs(l - asked));
      for (int depth = 0; depth < 2; ++depth)
        EXPECT_LE(std::fabs(lights[depth][i] - asked), nearest + 0.01)
            << k.name << (depth ? " 16-bit" : " 8-bit") << " L* " << asked << ": ours shows L* " << lights[depth][i];
      if (asked > gap[0] && asked < gap[1])
        EXPECT_NEAR(lights[0][i], lights[1][i], 0.01) << k.name << " L* " << asked << ": 8 and 16 bits differ";
    }
    std::filesystem::remove(grey);
  }
}

// 16-bit grey words of a version 2 and 4 grey profile whose curve jumps
// from a flat foot at 0.5 (to L* 55.9), to Lab and sRGB at every intent,
// as exact as the other engine: before, the grid of the table transform
// interpolated lightness between its nodes on either side of the jump,
// and grey words just past it came out up to 36,000 words dark.  Where
// the engines differ by design, left out.
TEST(LcmsGreyProfiles, GreyWordsPastAJumpAtTheMiddleAreAsExactAsTheOtherEngine) {
  cmsHPROFILE srgbProfile = cmsCreate_sRGBProfile();
  const std::string srgb = Saved(srgbProfile, "qsa_grey_middle_jump_srgb.icc");
  const int16_t intents[] = {kQsaIntentPerceptual, kQsaIntentRelative, kQsaIntentSaturation, kQsaIntentAbsolute,
                             kQsaIntentRelativeBpc};
  const CurveKind jump{"jump at 0.5", JumpAtTheMiddle, false};
  for (double version : {2.1, 4.3}) {
    const std::string grey = GreyProfile(kClasses[0], jump.make(), version, "middle_jump");
    for (const std::string& to : {std::string(), srgb})
      for (int16_t intent : intents) {
        if (DepartsByDesign(kClasses[0], jump, version, false, !to.empty(), intent)) continue;
        const Outcome o = Judge({"", grey, to, true, intent});
        EXPECT_TRUE(o.trouble.empty() && o.missed == 0)
            << "v" << int(version) << (to.empty() ? " to Lab " : " to sRGB ") << IntentName(intent) << ": "
            << o.trouble << o.missed << " of " << o.judged << " missed by up to " << o.excess << " codes, first "
            << o.first;
      }
    std::filesystem::remove(grey);
  }
  std::filesystem::remove(srgb);
}
