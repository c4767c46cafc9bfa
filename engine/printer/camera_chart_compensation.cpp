/*
 * Fits a tone curve and a light plane per camera channel from the chart border, then rewrites the
 * device values with them. The steps hand their results on through ChartGrid and three ChannelFit
 * records, and the first failing status skips the rest. The tone curves must exist before the
 * planes, because the white patches are linearised with them. The sets are not written until the
 * fits have succeeded, and the border is removed last because the fits read it.
 */
#include "engine/printer/camera_chart_compensation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "colorlib/measure/chart_layout.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "engine/numerics/least_squares.h"

namespace {

// Selects the unconverted path of QsaGetChartPatchColor; the header promises callers the value -1,
// so the two must stay equal.
constexpr int32_t kRawValues = -1;

// Tone curve of one camera channel and the light plane over the chart.
struct ChannelFit {
  // Linear value = gain * v^gamma + offset; the defaults leave v unchanged.
  double gamma = 1, gain = 1, offset = 0;
  double darkValue = 1, darkReference = 1;  // darkest grey: camera value, reference component
  double plane[3] = {0, 0, 0};              // row, column, constant
  // Average linearised white of the chosen border patches, the level to which the light is evened
  // out.
  double mean = 0;
};

struct ChartGrid {
  int count = 0, rowLength = 0, rows = 0;
};

// For a plain layout the chart position (row, column) is patch row * row length + column.
QsaStatus PatchIndex(const QsaMeasData* set, int column, int row, int* index) {
  QsaChartPatchIndex(QsaMeasDataGetCount(set), QsaMeasDataGetRowLength(set),
                     QsaChartPosition{static_cast<int16_t>(row), static_cast<int16_t>(column)}, index);
  return *index < 0 ? QsaStatus(kQsaPatchCountsDiffer) : QsaStatus(kQsaOk);
}

// Adapter for the bisection; user carries the three camera greys.
double GammaRatioAt(double gamma, void* user) { return QsaGammaRatio(gamma, static_cast<const double*>(user)); }

double Linearise(const ChannelFit& f, double v) { return f.gain * std::pow(v, f.gamma) + f.offset; }

// Averages the grey rows of both sides, ordered brightest to darkest by Y.
QsaStatus GreySamples(const QsaMeasData* device, const QsaMeasData* reference, const ChartGrid& g,
                      double camera[3][3], double known[3][3]) {
  // The middle three rows are m - 1 to m + 1: 11 rows give m = 5 and rows 4, 5, 6. CheckSets
  // demands three rows, so m - 1 is never negative.
  const int m = g.rows / 2;
  std::vector<double> raw(std::max<int>(device->channels, 10));
  for (int side = 0; side < 2; ++side) {
    const int column = side == 0 ? 0 : g.rowLength - 1;
    double xyz[3][10];
    for (int k = 0; k < 3; ++k) {
      QsaStatus status = QsaGetChartPatchColor(reference, column, m - 1 + k, xyz[k], kQsaSigXYZ);
      if (status != kQsaOk) return status;
    }
    int order[3] = {0, 1, 2};
    // Each side is sorted by itself, so the greys may run in opposite directions on the left and
    // right. The camera values follow the reference order and are not sorted on their own.
    std::sort(order, order + 3, [&](int a, int b) { return xyz[a][1] > xyz[b][1]; });
    for (int k = 0; k < 3; ++k) {
      QsaStatus status = QsaGetChartPatchColor(device, column, m - 1 + order[k], raw.data(), kRawValues);
      if (status != kQsaOk) return status;
      for (int c = 0; c < 3; ++c) {
        // Half of each side adds up to the average, so the caller must pass zeroed arrays. Camera
        // channels 0, 1, 2 are paired with X, Y, Z.
        camera[c][k] += 0.5 * raw[c];
        known[c][k] += 0.5 * xyz[order[k]][c];
      }
    }
  }
  return kQsaOk;
}

// Gain and offset cancel out of the ratio of grey differences, so gamma can be found alone. Camera
// greys 200, 100, 50 give 0.667 at gamma 1 and (40000 - 10000) / (40000 - 2500) = 0.8 at gamma 2;
// a reference ratio of 0.8 thus yields gamma 2. Gain and offset then follow from the two brighter
// greys.
QsaStatus FitTone(const double camera[3], const double known[3], ChannelFit* f) {
  const double ratio = (known[0] - known[1]) / (known[0] - known[2]);
  double samples[3] = {camera[0], camera[1], camera[2]};
  QsaBisect(GammaRatioAt, ratio, 1.0, 4.0, 1000, &f->gamma, samples);
  // Written as a negated comparison so that a NaN, such as from equal reference greys, is rejected
  // too.
  if (!(std::fabs(ratio - QsaGammaRatio(f->gamma, samples)) <= 1e-6) || f->gamma < 0.5 || f->gamma > 4)
    return kQsaPatchCountsDiffer;
  f->gain = (known[0] - known[1]) / (std::pow(camera[0], f->gamma) - std::pow(camera[1], f->gamma));
  f->offset = known[0] - f->gain * std::pow(camera[0], f->gamma);
  f->darkValue = camera[2];
  f->darkReference = known[2];
  return std::isfinite(f->gain) && std::isfinite(f->offset) ? QsaStatus(kQsaOk) : QsaStatus(kQsaPatchCountsDiffer);
}

bool OnBorder(const ChartGrid& g, int row, int column) {
  return column == 0 || column == g.rowLength - 1 || row == 0 || row == g.rows - 1;
}

// Border patches whose reference Y exceeds 0.9 of the brightest border Y.
QsaStatus WhitePatches(const QsaMeasData* reference, const ChartGrid& g, std::vector<int>* rows,
                       std::vector<int>* columns) {
  std::vector<double> ys;
  std::vector<int> cells;
  double xyz[10];
  for (int row = 0; row < g.rows; ++row)
    for (int column = 0; column < g.rowLength; ++column) {
      if (!OnBorder(g, row, column)) continue;
      QsaStatus status = QsaGetChartPatchColor(reference, column, row, xyz, kQsaSigXYZ);
      if (status != kQsaOk) return status;
      ys.push_back(xyz[1]);
      // Row and column are packed into one number and split again below: with 12 patches a row,
      // row 3 column 5 is 41, and 41 / 12 = 3, 41 % 12 = 5.
      cells.push_back(row * g.rowLength + column);
    }
  const double top = *std::max_element(ys.begin(), ys.end());
  for (size_t i = 0; i < ys.size(); ++i)
    if (ys[i] > 0.9 * top) {
      rows->push_back(cells[i] / g.rowLength);
      columns->push_back(cells[i] % g.rowLength);
    }
  // Patches in a single row or column cannot fix the slope across it, so no plane could be fitted.
  // An empty choice also counts as one row and is refused here.
  const bool oneRow = std::all_of(rows->begin(), rows->end(), [&](int r) { return r == rows->front(); });
  const bool oneColumn = std::all_of(columns->begin(), columns->end(), [&](int c) { return c == columns->front(); });
  return oneRow || oneColumn ? QsaStatus(kQsaPatchCountsDiffer) : QsaStatus(kQsaOk);
}

QsaStatus FitPlanes(const QsaMeasData* device, const std::vector<int>& rows, const std::vector<int>& columns,
                    ChannelFit fits[3]) {
  const int n = static_cast<int>(rows.size());
  // Both arrays are stored in blocks of n: the basis as rows, columns and ones, the values as one
  // block per channel.
  std::vector<double> basis(3 * static_cast<size_t>(n)), values(3 * static_cast<size_t>(n)), weights(n, 1.0);
  std::vector<double> raw(std::max<int>(device->channels, 10));
  for (int i = 0; i < n; ++i) {
    QsaStatus status = QsaGetChartPatchColor(device, columns[i], rows[i], raw.data(), kRawValues);
    if (status != kQsaOk) return status;
    basis[i] = rows[i];
    basis[n + i] = columns[i];
    basis[2 * n + i] = 1;
    for (int c = 0; c < 3; ++c) values[c * n + i] = Linearise(fits[c], raw[c]);
  }
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < n; ++i) fits[c].mean += values[c * n + i] / n;
    QsaStatus status =
        QsaWeightedLeastSquares(3, n, basis.data(), &values[c * n], weights.data(), fits[c].plane, false, false);
    if (status != kQsaOk || fits[c].plane[2] == 0) return kQsaPatchCountsDiffer;
  }
  return kQsaOk;
}

// Goes to linear light, scales there and comes back. Below the darkest grey a straight line
// through zero replaces the curve: with darkValue 50 and darkReference 10, v = 25 becomes 5; mean
// 60 over light 50 makes it 6, which returns as 30.
double CorrectValue(const ChannelFit& f, double v, int row, int column) {
  double t = v > f.darkValue ? Linearise(f, v) : v * f.darkReference / f.darkValue;
  const double light = f.plane[0] * row + f.plane[1] * column + f.plane[2];
  // Where the plane falls to zero or below, the value stays unscaled instead of being divided by
  // it.
  if (light > 0) t *= f.mean / light;
  // With a positive gain, t > offset keeps the base of the power positive; a negative one would
  // give NaN.
  const double out = t > f.darkReference && t > f.offset ? std::pow((t - f.offset) / f.gain, 1 / f.gamma)
                                                         : t / f.darkReference * f.darkValue;
  return std::clamp(out, 0.0, 255.0);
}

QsaStatus CorrectPatches(QsaMeasData* device, const ChartGrid& g, const ChannelFit fits[3]) {
  std::vector<double> raw(std::max<int>(device->channels, 10));
  for (int row = 0; row < g.rows; ++row)
    for (int column = 0; column < g.rowLength; ++column) {
      int index = 0;
      QsaStatus status = PatchIndex(device, column, row, &index);
      if (status == kQsaOk) status = QsaMeasDataGetRow(device, index, raw.data());
      if (status != kQsaOk) return status;
      // Channels beyond the first three are written back as they were read.
      for (int c = 0; c < 3; ++c) raw[c] = CorrectValue(fits[c], raw[c], row, column);
      status = QsaMeasDataSetRow(device, index, raw.data());
      if (status != kQsaOk) return status;
    }
  return kQsaOk;
}

// Moves the inner patches to the front (each target lies before its source).
QsaStatus RemoveBorder(QsaMeasData* set, const ChartGrid& g) {
  std::vector<double> raw(std::max<int>(set->channels, 10));
  const int inner = g.rowLength - 2;
  for (int row = 1; row < g.rows - 1; ++row)
    for (int column = 1; column < g.rowLength - 1; ++column) {
      int index = 0;
      QsaStatus status = PatchIndex(set, column, row, &index);
      if (status == kQsaOk) status = QsaMeasDataGetRow(set, index, raw.data());
      // With rows of 5, inner is 3: row 1 column 1 moves to index 0 and row 2 column 1 to index 3.
      if (status == kQsaOk) status = QsaMeasDataSetRow(set, (row - 1) * inner + column - 1, raw.data());
      if (status != kQsaOk) return status;
    }
  // Count and row length change after the loop, because PatchIndex needs the old layout to find
  // the sources.
  QsaStatus status = QsaMeasDataSetCount(set, inner * (g.rows - 2));
  if (status == kQsaOk) set->rowLength = static_cast<uint16_t>(inner);
  return status;
}

QsaStatus CheckSets(const QsaMeasData* device, const QsaMeasData* reference, ChartGrid* g) {
  if (!device || !reference) return kQsaBadArgument;
  if (QsaMeasDataGetColorSpace(device) != kQsaSigRGB) return kQsaNoConversion;
  if (QsaMeasDataGetCount(device) != QsaMeasDataGetCount(reference) ||
      QsaMeasDataGetRowLength(device) != QsaMeasDataGetRowLength(reference))
    return kQsaPatchCountsDiffer;
  g->count = QsaMeasDataGetCount(device);
  g->rowLength = QsaMeasDataGetRowLength(device);
  // Tested before the division below, which a row length of zero would break.
  if (g->rowLength < 3) return kQsaBadArgument;
  g->rows = g->count / g->rowLength;
  return g->rows < 3 ? QsaStatus(kQsaBadArgument) : QsaStatus(kQsaOk);
}

}  // namespace

double QsaGammaRatio(double gamma, const double uvw[3]) {
  const double u = std::pow(uvw[0], gamma);
  return (u - std::pow(uvw[1], gamma)) / (u - std::pow(uvw[2], gamma));
}

QsaStatus QsaGetChartPatchColor(const QsaMeasData* set, int column, int row, double* out, int32_t space) {
  int index = 0;
  QsaStatus status = PatchIndex(set, column, row, &index);
  if (status != kQsaOk) return status;
  if (space == kRawValues) return QsaMeasDataGetRow(set, index, out);
  double values[10];
  status = QsaMeasDataGetPatch(set, index, values);
  QsaColorRec converted{};
  if (status == kQsaOk)
    status = QsaColorConvert(QsaMeasDataGetColorSpace(set), values, static_cast<icColorSpaceSignature>(space),
                             &converted);
  // On the converting path out is written only after success.
  if (status == kQsaOk) std::copy(converted.value, converted.value + 3, out);
  return status;
}

QsaStatus QsaCompensateCameraChart(QsaMeasData* deviceSet, QsaMeasData* referenceSet, bool removeBorder) {
  ChartGrid grid;
  QsaStatus status = CheckSets(deviceSet, referenceSet, &grid);
  double camera[3][3] = {}, known[3][3] = {};
  if (status == kQsaOk) status = GreySamples(deviceSet, referenceSet, grid, camera, known);
  ChannelFit fits[3];
  for (int c = 0; c < 3 && status == kQsaOk; ++c) status = FitTone(camera[c], known[c], &fits[c]);
  std::vector<int> rows, columns;
  if (status == kQsaOk) status = WhitePatches(referenceSet, grid, &rows, &columns);
  if (status == kQsaOk) status = FitPlanes(deviceSet, rows, columns, fits);
  if (status == kQsaOk) status = CorrectPatches(deviceSet, grid, fits);
  if (status == kQsaOk && removeBorder) status = RemoveBorder(deviceSet, grid);
  // Both sets lose the same border, so their patches still correspond by index.
  if (status == kQsaOk && removeBorder) status = RemoveBorder(referenceSet, grid);
  return status;
}
