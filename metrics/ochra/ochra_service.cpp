/*
 * Routes a request by the colour space named in the vector's conditions to one OchraCalculator
 * conversion, and turns a failed one into an OchraException. Colour differences take the same
 * route: both vectors are first brought to CIELab, then the formula named in the first vector's
 * conditions is applied. The conversions are a fixed list of pairs that are not chained, except
 * that RGB goes through CIELab.
 */
#include "metrics/ochra/ochra_service.h"

#include "metrics/ochra/ochra_calculator.h"
#include "metrics/ochra/ochra_exception.h"
#include "metrics/ochra/vocabulary.h"

namespace Norvane {
namespace Ochra {

namespace {

const char kCalculatorFailed[] = "OchraCalculator";

// The test is for exactly 0, so a caller cannot ask for a weight of 0; it gets the fallback
// instead.
double OrDefault(float parameter, double fallback) { return parameter == 0.0f ? fallback : parameter; }

}  // namespace

KvColorVector OchraService::GetVector(const KvColorVector& vector, const std::string& target) const {
  NORVANE_BEGIN("Norvane::Ochra::OchraService::GetVector")
  const std::string source = vector.GetMeasureConditions().GetMeasureCondition(KeyType);
  if (source == target) return vector;
  const Internals::OchraCalculator calculator;
  KvColorVector output(vector);
  bool done;
  if (source == "CIEXYZ" && target == "CIELab") {
    done = calculator.GetVector_CIELab(vector, output);
  } else if (source == "CIELab" && target == "CIEXYZ") {
    done = calculator.GetVector_CIEXYZ(vector, output);
  } else if ((source == "CIELab" && target == "CIELCh") || (source == "LABkv" && target == "LCHkv") ||
             (source == "CIELuv" && target == "CIELChuv")) {
    done = calculator.GetVector_CIELCh_ab(vector, output);
  } else if (source == "CIEXYZ" && target == "CIExyY") {
    done = calculator.GetVector_CIExyY(vector, output);
  } else if (target == "RGB") {
    // Apart from CIELab itself, only CIEXYZ can be taken to CIELab. A CIExyY vector therefore
    // fails in the inner call, with a message that names CIELab and not RGB.
    const KvColorVector lab = source == "CIELab" ? vector : GetVector(vector, "CIELab");
    if (!calculator.GetVector_CIELab_RGB(lab, output)) NORVANE_THROW(OchraException, kCalculatorFailed);
    return output;
  } else if ((source == "CIEXYZ" || source == "CIExyY") && target == "CIEuvY1960") {
    done = calculator.GetVector_CIEuvY1960(vector, output);
  } else if ((source == "CIEXYZ" || source == "CIExyY") && target == "CIEuvY1976") {
    done = calculator.GetVector_CIEuvY1976(vector, output);
  } else {
    NORVANE_THROW(OchraException, "Conversion not supported from ColorSpace " + source + " to ColorSpace " + target);
  }
  if (!done) NORVANE_THROW(OchraException, kCalculatorFailed);
  KvColorVector result(output[0], output[1], output[2], vector.GetMeasureConditions());
  // The result carries the source's conditions, so the type entry must be rewritten, or a later
  // GetVector would read the old space and convert again.
  result.GetMeasureConditions().SetMeasureCondition(KeyType, target);
  return result;
  NORVANE_END
}

float OchraService::GetDeltaE(const KvColorVector& first, const KvColorVector& second, float p1, float p2,
                              float p3) const {
  NORVANE_BEGIN("Norvane::Ochra::OchraService::GetDeltaE")
  const std::string formula = first.GetMeasureConditions().GetMeasureCondition(KeyDeltaEFormula);
  const KvColorVector a = GetVector(first, "CIELab");
  const KvColorVector b = GetVector(second, "CIELab");
  const Internals::OchraCalculator calculator;
  // Starting from NotComputable makes an unknown formula name end in the same exception as a
  // failed calculation.
  float result = Internals::OchraCalculator::NotComputable;
  if (formula == "CIELab") {
    result = calculator.GetDeltaE_CIELAB(a, b);
  } else if (formula == "94") {
    result = calculator.GetDeltaE_94(a, b, OrDefault(p1, 1), OrDefault(p2, 1), OrDefault(p3, 1));
  } else if (formula == "2000") {
    result = calculator.GetDeltaE_2000(a, b, OrDefault(p1, 1), OrDefault(p2, 1), OrDefault(p3, 1));
  } else if (formula == "CMC") {
    // CMC defaults to l = 2 and c = 1, and p3 is not used.
    result = calculator.GetDeltaE_CMC(a, b, OrDefault(p1, 2), OrDefault(p2, 1));
  }
  if (result == Internals::OchraCalculator::NotComputable) NORVANE_THROW(OchraException, kCalculatorFailed);
  return result;
  NORVANE_END
}

}  // namespace Ochra
}  // namespace Norvane
