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
  return light;
}

LightSource Dark() { return LightSource{}; }

void LightXyz(const LightSource& light, double xyz[3]) {
  xyz[1] = light.luminance;
  xyz[0] = light.y > 0 ? light.x / light.y * light.luminance : 0;
  xyz[2] = light.y > 0 ? (1 - light.x - light.y) / light.y * light.luminance : 0;
}

}  // namespace instrument
