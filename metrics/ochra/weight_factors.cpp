/*
 * Turns measurement conditions into three tables holding one weight per measured value, for X, Y
 * and Z. The constructor does all the work in stages whose order matters, since each reads members
 * filled by earlier ones: measuring grid and emission flag, observer curves, illuminant, scale
 * factor, tables, sums. The same piecewise polynomials serve twice: forwards to refine a coarse
 * illuminant to 1 nm, and backwards to share each nanometre's weight among the measuring nodes.
 */
#include "metrics/ochra/weight_factors.h"

#include <algorithm>

#include "metrics/ochra/base_calculator.h"
#include "metrics/ochra/ochra_exception.h"
#include "metrics/ochra/ochra_filter.h"
#include "metrics/ochra/vocabulary.h"
#include "metrics/utilities/lexical_cast.h"

namespace Norvane {
namespace Ochra {
namespace Internals {

using Utilities::Tools::lexical_cast;

namespace {

const char kBandwidth[] = "Measure conditions: Check bandwidth of measure data";

// Walks the piecewise scheme over nodes 0 .. nodes-1 with the given
// spacing: the first interval with the quadratic through nodes 0 to 2, each
// interior interval k with the cubic through k-1 to k+2, the last with the
// quadratic through the last three nodes.  For every nanometre before the
// last node it calls visit(nanometre index, first node of the polynomial,
// coefficients of that nanometre).
template <class Visit>
void WalkPiecewise(int nodes, int spacing, const std::vector<std::vector<float>>& first,
                   const std::vector<std::vector<float>>& interior,
                   const std::vector<std::vector<float>>& last, Visit visit) {
  // Needs at least three nodes, as each quadratic reads three. With 43 nodes 10 nm apart, the
  // visits cover nanometres 0 to 419 and the last interval's polynomial starts at node 40. The
  // last node itself is not visited, so both callers add it afterwards.
  for (int k = 0; k + 1 < nodes; ++k) {
    const bool isFirst = k == 0;
    const bool isLast = k == nodes - 2;
    const std::vector<std::vector<float>>& c = isFirst ? first : (isLast ? last : interior);
    const int firstNode = isFirst ? 0 : (isLast ? nodes - 3 : k - 1);
    for (int x = 0; x < spacing; ++x) {
      float weights[4] = {};
      for (std::size_t j = 0; j < c.size(); ++j) weights[j] = c[j][static_cast<std::size_t>(x)];
      visit(k * spacing + x, firstNode, weights, static_cast<int>(c.size()));
    }
  }
}

}  // namespace

Weightfactors::Weightfactors(const KvMeasureConditions& conditions) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::Weightfactors::Weightfactors")
  SetInstrumentData(conditions);
  SetObserver(conditions.GetObserver());
  // For emission the illuminant vector stays empty, so the later stages must not read it.
  if (!emission) InterpolateIllumination(conditions);
  SetKFactor();
  CalculateWeightfactors();
  CalculateFilterSums();
  NORVANE_END
}

const std::vector<float>& Weightfactors::operator[](std::uint16_t axis) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::Weightfactors::operator`[]'")
  if (axis > 2) NORVANE_THROW(OchraException, "Invalid Axis");
  return weightTables[axis];
  NORVANE_END
}

float Weightfactors::GetFilterSum(std::uint16_t axis) const { return axis < 3 ? filterSums[axis] : 0.0f; }

void Weightfactors::SetInstrumentData(const KvMeasureConditions& conditions) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::Weightfactors::SetInstrumentData")
  measCount = lexical_cast<std::uint16_t>(conditions.GetMeasureCondition(KeyNumberOfDataPointsSpectrum));
  const auto measEnd = lexical_cast<std::uint16_t>(conditions.GetMeasureCondition(KeyWavelengthSpectrumMax));
  measStart = lexical_cast<std::uint16_t>(conditions.GetMeasureCondition(KeyWavelengthSpectrumMin));
  emission = conditions.GetIllumination().GetType() == IlluminationEmission;
  // Must precede the division below, where a count of 1 would divide by zero.
  if (measCount < 4) NORVANE_THROW(OchraException, "Measure conditions: Too few measure data");
  // For 36 values from 380 to 730 nm this is 350 / 35 = 10. More intervals than nanometres give 0,
  // which the next test rejects before measStep serves as a divisor.
  measStep = static_cast<std::uint16_t>((measEnd - measStart) / (measCount - 1));
  if (measStart >= measEnd || calcStart >= measEnd || measStart >= calcEnd || measStep == 0)
    NORVANE_THROW(OchraException, kBandwidth);
  if ((calcEnd - calcStart) % measStep != 0)
    NORVANE_THROW(OchraException, "Measure conditions: measure data bandwith conflicts Step size is not a integer.");
  // Both ends of the measured range must lie on the grid counted from calcStart: for 380 to 730
  // nm, -20 and -370 are multiples of 10.
  if ((calcStart - measStart) % measStep != 0 || (calcStart - measEnd) % measStep != 0)
    NORVANE_THROW(OchraException,
                  "Measure conditions: measure data bandwith conflicts with internal calculation bandwith.");
  NORVANE_END
}

void Weightfactors::SetObserver(ObserverType observer) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::Weightfactors::SetObserver")
  for (std::uint16_t c = 0; c < 3; ++c)
    observerVectors[c] = AdjustObserverVector(OchraFilter::GetObserverFilter(observer, c));
  NORVANE_END
}

// Yields 421 values, with 0 where the filter has no data. The index moves by one per nanometre and
// GetStep() is not consulted, so the filter must be tabulated at 1 nm.
std::vector<float> Weightfactors::AdjustObserverVector(const StandardFilter& filter) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::Weightfactors::AdjustObserverVector")
  std::vector<float> vector(static_cast<std::size_t>(calcEnd - calcStart + 1), 0.0f);
  for (int nm = calcStart; nm <= calcEnd; ++nm) {
    if (nm >= filter.GetStart() && nm <= filter.GetEnd())
      vector[static_cast<std::size_t>(nm - calcStart)] = filter.GetValues()[static_cast<std::size_t>(nm - filter.GetStart())];
  }
  return vector;
  NORVANE_END
}

void Weightfactors::InterpolateIllumination(const KvMeasureConditions& conditions) {
  NORVANE_BEGIN("Norvane::Ochra::Internals::Weightfactors::InterpolateIllumination")
  StandardFilter filter;
  switch (conditions.GetIllumination().GetType()) {
    case IlluminationUserdefined: filter.SetUserIllumination(conditions); break;
    case IlluminationDxx: filter.SetDxxIllumination(conditions); break;
    default: filter = OchraFilter::GetIlluFilter(conditions.GetIllumination()); break;
  }
  const int spacing = filter.GetStep();
  // A spacing that does not divide 420 would leave the last node short of 780 nm.
  if (spacing == 0 || (calcEnd - calcStart) % spacing != 0)
    NORVANE_THROW(OchraException, "Unsupported Illumination type");
  const std::vector<float> nodes = AdjustIlluminationVector(filter);
  if (spacing == 1) {
    illuminationVector = nodes;
    return;
  }
  illuminationVector.assign(static_cast<std::size_t>(calcEnd - calcStart + 1), 0.0f);
  const int count = static_cast<int>(nodes.size());
  // The offsets place x among each polynomial's own nodes: the first interval starts at node 0 of
  // its three, the interior and last intervals one spacing further on.
  WalkPiecewise(count, spacing, GetLagrange2Coeff(spacing, 0), GetLagrange3Coeff(spacing, spacing),
                GetLagrange2Coeff(spacing, spacing),
                [&](int nm, int firstNode, const float* weights, int order) {
                  double value = 0;
                  for (int j = 0; j < order; ++j) value += static_cast<double>(weights[j]) * nodes[static_cast<std::size_t>(firstNode + j)];
                  illuminationVector[static_cast<std::size_t>(nm)] = static_cast<float>(value);
                });
  // The walk ends one nanometre earlier, so 780 nm takes its node value directly.
  illuminationVector.back() = nodes.back();
  NORVANE_END
}

// Samples the filter every step from 360 to 780 nm. Beyond its ends the first or last value is
// held, unlike the observer curves, which drop to 0. With a filter start of 300 and a step of 10,
// 360 nm reads entry 6.
std::vector<float> Weightfactors::AdjustIlluminationVector(const StandardFilter& filter) const {
  NORVANE_BEGIN("Norvane::Ochra::Internals::Weightfactors::AdjustIlluminationVector")
  const int step = filter.GetStep();
  std::vector<float> nodes;
  for (int nm = calcStart; nm <= calcEnd; nm += step) {
    if (nm < filter.GetStart()) {
      nodes.push_back(filter.GetValues().front());
    } else if (nm > filter.GetEnd()) {
      nodes.push_back(filter.GetValues().back());
    } else {
      nodes.push_back(filter.GetValues()[static_cast<std::size_t>((nm - filter.GetStart()) / step)]);
    }
  }
  return nodes;
  NORVANE_END
}

// Quadratic Lagrange weights for nodes at 0, n and 2n, indexed by node, then by nanometre from
// offset. For n = 10 and x = 5 they are 0.375, 0.75 and -0.125; their sum of 1 keeps a constant
// curve constant.
Weightfactors::Coefficients Weightfactors::GetLagrange2Coeff(int n, int offset) {
  Coefficients c(3, std::vector<float>(static_cast<std::size_t>(n)));
  for (int i = 0; i < n; ++i) {
    const int x = offset + i;
    c[0][static_cast<std::size_t>(i)] = static_cast<float>((x - n) * (x - 2 * n)) / static_cast<float>(2 * n * n);
    c[1][static_cast<std::size_t>(i)] = static_cast<float>(x * (x - 2 * n)) / static_cast<float>(-n * n);
    c[2][static_cast<std::size_t>(i)] = static_cast<float>(x * (x - n)) / static_cast<float>(2 * n * n);
  }
  return c;
}

// The cubic counterpart, with a fourth node at 3n. For n = 10 and x = 15 the weights are -0.0625,
// 0.5625, 0.5625 and -0.0625.
Weightfactors::Coefficients Weightfactors::GetLagrange3Coeff(int n, int offset) {
  Coefficients c(4, std::vector<float>(static_cast<std::size_t>(n)));
  const int n3 = n * n * n;
  for (int i = 0; i < n; ++i) {
    const int x = offset + i;
    c[0][static_cast<std::size_t>(i)] = static_cast<float>((x - n) * (x - 2 * n) * (x - 3 * n)) / static_cast<float>(-6 * n3);
    c[1][static_cast<std::size_t>(i)] = static_cast<float>(x * (x - 2 * n) * (x - 3 * n)) / static_cast<float>(2 * n3);
    c[2][static_cast<std::size_t>(i)] = static_cast<float>(x * (x - n) * (x - 3 * n)) / static_cast<float>(-2 * n3);
    c[3][static_cast<std::size_t>(i)] = static_cast<float>(x * (x - n) * (x - 2 * n)) / static_cast<float>(6 * n3);
  }
  return c;
}

void Weightfactors::SetKFactor() {
  NORVANE_BEGIN("Norvane::Ochra::Internals::Weightfactors::SetKFactor")
  if (emission) {
    kFactor = 0.683f;
    return;
  }
  // Every nanometre from calcStart to calcEnd, both included, as the
  // weight tables take them.
  const long double sum =
      InnerProduct(illuminationVector.data(), observerVectors[1].data(), calcEnd - calcStart + 1);
  // The negated comparison also rejects a NaN sum.
  if (!(sum > 0))
    NORVANE_THROW(Utilities::Exceptions::InvalidArgumentException,
                  "Measure conditions: the illumination has no power where the observer sees (360 to 780 nm)");
  kFactor = 100.0f / static_cast<float>(sum);
  NORVANE_END
}

// Runs the interpolation in reverse: rather than computing a value at each nanometre from the
// nodes, it adds each nanometre's product h to the nodes in proportion to their polynomial
// weights. Multiplying a spectrum by the finished table then equals interpolating it first and
// summing over 1 nm.
void Weightfactors::CalculateWeightfactors() {
  NORVANE_BEGIN("Norvane::Ochra::Internals::Weightfactors::CalculateWeightfactors")
  const int spacing = measStep;
  const int nodes = (calcEnd - calcStart) / spacing + 1;
  const int shift = (measStart - calcStart) / spacing;
  const Coefficients first = GetLagrange2Coeff(spacing, 0);
  const Coefficients interior = GetLagrange3Coeff(spacing, spacing);
  const Coefficients last = GetLagrange2Coeff(spacing, spacing);
  for (int axis = 0; axis < 3; ++axis) {
    std::vector<double> h(observerVectors[axis].size());
    for (std::size_t i = 0; i < h.size(); ++i)
      h[i] = static_cast<double>(kFactor) * observerVectors[axis][i] * (emission ? 1.0f : illuminationVector[i]);
    std::vector<double> nodeWeights(static_cast<std::size_t>(nodes), 0.0);
    WalkPiecewise(nodes, spacing, first, interior, last, [&](int nm, int firstNode, const float* weights, int order) {
      for (int j = 0; j < order; ++j) nodeWeights[static_cast<std::size_t>(firstNode + j)] += h[static_cast<std::size_t>(nm)] * weights[j];
    });
    nodeWeights.back() += h.back();
    weightTables[axis].assign(measCount, 0.0f);
    for (int g = 0; g < nodes; ++g) {
      // Nodes outside the measured range fold onto its end values, as if those continued
      // unchanged. With 36 values from 380 nm at 10 nm, shift is 2: nodes 0 to 2 (360 to 380 nm)
      // go to entry 0 and nodes 37 to 42 (730 to 780 nm) to entry 35.
      const int index = std::min(std::max(g - shift, 0), measCount - 1);
      weightTables[axis][static_cast<std::size_t>(index)] += static_cast<float>(nodeWeights[static_cast<std::size_t>(g)]);
    }
  }
  NORVANE_END
}

void Weightfactors::CalculateFilterSums() {
  // With an illuminant, kFactor already scales the Y table to 100, so summing it would only bring
  // in rounding error.
  filterSums[1] = 100.0f;
  for (int axis : {0, 2}) {
    float sum = 0;
    for (const float w : weightTables[axis]) sum += w;
    filterSums[axis] = sum;
  }
}

}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
