// Colour transforms of this engine beside lcms2, in one run:
// - pixels: for each pair of profiles and depth, an ordered image (the
//   256³ cube of three-channel values, 64⁴ levels of four-channel ones),
//   1 Mpixel of random pixels and a 4K frame of random pixels, on one
//   thread and on all threads, on the same warm buffers.  Ours converts
//   through the pixmap code (rows split over threads); lcms2 converts the
//   whole buffer in one call, or one call per band of rows on the same
//   threads.  Each figure is the best of N runs, the three engines taking
//   turns; one thread is timed by its processor time, all threads by the
//   wall clock.  Transform creation is not timed here;
// - set-up: the time to read the profiles and build the transform, each
//   sample the first transform of a process of its own, and repeated
//   (setup_rows.cpp);
// - exactness: the ordered image judged against lcms2's exact evaluation
//   (exactness_rows.cpp);
// - digest (only when asked for): a hash of our output, to compare two
//   builds (digest_rows.cpp).
//
//   cmm_transform_bench [--runs N] [--threads N] [--only TEXT] [--simd 0|1|2]
//                       [--part pixels|setup|exact|digest]
// (--simd limits the pixel loops to plain C++, SSE2 or AVX2; without it
// they run at the level the processor is best served by.)
#include <lcms2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cmm/transform/bench/bench_cases.h"
#include "cmm/transform/color_transform.h"
#include "cmm/transform/pixmap_services.h"
#include "cmm/transform/simd_level.h"
#include "cmm/transform/tests/lcms_pair.h"
#include "colorlib/icc/profile_file.h"
#include "framework/core/parallel_rows.h"
#include "imaging/formats/pixmap_color.h"

namespace {

using Case = QsaBenchCase;
using Options = QsaBenchOptions;

struct Image {
  const char* name;
  int32_t width, height;
  bool ordered;
};

const Image kImages[] = {{"ordered 2^24", 4096, 4096, true}, {"random 1M", 1024, 1024, false},
                         {"random 4K", 3840, 2160, false}};

// One thread is timed by its own processor time, which other programs on
// a busy machine do not stretch; all threads by the wall clock.
bool gThreadTime = true;

double Seconds() {
  if (gThreadTime) return QsaThreadSeconds();
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

int Channels(uint32_t space) { return QsaBenchChannels(space); }

// Channel values of pixel i: the ordered image (QsaOrderedValue), or
// random ones.
void FillImage(QsaPixmap* pixmap, int channels, int bytes, bool ordered) {
  auto* data = static_cast<uint8_t*>(QsaLockHandle(pixmap->data));
  const size_t pixels = size_t(pixmap->width) * size_t(pixmap->height);
  std::mt19937 random(2024);
  for (size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < channels; ++c) {
      const uint32_t v8 = QsaOrderedValue(uint32_t(i), c, channels);
      uint32_t v = bytes == 1 ? v8 : v8 * 257;
      if (!ordered) v = random() & (bytes == 1 ? 0xFF : 0xFFFF);
      if (bytes == 1) data[i * channels + c] = uint8_t(v);
      else std::memcpy(data + 2 * (i * channels + c), &v, 2);
    }
  QsaUnlockHandle(pixmap->data);
}

// One case on one image: the buffers and both engines' transforms.
struct Run {
  QsaPixmap* source = nullptr;
  QsaPixmap* ours = nullptr;
  std::vector<uint8_t> theirs;
  QsaTransform* transform = nullptr;
  cmsHTRANSFORM lcms = nullptr, lcmsNoCache = nullptr;
  int inBytes = 0, outBytes = 0;  // per pixel
};

bool Prepare(const Case& c, const Image& image, const QsaLcmsPair& p, Run* r) {
  const int16_t intents[2] = {0, 0};
  const uint32_t format = c.bytes == 2 ? kQsaFormatSixteenBit : 0;
  if (QsaICCCreateTransform(p.spaces[0], p.spaces[1], int16_t(p.count), const_cast<QsaProfileRec**>(p.ours),
                            intents, format, &r->transform) != 0)
    return false;
  const cmsUInt32Number in = QsaLcmsFormat(p.spaces[0], c.bytes == 2), out = QsaLcmsFormat(p.spaces[1], c.bytes == 2);
  r->lcms = cmsCreateTransform(p.theirs[0], in, p.theirs[1], out, INTENT_PERCEPTUAL, 0);
  r->lcmsNoCache = cmsCreateTransform(p.theirs[0], in, p.theirs[1], out, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
  r->inBytes = Channels(p.spaces[0]) * c.bytes;
  r->outBytes = Channels(p.spaces[1]) * c.bytes;
  const int bits = 8 * c.bytes;
  if (QsaAllocPixmap(&r->source, image.height, image.width, 0, p.spaces[0], bits) != 0 ||
      QsaAllocPixmap(&r->ours, image.height, image.width, 0, p.spaces[1], bits) != 0)
    return false;
  FillImage(r->source, Channels(p.spaces[0]), c.bytes, image.ordered);
  r->theirs.assign(size_t(image.width) * size_t(image.height) * size_t(r->outBytes), 0);
  return r->lcms && r->lcmsNoCache;
}

void Release(Run* r) {
  QsaDisposePixmap(r->source);
  QsaDisposePixmap(r->ours);
  QsaICCDisposeTransform(r->transform);
  if (r->lcms) cmsDeleteTransform(r->lcms);
  if (r->lcmsNoCache) cmsDeleteTransform(r->lcmsNoCache);
}

double TimeOurs(Run& r) {
  const double start = Seconds();
  QsaConvertPixmapInto(r.source, r.ours, r.transform, nullptr, nullptr, nullptr);
  return Seconds() - start;
}

// lcms2 over the same rows, split into the same bands on the same threads.
double TimeLcms(Run& r, cmsHTRANSFORM t) {
  const auto* in = static_cast<const uint8_t*>(QsaLockHandle(r.source->data));
  const int32_t width = r.source->width;
  const double start = Seconds();
  QsaRunRowBands(
      r.source->height, width,
      [&](int32_t first, int32_t end) -> QsaStatus {
        cmsDoTransform(t, in + size_t(first) * width * r.inBytes, r.theirs.data() + size_t(first) * width * r.outBytes,
                       cmsUInt32Number(end - first) * cmsUInt32Number(width));
        return kQsaOk;
      },
      nullptr);
  const double seconds = Seconds() - start;
  QsaUnlockHandle(r.source->data);
  return seconds;
}

struct Figures {
  double ours = 1e30, lcms = 1e30, noCache = 1e30;
};

Figures Measure(Run& r, int runs) {
  Figures best;
  for (int k = 0; k < runs; ++k) {
    best.ours = std::min(best.ours, TimeOurs(r));
    best.lcms = std::min(best.lcms, TimeLcms(r, r.lcms));
    best.noCache = std::min(best.noCache, TimeLcms(r, r.lcmsNoCache));
  }
  return best;
}

void PrintRow(const Case& c, const Image& image, int threads, const Figures& f, double oneThread) {
  const double mpix = double(image.width) * image.height / 1e6;
  std::printf("%-32s %-13s %3d  %9.1f %9.1f %9.1f   %6.2fx %6.2fx", c.name, image.name, threads, mpix / f.ours,
              mpix / f.lcms, mpix / f.noCache, f.lcms / f.ours, f.noCache / f.ours);
  if (threads > 1) std::printf("   x%.2f", oneThread / f.ours);
  std::printf("\n");
  std::fflush(stdout);
}

void RunCase(const Case& c, const Options& o) {
  QsaLcmsPair p(c.from, c.to);
  if (!p.ok) {
    std::printf("%-32s skipped: profiles missing\n", c.name);
    return;
  }
  const int all = o.threads > 0 ? o.threads : QsaImageThreads();
  for (const Image& image : kImages) {
    Run r;
    if (!Prepare(c, image, p, &r)) {
      std::printf("%-32s %-13s no transform\n", c.name, image.name);
      Release(&r);
      continue;
    }
    QsaSetImageThreads(1);
    gThreadTime = true;
    const Figures one = Measure(r, o.runs);
    PrintRow(c, image, 1, one, one.ours);
    QsaSetImageThreads(all);
    gThreadTime = false;
    const Figures many = Measure(r, o.runs);
    PrintRow(c, image, all, many, one.ours);
    Release(&r);
  }
}

Options ReadOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--runs") o.runs = std::max(1, std::atoi(argv[i + 1]));
    else if (key == "--threads") o.threads = std::max(1, std::atoi(argv[i + 1]));
    else if (key == "--only") o.only = argv[i + 1];
    else if (key == "--simd") o.simd = std::atoi(argv[i + 1]);
    else if (key == "--part") o.part = argv[i + 1];
  }
  return o;
}

void PrintPixelRows(const Options& o) {
  std::printf("Vector level: %s.  ", QsaPixelSimdLevel() == kQsaSimdAvx2   ? "AVX2"
                                     : QsaPixelSimdLevel() == kQsaSimdSse2 ? "SSE2"
                                                                           : "plain C++");
  std::printf("Best of %d runs; MPixel/s of ours, lcms2 (default flags), lcms2 (cmsFLAGS_NOCACHE); ratios ours/lcms2;\n"
              "one thread by its processor time, all threads by the wall clock, where xN is ours on all\n"
              "threads over ours on one.\n\n",
              o.runs);
  std::printf("%-32s %-13s %3s  %9s %9s %9s   %7s %7s\n", "case", "image", "thr", "ours", "lcms2", "nocache",
              "/lcms2", "/nocache");
  for (const Case& c : kQsaBenchCases)
    if (QsaBenchSelected(o, c)) RunCase(c, o);
  QsaSetImageThreads(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--setup-sample") == 0) return QsaSetUpSample(argc, argv);
  const Options o = ReadOptions(argc, argv);
  QsaICCInstallPixmapServices();
  if (o.simd >= 0) QsaLimitPixelSimdLevel(QsaSimdLevel(o.simd));
  if (o.part.empty() || o.part == "pixels") PrintPixelRows(o);
  if (o.part.empty() || o.part == "setup") QsaPrintSetUpRows(o);
  if (o.part.empty() || o.part == "exact") QsaPrintExactnessRows(o);
  if (o.part == "digest") QsaPrintDigestRows(o);
  return 0;
}
