// The device-link grid sampler: every node through the source profile into
// Lab and through the destination profile's own table out of it; paper
// white snapped to neutral and to no colorant; then the corrections that
// apply to links from scanners and monitors into printers.
#include <cmath>

#include "cmm/link/black_generation.h"
#include "cmm/link/grid_correction.h"
#include "cmm/link/link_builders.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/memory.h"

namespace {

constexpr uint32_t kPrinter = QsaFourCC("prtr");
constexpr uint32_t kScanner = QsaFourCC("scnr");
constexpr uint32_t kMonitor = QsaFourCC("mntr");
constexpr double kWhiteMargin = 0.4f;

struct WhiteRule {
  bool cmyk, rgb;
  bool Applies(const double* v) const {
    if (cmyk) return v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0;
    return rgb && v[0] == 255 && v[1] == 255 && v[2] == 255;
  }
};

WhiteRule WhiteRuleOf(const QsaLinkBuild* b) {
  return {b->sourceClass == kPrinter && b->inputChannels == 4 && b->outputChannels == 4,
          b->destinationClass == kPrinter && b->sourceClass != kPrinter && b->inputChannels == 3 &&
              b->outputChannels == 4};
}

QsaStatus SampleNode(QsaLinkBuild* b, int64_t node, const WhiteRule& rule) {
  int index[kQsaMaxLutInputs] = {};
  double v[kQsaMaxLutInputs] = {}, lab[3], out[kQsaMaxChannels] = {};
  QsaICCLinkNodeIndices(b, node, index);
  for (int d = 0; d < b->inputChannels; ++d) v[d] = index[d] * 255.0 / (b->gridPoints - 1);
  const bool white = rule.Applies(v);
  if (QsaStatus s = QsaICCLinkDeviceToLab(b->sourceToLab, v, b->inputChannels, lab)) return s;
  for (double& x : lab) x = QsaClamp(x, 0, 255);
  if (white) {
    if (lab[0] > 254) lab[0] = 255;
    for (int i = 1; i < 3; ++i)
      if (std::abs(lab[i] - 128) <= kWhiteMargin) lab[i] = 128;
  }
  if (QsaStatus s = QsaICCLinkLabToDevice(b->labToDestination, lab, b->outputChannels, out)) return s;
  for (int c = 0; c < b->outputChannels; ++c) {
    if (white && out[c] <= kWhiteMargin) out[c] = 0;
    b->gridValues[node * b->outputChannels + c] = out[c];
    b->grid16[node * b->outputChannels + c] = uint16_t(std::trunc(out[c] * 257 + 0.5));
  }
  return kQsaOk;
}

// The neutral-axis fixes for monitor RGB into printer RGB, the corner fix
// for every other link from a scanner or monitor into a printer.
void CorrectIntoPrinter(QsaLinkBuild* b) {
  if (b->destinationClass != kPrinter || (b->sourceClass != kScanner && b->sourceClass != kMonitor)) return;
  if (b->sourceClass == kMonitor && b->inputChannels == 3 && b->outputChannels == 3) {
    if (b->greyFix) QsaICCFixNeutralAxis(b);
    if (b->shadowFix) QsaICCFixNeutralShadows(b);
  } else if (b->cornerFix) {
    QsaICCFixCorners(b);
  }
}

}  // namespace

QsaStatus QsaICCSampleLinkGrid(QsaLinkBuild* b, QsaLinkProgressProc progress, int32_t user) {
  if (!b || !b->grid16 || b->gridPoints < 2 || b->inputChannels < 1 || b->inputChannels > kQsaMaxLutInputs ||
      b->outputChannels < 1 || b->outputChannels > kQsaMaxChannels)
    return kQsaBadArgument;
  const int64_t nodes = QsaICCLinkNodeCount(b);
  b->gridValues = static_cast<double*>(QsaAllocMemory(size_t(nodes * b->outputChannels) * sizeof(double)));
  if (!b->gridValues) return kQsaLinkGridMemory;
  const WhiteRule rule = WhiteRuleOf(b);
  for (int64_t node = 0; node < nodes; ++node) {
    if (QsaStatus s = QsaICCLinkReportProgress(b, node, progress, user)) return s;
    if (QsaStatus s = SampleNode(b, node, rule)) return s;
  }
  CorrectIntoPrinter(b);
  return b->blackGenerationMode ? QsaICCApplyBlackGeneration(b) : QsaStatus(kQsaOk);
}
