#pragma once
// What the simulated instrument looks at: a display patch of given
// luminance, chromaticity and refresh rate, steady ambient light, or dark.
namespace instrument {

struct LightSource {
  double luminance = 0;  // cd/m2 for a display; room light in the instrument's own unit
  double x = 0.3127;     // chromaticity (D65 unless set)
  double y = 0.3290;
  double refreshHz = 0;  // 0: steady light, no refresh to count
  bool ambient = false;  // room light, seen through the ambient diffuser
};

LightSource Display(double luminance, double refreshHz);
LightSource Ambient(double luminance);
// A display patch of the given luminance and chromaticity.
LightSource Patch(double luminance, double x, double y, double refreshHz);
LightSource Dark();

// Tristimulus values of the light.
void LightXyz(const LightSource& light, double xyz[3]);

}  // namespace instrument
