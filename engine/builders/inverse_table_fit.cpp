#include "engine/builders/inverse_table_fit.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "colorlib/spaces/pixel_encodings.h"
#include "engine/builders/inverse_table_refinement.h"
#include "engine/builders/printer_table_fill.h"
#include "engine/builders/table_corners.h"
#include "engine/numerics/conjugate_gradients.h"

namespace {

constexpr int kLatticeSpan = 32;        // lattice steps along each axis at least
constexpr double kPrintable = 0.01;     // weighted squared error of a printable colour
constexpr double kGreyWeight = 40.0;    // neutrals count this much more
constexpr double kKeepNode = 0.01;      // pull of each node towards its own value
constexpr double kDifferenceStep = 0.5; // table units
constexpr int kConjugateSteps = 400;
constexpr int kBoundRounds = 6;
constexpr double kNearNode = 3.0;       // delta E of a node that counts as printing its colour

// What one printable lattice colour asks of the table: the device values
// (table units) that print it and the colour metric J^T W J around them.
struct Sample {
  TsmTableCorners corners;
  double target[4];
  double metric[16];
};

struct FitContext {
  const TsmGreyTable& t;
  icColorSpaceSignature device;
  icColorSpaceSignature pcs;
  int n;
  TsmDeviceSolver solver;
  std::vector<double> nodes;  // table units, n per node

  bool Curves() const { return t.deviceCurves && t.deviceCurves->flagWord == 0; }
  QsaStatus ToDevice(const double* table, double* device) const {
    std::copy(table, table + n, device);
    return Curves() ? QsaColorApplyInverseChannelCurves(t.deviceCurves, this->device, device, device) : QsaStatus(kQsaOk);
  }
  QsaStatus ToTable(const double* device, double* table) const {
    std::copy(device, device + n, table);
    return Curves() ? QsaColorApplyChannelCurves(t.deviceCurves, this->device, table, table) : QsaStatus(kQsaOk);
  }
  QsaStatus Colour(const double* table, double* lab) const {
    double device[10] = {};
    const QsaStatus status = ToDevice(table, device);
    return status == kQsaOk ? TsmDeviceColour(solver, device, lab) : status;
  }
};

// The Lab colour at a point of the grid (grid units) through the table's
// PCS curves, as a node's colour is found.
QsaStatus PointColour(const FitContext& c, const double* p, double* lab) {
  const double s = c.t.grid - 1;
  lab[0] = 100 * p[0] / s;
  lab[1] = 256 * p[1] / s - 128;
  lab[2] = 256 * p[2] / s - 128;
  return c.t.pcsCurves ? QsaColorApplyInverseChannelCurves(c.t.pcsCurves, c.pcs, lab, lab) : QsaStatus(kQsaOk);
}

// Delta E 2000's weights of the squared L*, a*, b* errors at a colour.
void ColourWeights(const double* lab, double* w) {
  const double l = (lab[0] - 50) * (lab[0] - 50), chroma = std::hypot(lab[1], lab[2]);
  const double sl = 1 + 0.015 * l / std::sqrt(20 + l), sc = 1 + 0.045 * chroma;
  const double grey = chroma < 1e-6 ? kGreyWeight : 1.0;
  w[0] = grey / (sl * sl);
  w[1] = w[2] = grey / (sc * sc);
}

// J^T W J of the colour by the table units at the target, by one-sided
// differences that stay within each channel's range.
QsaStatus Metric(const FitContext& c, const double* lab, Sample* s) {
  double at[3], jacobian[3][4] = {}, w[3];
  QsaStatus status = c.Colour(s->target, at);
  for (int i = 0; status == kQsaOk && i < c.n; ++i) {
    double moved[4], colour[3];
    std::copy(s->target, s->target + c.n, moved);
    const double step = moved[i] + kDifferenceStep > c.solver.maxima[i] ? -kDifferenceStep : kDifferenceStep;
    moved[i] += step;
    status = c.Colour(moved, colour);
    for (int j = 0; j < 3; ++j) jacobian[j][i] = (colour[j] - at[j]) / step;
  }
  ColourWeights(lab, w);
  for (int p = 0; p < c.n; ++p)
    for (int q = 0; q < c.n; ++q) {
      s->metric[p * 4 + q] = 0;
      for (int j = 0; j < 3; ++j) s->metric[p * 4 + q] += jacobian[j][p] * w[j] * jacobian[j][q];
    }
  return status;
}

void Interpolate(const FitContext& c, const TsmTableCorners& corners, const double* nodes, double* out) {
  std::fill(out, out + c.n, 0.0);
  for (int k = 0; k < corners.count; ++k)
    for (int i = 0; i < c.n; ++i) out[i] += corners.weight[k] * nodes[corners.node[k] * c.n + i];
}

// One lattice point: solved from the table's present interpolation; kept
// when the colour is printable.
QsaStatus AddSample(const FitContext& c, const double* p, std::vector<Sample>& samples) {
  Sample s{TsmInterpolationCorners(c.t.grid, 3, p), {}, {}};
  double lab[3], table[4], device[10] = {}, error = 0;
  QsaStatus status = PointColour(c, p, lab);
  Interpolate(c, s.corners, c.nodes.data(), table);
  if (status == kQsaOk) status = c.ToDevice(table, device);
  if (status == kQsaOk && TsmSolveInverseColour(c.solver, lab, device, &error) != kQsaOk)
    status = kQsaLinkConversionFailed;
  if (status != kQsaOk || error > kPrintable) return status;
  status = c.ToTable(device, s.target);
  if (status == kQsaOk) status = Metric(c, lab, &s);
  if (status == kQsaOk) samples.push_back(s);
  return status;
}

// Whether each node prints its own colour (within kNearNode delta E): a
// lattice colour all of whose corners miss is beyond the gamut.
QsaStatus NodesInReach(const FitContext& c, std::vector<char>& reached) {
  const int g = c.t.grid;
  QsaStatus status = kQsaOk;
  for (long k = 0; status == kQsaOk && k * c.n < long(c.nodes.size()); ++k) {
    const double p[3] = {double(k / (long(g) * g)), double(k / g % g), double(k % g)};
    double want[3], got[3];
    status = PointColour(c, p, want);
    if (status == kQsaOk) status = c.Colour(&c.nodes[k * c.n], got);
    const double d2 = (want[0] - got[0]) * (want[0] - got[0]) + (want[1] - got[1]) * (want[1] - got[1]) +
                      (want[2] - got[2]) * (want[2] - got[2]);
    reached[k] = d2 < kNearNode * kNearNode;
  }
  return status;
}

QsaStatus CollectSamples(const FitContext& c, std::vector<Sample>& samples) {
  const int g = c.t.grid;
  const int steps = std::max(2, (kLatticeSpan + g - 2) / (g - 1));
  const int points = steps * (g - 1) + 1;
  std::vector<char> reached(c.nodes.size() / c.n, 0);
  QsaStatus status = NodesInReach(c, reached);
  for (int u = 0; status == kQsaOk && u < points; ++u)
    for (int v = 0; status == kQsaOk && v < points; ++v)
      for (int w = 0; status == kQsaOk && w < points; ++w) {
        const double p[3] = {double(u) / steps, double(v) / steps, double(w) / steps};
        const TsmTableCorners corners = TsmInterpolationCorners(g, 3, p);
        bool near = false;
        for (int k = 0; k < corners.count; ++k) near = near || (corners.weight[k] > 0 && reached[corners.node[k]]);
        if (near) status = AddSample(c, p, samples);
      }
  return status;
}

// out = (sum over samples of A^T M A + kKeepNode I) x.
void Apply(const FitContext& c, const std::vector<Sample>& samples, const std::vector<double>& x,
           std::vector<double>& out) {
  for (size_t i = 0; i < x.size(); ++i) out[i] = kKeepNode * x[i];
  for (const Sample& s : samples) {
    double r[4], m[4] = {};
    Interpolate(c, s.corners, x.data(), r);
    for (int p = 0; p < c.n; ++p)
      for (int q = 0; q < c.n; ++q) m[p] += s.metric[p * 4 + q] * r[q];
    for (int k = 0; k < s.corners.count; ++k)
      for (int i = 0; i < c.n; ++i) out[s.corners.node[k] * c.n + i] += s.corners.weight[k] * m[i];
  }
}

// sum over samples of A^T M t + kKeepNode times the present node values.
std::vector<double> RightHandSide(const FitContext& c, const std::vector<Sample>& samples) {
  std::vector<double> b(c.nodes.size());
  for (size_t i = 0; i < b.size(); ++i) b[i] = kKeepNode * c.nodes[i];
  for (const Sample& s : samples) {
    double m[4] = {};
    for (int p = 0; p < c.n; ++p)
      for (int k = 0; k < c.n; ++k) m[p] += s.metric[p * 4 + k] * s.target[k];
    for (int k = 0; k < s.corners.count; ++k)
      for (int i = 0; i < c.n; ++i) b[s.corners.node[k] * c.n + i] += s.corners.weight[k] * m[i];
  }
  return b;
}

// The least-squares node values by conjugate gradients, from the present
// ones; the held entries keep their values.
void SolveNodes(FitContext& c, const std::vector<Sample>& samples, const std::vector<double>& b,
                const std::vector<char>& held) {
  std::vector<double> r(c.nodes.size());
  Apply(c, samples, c.nodes, r);
  for (size_t i = 0; i < r.size(); ++i) r[i] = held[i] ? 0.0 : b[i] - r[i];
  const auto apply = [&](const std::vector<double>& d, std::vector<double>& q) {
    Apply(c, samples, d, q);
    for (size_t i = 0; i < q.size(); ++i) q[i] = held[i] ? 0.0 : q[i];
  };
  TsmSolveConjugateGradients(apply, c.nodes, r, kConjugateSteps, 1e-12 * TsmDot(b, b));
}

// Every channel of every node back into its range.
void Project(FitContext& c) {
  for (size_t k = 0; k * c.n < c.nodes.size(); ++k) {
    double device[10] = {};
    c.ToDevice(&c.nodes[k * c.n], device);
    for (int i = 0; i < c.n; ++i) device[i] = std::clamp(device[i], 0.0, c.solver.maxima[i]);
    c.ToTable(device, &c.nodes[k * c.n]);
  }
}

// The entries on a bound of their range that the fit would push further
// out.
std::vector<char> HeldEntries(FitContext& c, const std::vector<Sample>& samples, const std::vector<double>& b) {
  double zero[10] = {}, full[10] = {}, lower[10] = {}, upper[10] = {};
  std::copy(c.solver.maxima, c.solver.maxima + c.n, full);
  c.ToTable(zero, lower);
  c.ToTable(full, upper);
  std::vector<double> gradient(c.nodes.size());
  Apply(c, samples, c.nodes, gradient);
  std::vector<char> held(c.nodes.size(), 0);
  for (size_t i = 0; i < held.size(); ++i) {
    const double descent = b[i] - gradient[i], x = c.nodes[i];
    held[i] = (x <= lower[i % c.n] + 1e-9 && descent < 0) || (x >= upper[i % c.n] - 1e-9 && descent > 0);
  }
  return held;
}

// The fit within each channel's range: entries on a bound that the fit
// pushes out are held, the others fitted, and the result brought back
// into range, a few times over.
void FitNodes(FitContext& c, const std::vector<Sample>& samples) {
  const std::vector<double> b = RightHandSide(c, samples);
  for (int round = 0; round < kBoundRounds; ++round) {
    SolveNodes(c, samples, b, HeldEntries(c, samples, b));
    Project(c);
  }
}

QsaStatus ReadNodes(FitContext& c) {
  QsaStatus status = kQsaOk;
  for (size_t k = 0; status == kQsaOk && k * c.n < c.nodes.size(); ++k)
    status = QsaColorChannelsFromWords(c.device, c.t.table + k * c.n, &c.nodes[k * c.n]);
  return status;
}

// Every node back into the ink limits and into the table.
QsaStatus WriteNodes(const FitContext& c) {
  QsaStatus status = kQsaOk;
  for (size_t k = 0; status == kQsaOk && k * c.n < c.nodes.size(); ++k) {
    double device[10] = {}, table[10] = {};
    status = c.ToDevice(&c.nodes[k * c.n], device);
    TsmKeepWithinInkLimits(c.solver, device);
    if (status == kQsaOk) status = c.ToTable(device, table);
    if (status == kQsaOk) status = QsaColorChannelsToWords(c.device, table, c.t.table + k * c.n);
  }
  return status;
}

}  // namespace

QsaStatus TsmFitInverseNodes(const TsmGreyTable& t, icColorSpaceSignature device, icColorSpaceSignature pcs,
                             const TsmDeviceSolver& solver) {
  FitContext c{t, device, pcs, solver.channels, solver, {}};
  std::vector<Sample> samples;
  QsaStatus status = kQsaOk;
  try {
    c.nodes.assign(size_t(t.grid) * t.grid * t.grid * c.n, 0.0);
    status = ReadNodes(c);
    if (status == kQsaOk) status = CollectSamples(c, samples);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  if (status != kQsaOk) return status;
  FitNodes(c, samples);
  return WriteNodes(c);
}
