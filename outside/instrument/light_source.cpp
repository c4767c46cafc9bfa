/*
 * Builds the light the instrument looks at, starting from the LightSource defaults, and converts
 * it to XYZ.
 */
#include "outside/instrument/light_source.h"

namespace instrument {

LightSource Display(double luminance, double refreshHz) {
  LightSource light;
  light.luminance = luminance;
  light.refreshHz = refreshHz;
  return light;
}

LightSource Ambient(double luminance) {
  LightSource light;
  light.luminance = luminance;
  light.ambient = true;
  return light;
}

LightSource Patch(double luminance, double x, double y, double refreshHz) {
  LightSource light = Display(luminance, refreshHz);
  light.x = x;
  light.y = y;
  return light;
}

LightSource Dark() { return LightSource{}; }

void LightXyz(const LightSource& light, double xyz[3]) {
  xyz[1] = light.luminance;
  // A y of 0 or less would break the division, so X and Z become 0. For D65 at 100 cd/m2, X is
  // 95.05 and Z 108.9.
  xyz[0] = light.y > 0 ? light.x / light.y * light.luminance : 0;
  xyz[2] = light.y > 0 ? (1 - light.x - light.y) / light.y * light.luminance : 0;
}

}  // namespace instrument
