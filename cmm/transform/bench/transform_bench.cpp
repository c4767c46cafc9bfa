// The full 8-bit RGB cube (256³ pixels) through a colour transform, one
// thread, beside an independent ICC engine (same intent, no cache).  The
// pixel rate of each is reported as "items_per_second".
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdio>
#include <vector>

#include "cmm/transform/color_transform.h"
#include "colorlib/icc/profile_file.h"

namespace {

const char* const kDestinations[] = {"/usr/share/color/icc/ghostscript/default_cmyk.icc",
                                     "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"};
constexpr int32_t kCube = 256 * 256 * 256;

const std::vector<uint8_t>& Cube() {
  static const std::vector<uint8_t> cube = [] {
    std::vector<uint8_t> c(size_t(kCube) * 3);
    for (size_t i = 0; i < size_t(kCube); ++i) {
      c[3 * i] = uint8_t(i >> 16), c[3 * i + 1] = uint8_t(i >> 8), c[3 * i + 2] = uint8_t(i);
    }
    return c;
  }();
  return cube;
}

QsaProfileRec* Open(const char* path) {
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path);
  QsaProfileRec* p = nullptr;
  QsaICCOpenProfile(&p, &location);
  return p;
}

void Ours(benchmark::State& state) {
  QsaProfileRec* profiles[2] = {Open("/usr/share/color/icc/sRGB.icc"), Open(kDestinations[state.range(0)])};
  const uint32_t out = QsaICCGetColorSpace(profiles[1]);
  const int16_t intents[2] = {0, 0};
  QsaTransform* t = nullptr;
  if (QsaICCCreateTransform(kQsaSigRGB, out, 2, profiles, intents, 0, &t) != 0) state.SkipWithError("no transform");
  std::vector<uint8_t> result(size_t(kCube) * 4);
  for (auto _ : state) {
    QsaICCApplyTransform(t, kCube, Cube().data(), result.data(), 0, 0, nullptr);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCube);
  QsaICCDisposeTransform(t);
  for (QsaProfileRec* p : profiles) QsaICCFreeProfile(p);
}

void Other(benchmark::State& state) {
  cmsHPROFILE in = cmsOpenProfileFromFile("/usr/share/color/icc/sRGB.icc", "r");
  cmsHPROFILE out = cmsOpenProfileFromFile(kDestinations[state.range(0)], "r");
  const cmsUInt32Number outFormat = state.range(0) == 0 ? TYPE_CMYK_8 : TYPE_RGB_8;
  cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_8, out, outFormat, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  std::vector<uint8_t> result(size_t(kCube) * 4);
  for (auto _ : state) {
    cmsDoTransform(t, Cube().data(), result.data(), cmsUInt32Number(kCube));
    benchmark::DoNotOptimize(result.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCube);
  cmsDeleteTransform(t);
  cmsCloseProfile(in);
  cmsCloseProfile(out);
}

}  // namespace

// Argument 0: sRGB to CMYK; 1: sRGB to an RGB matrix profile.
BENCHMARK(Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Other)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
