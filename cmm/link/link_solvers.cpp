/*
 * Searches for destination device values whose Lab, read through the destination profile, comes
 * closest to a target. Both solvers repeat one cycle: evaluate the device, compare with the
 * target, turn the Lab difference into a step through an inverse Jacobian, and remember the best
 * point seen. The black-preserving solver also bends its steps along blackReplacement to hold the
 * start's ratio of colour to black. Both shrink the build record's stepFactor and leave it shrunk,
 * so it has to be set back to 1 before each solve.
 */
#include "cmm/link/link_solvers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

constexpr double kJacobianStep = 5;

void CopyMatrix(const double from[3][3], double to[3][3]) { std::memcpy(to, from, 9 * sizeof(double)); }

double Square(double x) { return x * x; }

// Two of the three changes below 0.001 and the third below 1.5.
bool Degenerate(const double* d) {
  const double a = std::abs(d[0]), b = std::abs(d[1]), c = std::abs(d[2]);
  return (a < 0.001 && b < 0.001 && c < 1.5) || (a < 0.001 && c < 0.001 && b < 1.5) ||
         (b < 0.001 && c < 0.001 && a < 1.5);
}

// Column p (stored as row p) of the response to lowering channel p.
QsaStatus JacobianColumn(QsaLinkBuild* b, double* point, const double* centreLab, int p, bool keepStored,
                         double* column, bool* usable) {
  // Steps of 5, 10, 15 and 20 are tried until Lab reacts. The column holds the change from
  // lowering the channel, the negative of the usual derivative, which is why the solvers add their
  // step instead of subtracting it.
  double s = kJacobianStep;
  point[p] = std::max(point[p] - s, 0.0);
  for (int attempt = 0; attempt < 20; ++attempt) {
    double lab[3], d[3];
    if (QsaStatus st = QsaICCLinkEvaluate(b, point, lab)) return st;
    for (int i = 0; i < 3; ++i) {
      d[i] = lab[i] - centreLab[i];
      column[i] = d[i] / s;
    }
    point[p] += s;
    if (!Degenerate(d)) {
      *usable = true;
      return kQsaOk;
    }
    s += kJacobianStep;
    // A channel still flat at step 20 is accepted only with keepStored; otherwise the caller stops
    // and its matrix stays the stored inverse.
    if (s > 21) {
      *usable = keepStored;
      return kQsaOk;
    }
    point[p] = std::max(point[p] - s, 0.0);
  }
  *usable = keepStored;
  return kQsaOk;
}

// Inverse by cofactors, every element limited to magnitude 1.8; false when singular.
bool InvertLimited(const double (&m)[3][3], double (&out)[3][3]) {
  // The cyclic indices give each cofactor its sign, and storing it at [j][i] does the transposing.
  double c[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      c[j][i] = m[(i + 1) % 3][(j + 1) % 3] * m[(i + 2) % 3][(j + 2) % 3] -
                m[(i + 1) % 3][(j + 2) % 3] * m[(i + 2) % 3][(j + 1) % 3];
  const double det = m[0][0] * c[0][0] + m[0][1] * c[1][0] + m[0][2] * c[2][0];
  if (det == 0) return false;
  // Only a determinant of exactly 0 is refused, so the limit tames nearly singular matrices: an
  // element of 5 becomes 1.8.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = QsaClamp(c[i][j] / det, -1.8, 1.8);
  return true;
}

// No root is taken, so the errors and the tolerance they are compared with are squared: 9 means 3
// Lab units.
double LabError(const double* d, bool withL) { return Square(d[1]) + Square(d[2]) + (withL ? Square(d[0]) : 0); }

// Difference to the target, its dot product with the previous one; the
// previous difference becomes this one.
double Difference(const QsaLinkSolve* s, double* d, double* previous) {
  // A negative product means the difference has turned round, so the last step overshot and the
  // solvers shorten the next. It is 0 in the first round, when previous is still zero.
  double dot = 0;
  for (int i = 0; i < 3; ++i) {
    d[i] = s->currentLab[i] - s->targetLab[i];
    dot += d[i] * previous[i];
    previous[i] = d[i];
  }
  return dot;
}

// The black-preserving solve's state.
struct BlackSolve {
  QsaLinkSolve* s;
  QsaLinkBuild* b;
  int m = 0;         // the smallest of C, M, Y at the start
  double g = 1;      // grey ratio start[m] / (start[m] + K)
  double w = 0;      // restart share of the projection
  bool blendToBlack = false;
  double best[4] = {};
};

// t of the projection that keeps device[m] / (device[m] + K) at g.
double Projection(const BlackSolve& bs, double dm, double dk) {
  // Solves (dm + t R[m]) / (dm + t R[m] + dk + t R[3]) = g for t. With g 0.25, R[m] -1, R[3] 1, dm
  // 8 and dk 0, t is 6, giving 2 and 6.
  const double* R = bs.b->blackReplacement;
  const double denominator = bs.g * R[3] - (1 - bs.g) * R[bs.m];
  return denominator == 0 ? 0 : ((1 - bs.g) * dm - bs.g * dk) / denominator;
}

void ChooseGreyRatio(BlackSolve& bs) {
  const double* start = bs.s->startDevice;
  for (int c = 1; c < 3; ++c)
    if (start[c] < start[bs.m]) bs.m = c;
  // C 60, M 40, Y 80, K 120 gives m = 1 and g = 40 / 160 = 0.25. A start without K, or with no ink
  // at all, gives 1, and the projection then cancels any change of K.
  const double sum = start[bs.m] + start[3];
  bs.g = sum > 0 ? start[bs.m] / sum : 1;
}

// Below the destination's black: blend to black or raise the target lightness.
void HandleDarkEnd(BlackSolve& bs) {
  QsaLinkSolve* s = bs.s;
  const double B = bs.b->destinationBlackL, G = bs.b->intent == 0 ? 45.0f : 181.0f;
  if (!(s->targetLab[0] < B)) return;
  const double* st = s->startDevice;
  const bool blackDominated = !(st[0] >= 10 || st[1] >= 10 || st[2] >= 10 || st[3] <= 128);
  if (!blackDominated && s->chroma >= G) {
    bs.blendToBlack = true;
    return;
  }
  // The target moves just above the reachable black, by up to 4: chroma 9 adds 2, chroma 18 or
  // more adds the full 4.
  s->targetLab[0] = B + (s->chroma >= 18 ? 4 : s->chroma / 18 * 4);
  if (!blackDominated && s->chroma < 4) bs.blendToBlack = true;
}

// Excess of each channel beyond 0..255 (K counted three times); the worst channel.
int Excesses(const double* v, double* excess) {
  int worst = -1;
  double largest = 0;
  for (int c = 0; c < 4; ++c) {
    // Signed: positive above 255, negative below 0. The triple weight lets K at 260 (15) outrank C
    // at 265 (10).
    excess[c] = v[c] > 255 ? v[c] - 255 : (v[c] < 0 ? v[c] : 0);
    if (c == 3) excess[c] *= 3;
    if (std::abs(excess[c]) > largest) largest = std::abs(excess[c]), worst = c;
  }
  return worst;
}

double Norm(const double* v) { return std::sqrt(Square(v[0]) + Square(v[1]) + Square(v[2]) + Square(v[3])); }

// The step applied with the ink-limit correction along the replacement vector.
void ApplyStep(BlackSolve& bs, const double* delta) {
  QsaLinkSolve* s = bs.s;
  const double* R = bs.b->blackReplacement;
  double fresh[4], excess[4];
  for (int c = 0; c < 4; ++c) fresh[c] = QsaClamp(s->device[c], 0, 255) + delta[c];
  int worst = Excesses(fresh, excess);
  if (worst < 0) {
    std::memcpy(s->device, fresh, sizeof fresh);
    return;
  }
  const double normA = Norm(excess);
  // K's real excess is needed again, since t2 is the distance along R that would bring the worst
  // channel back to its limit, reduced by the chroma weight w.
  excess[3] /= 3;
  double t2 = R[worst] == 0 ? 0 : -excess[worst] / R[worst] * bs.w;
  const double scale = s->replaceScaleA * s->replaceScaleB;
  for (int c = 0; c < 4; ++c) s->device[c] = fresh[c] + scale * t2 * R[c];
  if (Excesses(s->device, excess) >= 0) {
    const double normB = Norm(excess);
    // The correction pushed something out of range as well, so it is redone from fresh with a
    // smaller share: norms of 10 before and 30 after keep a quarter of t2.
    t2 = normA + normB > 0 ? normA / (normA + normB) * t2 : t2;
    for (int c = 0; c < 4; ++c) s->device[c] = fresh[c] + scale * t2 * R[c];
  }
  // Black that does not fit in K is handed to C, M and Y in equal amounts.
  if (s->device[3] > 255)
    for (int c = 0; c < 3; ++c) s->device[c] += s->device[3] - 255;
}

void Restart(BlackSolve& bs) {
  QsaLinkSolve* s = bs.s;
  s->device[0] = s->device[1] = s->device[2] = 128;
  s->device[3] = 0;
  // Moves mid-grey towards the grey ratio, fully for a neutral colour and not at all from chroma
  // 60 upwards.
  const double t = Projection(bs, s->device[bs.m], s->device[3]) * bs.w;
  for (int c = 0; c < 4; ++c) s->device[c] += t * bs.b->blackReplacement[c];
  bs.b->stepFactor = 1;
}

void FinishBlackSolve(BlackSolve& bs, double lastError) {
  QsaLinkSolve* s = bs.s;
  for (double& v : s->device) v = QsaClamp(v, 0, 255);
  const double w2 = s->chroma < 20 ? 1 - s->chroma / 20 : 0;
  const double* st = s->startDevice;
  // A start of almost pure K keeps its best point unblended. If the last round still missed, the
  // amount common to C, M and Y is taken out.
  if (bs.blendToBlack && bs.b->outputChannels == 4 && st[3] > 240 && st[0] < 20 && st[1] < 20 && st[2] < 20) {
    std::memcpy(s->device, bs.best, sizeof bs.best);
    const double mn = std::min({s->device[0], s->device[1], s->device[2]});
    const double mx = std::max({s->device[0], s->device[1], s->device[2]});
    if (lastError > 8 && mx > 40)
      for (int c = 0; c < 3; ++c) s->device[c] -= mn;
    return;
  }
  for (int c = 0; c < 4; ++c) {
    const double v = QsaClamp(bs.best[c], 0, 255);
    // At chroma 2, w2 is 0.9 and a channel of 200 becomes 20 + 229.5 = 249.5.
    s->device[c] = bs.blendToBlack ? (1 - w2) * v + w2 * 255 : v;
  }
}

}  // namespace

// Leaves inverseJacobian and blackReplacement alone; the solvers read both, so they must be filled
// separately.
void QsaICCInitLinkSolverSettings(QsaLinkBuild* build) {
  build->maxIterations = 16;
  build->stepFactor = 1;
  build->stepShrink = 0.8f;
  build->toleranceScale = 1;
  build->lightnessErrorDivisor = 1;
}

QsaStatus QsaICCLinkEvaluate(const QsaLinkBuild* build, const double* device, double lab[3]) {
  const int channels = std::min<int>(std::max<int>(build->outputChannels, 0), 4);
  return QsaICCLinkDeviceToLab(build->destinationToLab, device, channels, lab);
}

QsaStatus QsaICCDeviceInverseJacobian(const double device[4], double matrix[3][3], QsaLinkBuild* b,
                                      bool keepStored) {
  // Copied first so that every early return, failures included, leaves a usable matrix.
  CopyMatrix(b->inverseJacobian, matrix);
  if (keepStored && device[3] > 0) return kQsaOk;
  // Keeps the point away from the ends of the range, so that steps up to 15 can be taken in full.
  // K is held at 0 for the measurement.
  const double margin = 3 * kJacobianStep;
  double point[4] = {QsaClamp(device[0], 15, 240), QsaClamp(device[1], margin, 255 - margin),
                     QsaClamp(device[2], margin, 255 - margin), 0};
  double centreLab[3];
  if (QsaStatus s = QsaICCLinkEvaluate(b, point, centreLab)) return s;
  double rows[3][3];
  for (int p = 0; p < 3; ++p) {
    bool usable = false;
    if (QsaStatus s = JacobianColumn(b, point, centreLab, p, keepStored, rows[p], &usable)) return s;
    if (!usable) return kQsaOk;
  }
  double inverse[3][3];
  if (!InvertLimited(rows, inverse)) return kQsaLinkSingularJacobian;
  CopyMatrix(inverse, matrix);
  return kQsaOk;
}

QsaStatus QsaICCSolveDevice(QsaLinkSolve* s, QsaLinkBuild* b) {
  s->exact = 0;
  std::memcpy(s->currentLab, s->targetLab, sizeof s->currentLab);
  std::memcpy(s->device, s->startDevice, sizeof s->device);
  double best = 1000000, previousError = 1000000, previous[3] = {}, last[3] = {-255, -255, -255};
  double bestDevice[3] = {};
  for (int c = 0; c < 3; ++c) bestDevice[c] = QsaClamp(s->device[c], 0, 255);
  for (int k = 0; k < b->maxIterations; ++k) {
    double moved = 0;
    for (int c = 0; c < 3; ++c) moved += std::abs(last[c] - s->device[c]);
    // The search has stalled above the tolerance, so it starts again from mid-grey; the best point
    // so far is kept. The -255 start values of last prevent this in the first round.
    if (moved < s->tolerance) s->device[0] = s->device[1] = s->device[2] = 128;
    for (int c = 0; c < 3; ++c) last[c] = QsaClamp(s->device[c], 0, 255);
    if (QsaStatus st = QsaICCLinkEvaluate(b, s->device, s->currentLab)) return st;
    double d[3];
    const double dot = Difference(s, d, previous);
    const double e = LabError(d, true);
    // The start device already hits the target. Builders count these nodes to decide whether the
    // link becomes the identity.
    if (e == 0 && k == 0) s->exact = 1;
    if (e > previousError || dot < 0) b->stepFactor *= b->stepShrink;
    if (e < best) {
      best = e;
      for (int c = 0; c < 3; ++c) bestDevice[c] = QsaClamp(s->device[c], 0, 255);
    }
    if (e <= s->tolerance) break;
    previousError = e;
    for (int j = 0; j < 3; ++j)
      s->device[j] += b->stepFactor * (b->inverseJacobian[0][j] * d[0] + b->inverseJacobian[1][j] * d[1] +
                                       b->inverseJacobian[2][j] * d[2]);
  }
  std::memcpy(s->device, bestDevice, sizeof bestDevice);
  s->error = best;
  return kQsaOk;
}

QsaStatus QsaICCSolveBlackPreserving(QsaLinkSolve* s, QsaLinkBuild* b, bool localJacobian) {
  BlackSolve bs{s, b};
  s->exact = 0;
  const double* st = s->startDevice;
  const bool kOnly = st[0] < 10 && st[1] < 10 && st[2] < 10 && st[3] > 0;
  std::memcpy(s->currentLab, s->targetLab, sizeof s->currentLab);
  std::memcpy(s->device, s->startDevice, sizeof s->device);
  std::memcpy(bs.best, s->startDevice, sizeof bs.best);
  double previousDevice[4] = {-100, -100, -100, -100}, previousError = 1000000, previous[3] = {};
  int restarts = 0;
  ChooseGreyRatio(bs);
  HandleDarkEnd(bs);
  double local[3][3];
  CopyMatrix(b->inverseJacobian, local);
  // Chroma 15 gives 0.75.
  bs.w = s->chroma <= 60 ? 1 - s->chroma / 60 : 0;
  const double B = b->destinationBlackL;
  double e = previousError;
  for (int k = 0; k < b->maxIterations; ++k) {
    // The status can be ignored because local then holds the stored inverse.
    if (localJacobian) QsaICCDeviceInverseJacobian(s->device, local, b, kOnly);
    double movement = 0;
    for (int c = 0; c < 4; ++c) movement += std::abs(previousDevice[c] - s->device[c]);
    // s->error is the best error so far, not the last one. The caller must set it high beforehand,
    // as otherwise no point would replace the start device.
    if (movement < 1 && restarts < 2 && s->error > 6) {
      ++restarts;
      Restart(bs);
      // Gives the new start most of the iterations again; the limit of two restarts keeps the loop
      // finite.
      k = 2;
    }
    // With the restarts used up, a stalled target near the destination's black is made lighter
    // until it can be reached.
    if (movement < s->tolerance && restarts >= 2 && std::abs(B - s->targetLab[0]) < 25) s->targetLab[0] += 4;
    if (QsaStatus status = QsaICCLinkEvaluate(b, s->device, s->currentLab)) return status;
    double d[3];
    const double dot = Difference(s, d, previous);
    e = LabError(d, false);
    // In dark colours a good hue match excuses lightness: at tolerance 0.9, an a/b error of 0.5
    // with L off by 3 counts as 0.5 and ends the search, not as 9.5.
    if (!(e < 0.7 * s->tolerance && std::abs(d[0]) < 4 && s->targetLab[0] < 60)) e += Square(d[0]);
    if (e == 0 && k == 0) s->exact = 1;
    if (e > previousError || dot < 0) b->stepFactor *= b->stepShrink;
    if (e < s->error) {
      s->error = e;
      std::memcpy(bs.best, s->device, sizeof bs.best);
    }
    if (e <= s->tolerance) break;
    previousError = e;
    double delta[4] = {};
    for (int j = 0; j < 3; ++j)
      delta[j] = b->stepFactor * (local[0][j] * d[0] + local[1][j] * d[1] + local[2][j] * d[2]);
    // The start has ratio g, so steps with the same ratio preserve it until a channel leaves its
    // range.
    const double t = Projection(bs, delta[bs.m], delta[3]);
    for (int c = 0; c < 4; ++c) delta[c] += t * b->blackReplacement[c];
    // The device before the step, so that the next round sees how far it moved.
    std::memcpy(previousDevice, s->device, sizeof previousDevice);
    ApplyStep(bs, delta);
  }
  FinishBlackSolve(bs, e);
  return kQsaOk;
}
