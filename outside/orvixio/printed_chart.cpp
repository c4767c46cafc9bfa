/*
 * Turns a printed chart into simulated instrument readings. Load fills the press model and the
 * patch list; the lookups then go from strip and position to an index, a reflectance spectrum and
 * CIELAB. Until a load succeeds the patch list is empty, so lookups by index give bare paper. The
 * noise source scatters a reading in CIELAB and carries the shift back into its spectrum.
 */
#include "outside/orvixio/printed_chart.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "colorlib/measure/meas_loaders.h"
#include "colorlib/numeric/numeric_kernel.h"

// Press and patches are read into locals and moved into the members only once both have succeeded,
// which keeps a failed load from leaving a half-replaced chart.
QsaStatus PrintedChart::Load(const std::string& pressPath, const std::string& chartPath, int stripLength) {
  if (stripLength < 1) return kQsaBadArgument;
  PressModel press = PressModel::Fogra39L();
  if (!pressPath.empty()) {
    std::ifstream file(pressPath);
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    // A failed open leaves the stream in its failed state, so testing after the read still catches
    // it.
    if (!file) return kQsaOpenFailed;
    if (!PressModel::Parse(text.str(), &press, &error)) return kQsaUnreadableText;
  }
  std::vector<Patch> patches;
  const QsaStatus status = ReadPatches(chartPath.empty() ? OrvixIODefaultChartFile() : chartPath, &patches);
  if (status != kQsaOk) return status;
  press_ = press;
  patches_ = std::move(patches);
  stripLength_ = stripLength;
  loaded_ = true;
  return kQsaOk;
}

QsaStatus PrintedChart::ReadPatches(const std::string& path, std::vector<Patch>* patches) {
  QsaMeasData* read = nullptr;
  QsaStatus status = QsaMeasDataLoadText(path.c_str(), kQsaSigCMYK, false, false, &read);
  // Takes ownership before the status test, so that the early returns below release the set too.
  QsaMeasDataPtr set(read);
  if (status != kQsaOk) return status;
  patches->resize(QsaMeasDataGetCount(set.get()));
  for (size_t i = 0; i < patches->size(); ++i) {
    double values[10] = {};
    status = QsaMeasDataGetPatch(set.get(), int(i), values);
    if (status != kQsaOk) return status;
    for (int k = 0; k < 4; ++k) (*patches)[i].cmyk[k] = values[k];
  }
  return kQsaOk;
}

int PrintedChart::PatchAt(int strip, int position) const {
  if (strip < 0 || position < 0 || position >= stripLength_) return -1;
  // With strips of 10, strip 2 position 3 is index 23; a chart of 23 patches ends at 22, so that
  // place gives -1.
  const long index = long(strip) * stripLength_ + position;
  return index < PatchCount() ? int(index) : -1;
}

PressSpectrum PrintedChart::PatchReflectance(int index) const {
  static const double paper[4] = {0, 0, 0, 0};
  return press_.Reflectance(index >= 0 && index < PatchCount() ? patches_[index].cmyk : paper);
}

void PrintedChart::PrinterLab(const double cmyk[4], double lab[3]) const {
  double xyz[3];
  PressXyz(press_.Reflectance(cmyk), xyz);
  PressLab(xyz, lab);
}

void PrintedChart::PatchLab(int index, double lab[3]) const {
  double xyz[3];
  PressXyz(PatchReflectance(index), xyz);
  PressLab(xyz, lab);
}

const char* OrvixIODefaultChartFile() {
#ifdef _WIN32
  return "Z:/usr/share/color/icc/FOGRA39L.ti3";
#else
  return "/usr/share/color/icc/FOGRA39L.ti3";
#endif
}

void MeasurementNoise::Apply(double lab[3]) {
  // Returns before drawing, so a silent source does not advance its generator.
  if (sigma_ <= 0) return;
  for (int k = 0; k < 3; ++k) lab[k] += normal_(generator_);
}

// The spectrum moves by the mix of the three band weights (X, Y, Z) that
// takes its colour to the scattered one.
void MeasurementNoise::Apply(PressSpectrum* reflectance) {
  if (sigma_ <= 0) return;
  double xyz[3], lab[3], target[3];
  PressXyz(*reflectance, xyz);
  PressLab(xyz, lab);
  Apply(lab);
  PressXyzOfLab(lab, target);
  const PressSpectrum* w = PressWeights();
  double gram[9], inverse[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Adding c times the weights to the spectrum moves XYZ by gram times c, so the inverse gives
      // the mix for a wanted XYZ shift.
      gram[3 * i + j] = 0;
      for (int b = 0; b < kPressBands; ++b) gram[3 * i + j] += w[i][b] * w[j][b];
    }
  // Without an inverse the reading stays unscattered.
  if (QsaMatrix3Invert(gram, inverse) != kQsaOk) return;
  double c[3];
  for (int i = 0; i < 3; ++i)
    c[i] = inverse[3 * i] * (target[0] - xyz[0]) + inverse[3 * i + 1] * (target[1] - xyz[1]) +
           inverse[3 * i + 2] * (target[2] - xyz[2]);
  for (int b = 0; b < kPressBands; ++b) (*reflectance)[b] += c[0] * w[0][b] + c[1] * w[1][b] + c[2] * w[2][b];
}
