/*
 * Keeps curves of J and M over hue, sampled every 0.1 degree, and reads them by linear
 * interpolation. Filling sorts scattered samples by hue, closes the curve at the 0/360 seam and
 * resamples it.
 */
#include "engine/gamut/hue_table.h"

#include <algorithm>
#include <numeric>

#include "colorlib/numeric/numeric_kernel.h"

namespace {

// Corrects by one turn only, so hues must lie from -360 to below 720.
double Wrap(double h) {
  if (h < 0) return h + 360;
  if (h >= 360) return h - 360;
  return h;
}

// Hue 12.34 gives x 123.4, hence 0.6 of entry 123 plus 0.4 of entry 124. Entry 3601 exists so that
// k + 1 stays valid at k 3600.
double Lookup(const std::vector<double>& curve, double h) {
  double x = 10 * Wrap(h);
  int k = std::clamp(static_cast<int>(x), 0, 3600);
  double f = x - k;
  return (1 - f) * curve[k] + f * curve[k + 1];
}

}  // namespace

void TsmHueTableInit(TsmHueTable* table) {
  *table = TsmHueTable();
  table->hue.assign(3602, 0);
  table->J.assign(3602, 0);
  table->M.assign(3602, 0);
  for (int i = 0; i < 3602; ++i) table->hue[i] = 0.1 * i;
}

double TsmHueTableJ(const TsmHueTable& table, double h) { return Lookup(table.J, h); }
double TsmHueTableM(const TsmHueTable& table, double h) { return Lookup(table.M, h); }
double TsmHueTableHue(const TsmHueTable& table, double h) { return Lookup(table.hue, h); }

QsaStatus TsmHueTableFill(TsmHueTable* table, const double* J, const double* M, const double* hues, int count,
                          icColorSpaceSignature code) {
  if (table->J.size() < 3602) TsmHueTableInit(table);
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Wrap(hues[a]) < Wrap(hues[b]); });
  // Hue 0 and hue 360 carry the value where the curve crosses the seam.
  std::vector<double> h(1, 0.0), j(1, 0.0), m(1, 0.0);
  for (int i : order) {
    h.push_back(Wrap(hues[i]));
    j.push_back(J[i]);
    m.push_back(M[i]);
  }
  if (count > 0) {
    h.push_back(hues[0] + 360);
    j.push_back(J[0]);
    m.push_back(M[0]);
    const int n = static_cast<int>(h.size()) - 1;
    // The placeholder at index 0 is skipped. Samples at 10 and 350 with J 40 and 60 get a closing
    // point at 370 with J 40, so both ends receive 50.
    double j360 = QsaTableInterpolateLinear(n, h.data() + 1, j.data() + 1, 360);
    double m360 = QsaTableInterpolateLinear(n, h.data() + 1, m.data() + 1, 360);
    j.front() = j.back() = j360;
    m.front() = m.back() = m360;
    h.back() = 360;
  }
  const int n = static_cast<int>(h.size());
  double sum = 0;
  for (int i = 0; i <= 3600; ++i) {
    table->J[i] = count ? QsaTableInterpolateLinear(n, h.data(), j.data(), 0.1 * i) : 0;
    table->M[i] = count ? QsaTableInterpolateLinear(n, h.data(), m.data(), 0.1 * i) : 0;
    sum += table->M[i];
  }
  table->J[3601] = table->J[1];
  table->M[3601] = table->M[1];
  table->meanM = sum / 3601;
  table->code = code;
  return kQsaOk;
}

// Each primary becomes a plateau: hue 40 with width 5 gives equal J and M at 35, 40 and 45.
QsaStatus TsmHueTableFillFromPrimaries(TsmHueTable* table, const double (*primaries)[3], const double* widths) {
  double J[18], M[18], h[18];
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 3; ++k) {
      J[3 * i + k] = primaries[i][0];
      M[3 * i + k] = primaries[i][1];
      h[3 * i + k] = primaries[i][2] + (k - 1) * widths[i];
    }
  return TsmHueTableFill(table, J, M, h, 18, table->code);
}
