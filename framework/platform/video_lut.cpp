/*
 * Builds gamma ramps in tables of three 16-bit channels and exchanges them with a screen through
 * the current gamma-ramp access. Both fill functions compute levels on a 0-255 scale and share one
 * conversion to table entries. The flash first tests that the ramp can be set, then saves it,
 * loads its own ramps and puts the saved one back, so the read must precede the first step.
 */
#include "framework/platform/video_lut.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/core/memory.h"
#include "framework/core/platform_services.h"
#include "framework/platform/display_model.h"
#include "framework/platform/gamma_ramps.h"

namespace {

uint16_t* Channel(QsaVideoLut* t, int channel) {
  uint16_t* channels[] = {t->red, t->green, t->blue};
  return channels[channel];
}

bool ValidEntry(const QsaVideoLut* t, int channel, int index) {
  return t && channel >= 0 && channel < 3 && index >= 0 && index < t->count &&
         index < kQsaVideoLutEntries;
}

// Rounds to nearest and clips to 0..65535: level 127.5 gives 32767.5 + 0.5, stored as 32768.
uint16_t LevelToEntry(double level) {
  double v = level * 65535.0 / 255.0 + 0.5;
  if (!(v > 0)) return 0;  // also a value that is not a number
  if (v >= 65535) return 65535;
  return uint16_t(v);
}

// Uses the same straight ramp from black up to 255 for all channels; black 255 makes every entry
// 65535.
void FillUniform(QsaVideoLut* t, double black) {
  const double blacks[3] = {black, black, black}, whites[3] = {255, 255, 255}, gammas[3] = {1, 1, 1};
  QsaFillVideoLut(t, blacks, whites, gammas);
}

}  // namespace

QsaVideoLut* QsaNewVideoLut() {
  auto* t = static_cast<QsaVideoLut*>(QsaAllocMemory(sizeof(QsaVideoLut)));
  if (!t) return nullptr;
  t->count = kQsaVideoLutEntries;
  // The last entry is 255 * 256 = 65280, not 65535.
  for (int i = 0; i < kQsaVideoLutEntries; ++i)
    t->red[i] = t->green[i] = t->blue[i] = uint16_t(i * 256);
  return t;
}

void QsaDisposeMemory(void* block) {
  if (block) QsaFreeMemory(block);
}

uint16_t QsaGetVideoLutEntry(const QsaVideoLut* t, int channel, int index) {
  if (!ValidEntry(t, channel, index)) return 0;
  return Channel(const_cast<QsaVideoLut*>(t), channel)[index];
}

void QsaSetVideoLutEntry(QsaVideoLut* t, int channel, int index, uint16_t value) {
  if (ValidEntry(t, channel, index)) Channel(t, channel)[index] = value;
}

QsaStatus QsaFillVideoLut(QsaVideoLut* t, const double black[3], const double white[3],
                          const double gamma[3]) {
  if (!t || !black || !white || !gamma) return kQsaBadArgument;
  for (int c = 0; c < 3; ++c) {
    uint16_t* entries = Channel(t, c);
    for (int i = 0; i < kQsaVideoLutEntries; ++i) {
      // With black 55, white 255 and gamma 2, entry 51 has y = 0.2 * 0.2 = 0.04, so level 63 and
      // entry 16191.
      const double y = std::pow(i * (1.0 / 255.0), gamma[c]);
      entries[i] = LevelToEntry(black[c] + (white[c] - black[c]) * y);
    }
  }
  return kQsaOk;
}

QsaStatus QsaVideoLutFromXYZ(QsaVideoLut* t, const DisplayModel* model, const double blackXYZ[3],
                             const double whiteXYZ[3], double gamma, double maxLevel) {
  if (!t || !model || !blackXYZ || !whiteXYZ) return kQsaBadArgument;
  const int count = t->count;
  // At least two entries are needed because the ramp below divides by count - 1.
  if (count < 2 || count > kQsaVideoLutEntries || !(gamma > 0.0) || !std::isfinite(gamma) ||
      !std::isfinite(maxLevel))
    return kQsaBadArgument;
  double white[3];
  // Only the white is clamped; the black goes to the model as given.
  for (int c = 0; c < 3; ++c) white[c] = std::clamp(whiteXYZ[c], 5.0, 200.0);
  const double level = std::clamp(maxLevel, 0.1, 1.0);

  double blackRgb[3], whiteRgb[3];
  if (QsaStatus status = QsaStatus(model->XYZToRGB(blackXYZ, blackRgb))) return status;
  if (QsaStatus status = QsaStatus(model->XYZToRGB(white, whiteRgb))) return status;
  // Colours the model cannot map, or a white without a positive channel,
  // give no usable scale: refuse them rather than fill the table with
  // undefined values.
  for (int c = 0; c < 3; ++c)
    if (!std::isfinite(blackRgb[c]) || !std::isfinite(whiteRgb[c])) return kQsaBadArgument;
  const double brightest = std::max({whiteRgb[0], whiteRgb[1], whiteRgb[2]});
  if (!(brightest > 0.0)) return kQsaBadArgument;
  // One factor for all channels keeps the white's colour: linear white (2, 1, 1) with level 0.8
  // gives scale 0.4 and (0.8, 0.4, 0.4).
  const double scale = level / brightest;

  for (int i = 0; i < count; ++i) {
    // x runs from exactly 0 to exactly 1, so the ends are the scaled black and white; mixing is
    // done in linear light, before the device conversion.
    const double x = std::pow(double(i) / (count - 1), gamma);
    double linear[3], device[3];
    for (int c = 0; c < 3; ++c) linear[c] = ((1.0 - x) * blackRgb[c] + x * whiteRgb[c]) * scale;
    model->LinearToDevice(linear, device);
    for (int c = 0; c < 3; ++c) Channel(t, c)[i] = LevelToEntry(device[c]);
  }
  return kQsaOk;
}

QsaStatus QsaGetVideoLut(QsaVideoLut* t, int screen) {
  if (!t) return kQsaBadArgument;
  // The channel arrays follow one another in the struct, so the pointer to red stands for the
  // whole ramp.
  return QsaCurrentGammaRamps().Read(screen, t->red);
}

QsaStatus QsaSetVideoLut(const QsaVideoLut* t, int screen) {
  if (!t) return kQsaBadArgument;
  QsaStatus status = QsaCurrentGammaRamps().Write(screen, t->red);
  if (status == kQsaOk) return kQsaOk;
  // Some drivers report failure after taking the ramp: compare with what
  // the card holds now.
  QsaVideoLut* back = QsaNewVideoLut();
  // The comparison covers count as well, so a table whose count is not 256 never matches.
  if (back && QsaGetVideoLut(back, screen) == kQsaOk && std::memcmp(back, t, sizeof *t) == 0)
    status = kQsaOk;
  QsaDisposeMemory(back);
  return status;
}

bool QsaCanSetVideoLut(int screen) {
  QsaVideoLut* t = QsaNewVideoLut();
  // Writes back the ramp just read, so the test leaves the picture as it was; a failed allocation
  // or read skips the write.
  bool can = t && QsaGetVideoLut(t, screen) == kQsaOk &&
             QsaCurrentGammaRamps().Write(screen, t->red) == kQsaOk;
  QsaDisposeMemory(t);
  return can;
}

QsaStatus QsaFlashVideoLut(int screen) {
  if (!QsaCanSetVideoLut(screen)) return kQsaOk;
  QsaVideoLut* saved = QsaNewVideoLut();
  QsaVideoLut* flash = QsaNewVideoLut();
  // Nothing is shown unless both tables exist and the current ramp has been saved.
  QsaStatus status = saved && flash ? QsaGetVideoLut(saved, screen) : QsaStatus(kQsaOutOfMemory);
  if (status == kQsaOk) {
    // The black level climbs to full white and falls back, while the white end stays at 255.
    const struct { double black; uint32_t pause; } steps[] = {
        {63.75, 50}, {127.5, 50}, {255, 30}, {127.5, 50}, {63.75, 50}};
    for (const auto& step : steps) {
      FillUniform(flash, step.black);
      QsaSetVideoLut(flash, screen);  // a step that fails only blinks less
      QsaSleep(step.pause);
    }
    status = QsaSetVideoLut(saved, screen);
  }
  QsaDisposeMemory(saved);
  QsaDisposeMemory(flash);
  return status;
}
