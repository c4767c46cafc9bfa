// Single colours through colour worlds of Debian's profiles, beside the
// same conversions by an independent ICC engine (unoptimised, uncached).
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdio>

#include "cmm/world/color_world.h"
#include "colorlib/icc/profile_file.h"

namespace {

// Times one 16-bit device colour to Lab per iteration, through a QsaColorWorld and through an
// lcms2 transform. Profiles are opened and the world or transform built before the timed loop, and
// both loops walk the same sequence of inputs, so the times compare directly. The benchmark
// argument indexes this array: 0 takes the RGB profile, 1 the CMYK one.
const char* const kProfiles[] = {"/usr/share/color/icc/sRGB.icc",
                                 "/usr/share/color/icc/ghostscript/default_cmyk.icc"};

void OurDeviceToLab(benchmark::State& state) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", kProfiles[state.range(0)]);
  QsaProfileRec* p = nullptr;
  QsaICCOpenProfile(&p, &location);
  QsaColorWorld* w = QsaICCNewColorWorld();
  // The same number as INTENT_RELATIVE_COLORIMETRIC below; a world of one profile reads just the
  // first entry.
  const int16_t intents[2] = {1, 1};
  QsaICCInitColorWorld(w, QsaICCGetColorSpace(p), kQsaSigLab, 1, &p, intents);
  uint16_t words[10] = {};
  uint16_t n = 0;
  for (auto _ : state) {
    uint16_t in[10] = {n, uint16_t(n * 3), uint16_t(n * 7), uint16_t(n * 11)};
    QsaICCSingleMatchProc(in, words, w, 2);
    benchmark::DoNotOptimize(words);
    // 97 is odd, so the wrapping counter passes through all 65536 values before one repeats.
    n += 97;
  }
  QsaICCDisposeColorWorld(w);
  QsaICCFreeProfile(p);
}

void OtherDeviceToLab(benchmark::State& state) {
  cmsHPROFILE p = cmsOpenProfileFromFile(kProfiles[state.range(0)], "r"), lab = cmsCreateLab4Profile(nullptr);
  const cmsUInt32Number format = state.range(0) == 0 ? TYPE_RGB_16 : TYPE_CMYK_16;
  cmsHTRANSFORM t = cmsCreateTransform(p, format, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
  uint16_t words[4] = {};
  uint16_t n = 0;
  for (auto _ : state) {
    uint16_t in[4] = {n, uint16_t(n * 3), uint16_t(n * 7), uint16_t(n * 11)};
    cmsDoTransform(t, in, words, 1);
    benchmark::DoNotOptimize(words);
    n += 97;
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(p);
  cmsCloseProfile(lab);
}

}  // namespace

BENCHMARK(OurDeviceToLab)->Arg(0)->Arg(1);
BENCHMARK(OtherDeviceToLab)->Arg(0)->Arg(1);
