/*
 * Builds the conditions for display colours: the caller chooses only the colour space type, and
 * the other three entries are the same for every caller.
 */
#include "validator/emission_conditions.h"

Norvane::Ochra::KvMeasureConditions EmissionConditions(const char* colorSpace) {
  Norvane::Ochra::KvMeasureConditions conditions;
  conditions.SetMeasureCondition("ColorSpaceDescription.Type", colorSpace);
  conditions.SetMeasureCondition("Colorimetric.Illumination", "Emission");
  conditions.SetMeasureCondition("Colorimetric.Observer", "TwoDegree");
  conditions.SetMeasureCondition("Physical.Filter", "No");
  return conditions;
}
