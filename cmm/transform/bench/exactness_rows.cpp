// Exactness rows of cmm_transform_bench: every value of the ordered image
// converted at relative colorimetric intent by ours and by lcms2 with its
// default flags, each judged against lcms2's exact evaluation in floating
// point (cmsFLAGS_NOOPTIMIZE on double pixels) at the pixels' depth: the
// share of values equal to the exact value rounded, the mean absolute
// error, the mean signed error (bias) and the largest error, in codes.
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cmm/transform/bench/bench_cases.h"
#include "cmm/transform/color_transform.h"
#include "cmm/transform/tests/lcms_exactness.h"
#include "cmm/transform/tests/lcms_pair.h"

namespace {

constexpr uint32_t kBlock = 1u << 16;  // pixels judged at a time

// Pixels first .. first + n of the ordered image, as doubles for the exact
// evaluation and as codes of the case's depth.
void OrderedBlock(uint32_t space, uint32_t first, uint32_t n, int bytes, std::vector<double>* exactIn,
                  std::vector<uint16_t>* codes) {
  const int channels = QsaBenchChannels(space);
  exactIn->resize(size_t(n) * channels);
  codes->resize(size_t(n) * channels);
  for (uint32_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c) {
      const uint32_t v = QsaOrderedValue(first + i, c, channels);
      const size_t at = size_t(i) * channels + c;
      (*codes)[at] = uint16_t(bytes == 2 ? v * 257 : v);
      (*exactIn)[at] = QsaLcmsExactInput(space, c, v);
    }
}

// Codes of the depth converted by one engine into values.
template <typename Convert>
std::vector<int> Converted(const std::vector<uint16_t>& codes, uint32_t n, int outChannels, int bytes, Convert convert) {
  std::vector<int> values(size_t(n) * outChannels);
  if (bytes == 2) {
    std::vector<uint16_t> out(values.size());
    convert(codes.data(), out.data());
    std::copy(out.begin(), out.end(), values.begin());
  } else {
    const std::vector<uint8_t> in(codes.begin(), codes.end());
    std::vector<uint8_t> out(values.size());
    convert(in.data(), out.data());
    std::copy(out.begin(), out.end(), values.begin());
  }
  return values;
}

struct Judged {
  QsaExactness ours, theirs;
};

bool JudgeCase(const QsaBenchCase& c, Judged* judged) {
  QsaLcmsPair p(c.from, c.to);
  if (!p.ok) return false;
  const int16_t intents[2] = {1, 1};
  QsaTransform* ours = nullptr;
  if (QsaICCCreateTransform(p.spaces[0], p.spaces[1], p.count, p.ours, intents,
                            c.bytes == 2 ? kQsaFormatSixteenBit : 0, &ours) != kQsaOk)
    return false;
  const bool sixteen = c.bytes == 2;
  cmsHTRANSFORM theirs = cmsCreateTransform(p.theirs[0], QsaLcmsFormat(p.spaces[0], sixteen), p.theirs[1],
                                            QsaLcmsFormat(p.spaces[1], sixteen), INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsHTRANSFORM exact = cmsCreateTransform(p.theirs[0], QsaLcmsExactFormat(p.spaces[0]), p.theirs[1],
                                           QsaLcmsExactFormat(p.spaces[1]), INTENT_RELATIVE_COLORIMETRIC,
                                           cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
  const int out = QsaBenchChannels(p.spaces[1]);
  const double top = sixteen ? 65535.0 : 255.0;
  std::vector<double> exactIn, exactOut;
  std::vector<uint16_t> codes;
  for (uint32_t first = 0; theirs && exact && first < kQsaOrderedPixels; first += kBlock) {
    OrderedBlock(p.spaces[0], first, kBlock, c.bytes, &exactIn, &codes);
    exactOut.resize(size_t(kBlock) * out);
    cmsDoTransform(exact, exactIn.data(), exactOut.data(), kBlock);
    const std::vector<int> a = Converted(codes, kBlock, out, c.bytes, [&](const void* in, void* result) {
      QsaICCApplyTransform(ours, int32_t(kBlock), in, result, 0, 0, nullptr);
    });
    const std::vector<int> b = Converted(codes, kBlock, out, c.bytes,
                                         [&](const void* in, void* result) { cmsDoTransform(theirs, in, result, kBlock); });
    for (size_t i = 0; i < a.size(); ++i) {
      const double truth = QsaLcmsExactCodes(p.spaces[1], int(i % size_t(out)), exactOut[i], top);
      judged->ours.Add(a[i], truth);
      judged->theirs.Add(b[i], truth);
    }
  }
  const bool ok = theirs && exact;
  if (theirs) cmsDeleteTransform(theirs);
  if (exact) cmsDeleteTransform(exact);
  QsaICCDisposeTransform(ours);
  return ok;
}

void PrintFigures(const QsaExactness& e) {
  std::printf("  %7.2f%% %7.3f %+8.4f %8.1f", 100 * e.Share(), e.MeanError(), e.Bias(), e.largest);
}

}  // namespace

void QsaPrintExactnessRows(const QsaBenchOptions& o) {
  std::printf("\nExactness on the ordered image, relative colorimetric: each value against lcms2's exact\n"
              "evaluation in doubles; share of values equal to it rounded, mean |error|, bias and largest\n"
              "|error| in codes.\n\n");
  std::printf("%-32s  %8s %7s %8s %8s  %8s %7s %8s %8s\n", "case", "ours", "|err|", "bias", "max", "lcms2", "|err|",
              "bias", "max");
  for (const QsaBenchCase& c : kQsaBenchCases) {
    if (!QsaBenchSelected(o, c)) continue;
    Judged judged;
    if (!JudgeCase(c, &judged)) {
      std::printf("%-32s skipped: profiles missing or no transform\n", c.name);
      continue;
    }
    std::printf("%-32s", c.name);
    PrintFigures(judged.ours);
    PrintFigures(judged.theirs);
    std::printf("\n");
    std::fflush(stdout);
  }
}
