/*
 * Measures the darkest colour, white and grey exchange of a profile's device-to-PCS world, and
 * solves for device values that print a wanted colour. TsmPrepareGreySolver has to come first,
 * since it sets the channel count and opens the world that the measurements and solves read. A
 * solve leaves the record unchanged, so one record serves many levels. Callers use 0..255 units
 * while the search runs in Lab and the device space's own units, so TsmSolveGrey converts on the
 * way in and out.
 */
#include "engine/builders/grey_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "colorlib/icc/profile.h"
#include "colorlib/spaces/color_space_codes.h"

namespace {

constexpr double kUnits = 2.55;  // 0..255 units per L* and per ink percent

QsaStatus LightnessOf(const TsmGreySolver& r, double v0, double v1, double v2, double v3, double* lightness) {
  const double device[4] = {v0, v1, v2, v3};
  double colour[3];
  const QsaStatus status = TsmGreySolverColour(r, device, colour);
  *lightness = colour[0];
  return status;
}

// The device values of the smallest L* near full coverage: the colour
// inks 200..254 in steps of 2, a fourth channel 245..255.
QsaStatus FindDarkest(TsmGreySolver* r) {
  // The world returns at most 65535 / 257 = 255, so the first combination is always taken; after
  // that only a strictly darker one replaces it.
  r->darkestLightness = 256;
  // Without a fourth channel the innermost loop runs once. The 28 steps per colour ink make 21952
  // evaluations, and a fourth channel multiplies them by 11.
  const int blackFrom = r->channels == 4 ? 245 : 0, blackTo = r->channels == 4 ? 255 : 0;
  for (int c = 200; c <= 254; c += 2)
    for (int m = 200; m <= 254; m += 2)
      for (int y = 200; y <= 254; y += 2)
        for (int k = blackFrom; k <= blackTo; ++k) {
          double lightness = 0;
          if (LightnessOf(*r, c, m, y, k, &lightness) != kQsaOk) return kQsaLinkConversionFailed;
          if (lightness >= r->darkestLightness) continue;
          r->darkestLightness = lightness;
          const double device[4] = {double(c), double(m), double(y), double(k)};
          std::copy(device, device + 4, r->darkestDevice);
        }
  return kQsaOk;
}

// Device black and white (0 is black up to three channels, full ink from
// four on), and for four channels the grey exchange.
QsaStatus MeasureEnds(TsmGreySolver* r) {
  const double black = r->channels <= 3 ? 0 : 255, white = r->channels <= 3 ? 255 : 0;
  double blackLightness = 0, whiteLightness = 0;
  QsaStatus status = LightnessOf(*r, black, black, black, black, &blackLightness);
  if (status == kQsaOk) status = LightnessOf(*r, white, white, white, white, &whiteLightness);
  r->whiteLightness = std::round(whiteLightness);
  if (status != kQsaOk || r->channels != 4) return status;
  double lk = 0, lc = 0, lz = 0;
  status = LightnessOf(*r, 0, 0, 0, 50, &lk);
  if (status == kQsaOk) status = LightnessOf(*r, 50, 50, 50, 0, &lc);
  if (status == kQsaOk) status = LightnessOf(*r, 0, 0, 0, 0, &lz);
  // Scales 50 of each colour ink until it darkens white as much as 50 of black does. With lz 250,
  // lk 210 and lc 200 this is 50 * 40 / 50 = 40. If the colour inks do not change the lightness,
  // the even exchange of 50 avoids a division by zero.
  const double colour = lz - lc != 0 ? 50 * (lz - lk) / (lz - lc) : 50;
  std::fill(r->exchange, r->exchange + 3, colour);
  r->exchange[3] = -50;
  return status;
}

}  // namespace

QsaStatus TsmGreySolverColour(const TsmGreySolver& r, const double* device, double* colour) {
  uint16_t in[10] = {}, out[10] = {};
  // The factor 257 takes 255 exactly to 65535, and the clamp keeps values outside the range from
  // wrapping in 16 bits.
  for (int c = 0; c < r.channels; ++c) in[c] = uint16_t(std::lround(std::clamp(device[c], 0.0, 255.0) * 257));
  if (QsaICCSingleMatchProc(in, out, r.world.world, 2) != kQsaOk) return kQsaLinkConversionFailed;
  for (int j = 0; j < 3; ++j) colour[j] = out[j] / 257.0;
  return kQsaOk;
}

QsaStatus TsmPrepareGreySolver(QsaProfileRec* profile, int mode, double lightnessMin, double lightnessMax,
                               TsmGreySolver* r, int solverMode, bool secondWorld) {
  if (!profile || !r) return kQsaBadArgument;
  r->deviceSpace = QsaICCGetColorSpace(profile);
  r->pcs = QsaICCGetPCS(profile);
  r->channels = QsaColorSpaceChannels(r->deviceSpace);
  r->mode = solverMode;
  for (int c = 0; c < std::min(r->channels, 4); ++c) {
    r->maxima[c] = QsaColorSpaceChannelMax(r->deviceSpace, c);
    // The sum is added to what the record already holds, so the record must arrive freshly
    // constructed with a total of 0.
    r->totalLimit += r->maxima[c];
  }
  QsaStatus status = TsmMakeProfileWorld(profile, mode, &r->world);
  if (status == kQsaOk && secondWorld) status = TsmMakeProfileWorld(profile, mode, &r->reverse, r->pcs);
  if (status != kQsaOk) return kQsaLinkWorldFailed;
  status = FindDarkest(r);
  r->lightnessRange[0] = lightnessMin * kUnits;
  r->lightnessRange[1] = lightnessMax * kUnits;
  if (status == kQsaOk) status = MeasureEnds(r);
  std::fill(r->start, r->start + 3, 128.0);
  return status;
}

QsaStatus TsmSolveGrey(const TsmGreySolver& r, const double* target, double* device, double* error) {
  const double unitsPerInk = 255.0 / QsaColorSpaceChannelMax(r.deviceSpace, 0);
  // With the default weights an error of 1 L* costs (2.55 / 7)^2, about 0.13, against 0.8 for a*
  // and 1 for b*, so the solve gives up lightness sooner than neutrality.
  const double l = r.weights[0] * kUnits / r.lightnessDivisor;
  TsmDeviceSolver solver{r.world.world, r.channels, {}, r.totalLimit,
                         {l * l, r.weights[1], r.weights[2]}, r.channels == 4 ? 4 : 3, {}, r.iterations, 1e-6};
  std::copy(r.maxima, r.maxima + 4, solver.maxima);
  for (int d = 0; d < 3; ++d) solver.directions[d][d] = 1;
  // One step along the exchange takes 1 of black away and adds the matching colour inks: an
  // exchange of 40, 40, 40, -50 becomes 0.8, 0.8, 0.8, -1.
  for (int c = 0; r.channels == 4 && c < 4; ++c) solver.directions[3][c] = r.exchange[c] / 50;
  const double lab[3] = {target[0] / kUnits, target[1] - kTsmNeutralUnits, target[2] - kTsmNeutralUnits};
  double inks[4] = {};
  for (int c = 0; c < r.channels; ++c) inks[c] = device[c] / unitsPerInk;
  const QsaStatus status = TsmSolveDeviceColour(solver, lab, inks, error);
  // The values are written back whatever the status, so a caller that needs its start values after
  // a failure must keep a copy.
  for (int c = 0; c < r.channels; ++c) device[c] = inks[c] * unitsPerInk;
  return status == kQsaOk ? kQsaOk : kQsaLinkConversionFailed;
}
