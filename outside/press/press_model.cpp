/*
 * Turns a parameter text into a press, and CMYK colours into reflectance, XYZ and CIELAB. Parse
 * collects the items by name, checks those it needs and has the sixteen primaries made, so
 * Reflectance only weighs finished spectra. Parse must succeed before a model is asked for a
 * colour, as the primaries are filled nowhere else. The colour functions share one table of band
 * weights, built at first use.
 */
#include "outside/press/press_model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "outside/press/press_data.h"

namespace {

constexpr int kInks = 4;
constexpr int kPrintOrder[kInks] = {1, 2, 3, 0};  // the place of C, M, Y, K on the press: K first

// The values of each item of a parameter text, by its name ("ink C" for an ink).
bool ReadItems(const std::string& text, std::map<std::string, std::vector<double>>* items, std::string* error) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line.rfind("press-model 1", 0) != 0) {
    *error = "not a press model: the first line is not \"press-model 1\"";
    return false;
  }
  for (int number = 2; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::string name, ink;
    if (!(words >> name) || name[0] == '#') continue;
    if (name == "ink" && !(words >> ink)) ink = "?";
    if (!ink.empty()) name += " " + ink;
    std::vector<double> values;
    for (double v; words >> v;) values.push_back(v);
    // Reading stops at the first word that is no number: in "0.5 x" the x is left unread, so eof()
    // is false and the line is refused.
    if (!words.eof() || !std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
      *error = "line " + std::to_string(number) + " (" + name + ") holds something other than numbers";
      return false;
    }
    (*items)[name] = values;
  }
  return true;
}

// Copies the item's values; false with a message unless it has count of
// them, each within low..high.
bool Take(const std::map<std::string, std::vector<double>>& items, const std::string& name, size_t count, double low,
          double high, double* out, std::string* error) {
  const auto found = items.find(name);
  if (found == items.end() || found->second.size() != count) {
    *error = "\"" + name + "\" needs " + std::to_string(count) + " values";
    return false;
  }
  for (double v : found->second) {
    if (v < low || v > high) {
      *error = "\"" + name + "\" holds a value outside " + std::to_string(low) + " .. " + std::to_string(high);
      return false;
    }
  }
  std::copy(found->second.begin(), found->second.end(), out);
  return true;
}

struct Weights {
  PressSpectrum xyz[3] = {};
  double white[3] = {0, 0, 0};
  Weights() {
    std::istringstream in(kPressWeightsText);
    std::string line;
    int band = 0;
    // The band limit keeps surplus rows from running past the arrays; nm is read only to step over
    // it.
    while (std::getline(in, line) && band < kPressBands) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      double nm = 0;
      words >> nm >> xyz[0][band] >> xyz[1][band] >> xyz[2][band];
      ++band;
    }
    for (int k = 0; k < 3; ++k)
      for (double w : xyz[k]) white[k] += w;
  }
};

const Weights& TheWeights() {
  static const Weights weights;
  return weights;
}

// The two branches meet at t = 216/24389: the line gives (8 + 16) / 116 = 6/29, as does the cube
// root, and there LabFInverse switches too.
double LabF(double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; }
double LabFInverse(double f) { return f > 6.0 / 29 ? f * f * f : (116 * f - 16) * 27 / 24389; }

}  // namespace

const PressModel& PressModel::Fogra39L() {
  static const PressModel model = [] {
    PressModel m;
    std::string error;
    Parse(kFogra39LPressText, &m, &error);
    return m;
  }();
  return model;
}

bool PressModel::Parse(const std::string& text, PressModel* model, std::string* error) {
  std::map<std::string, std::vector<double>> items;
  if (!ReadItems(text, &items, error)) return false;
  PressModel m;
  static const char* const kInkNames[kInks] = {"ink C", "ink M", "ink Y", "ink K"};
  // The first failing Take ends the chain, so its message stands. The twelve spread values lie ink
  // by ink: the fifth is spread_[1][1], for M.
  bool ok = Take(items, "paper", kPressBands, 0, 1, m.paper_.data(), error) &&
            Take(items, "brightener", kPressBands, 0, 1, m.brightener_.data(), error) &&
            Take(items, "uv", kInks, 0, 1, m.uv_, error) && Take(items, "trapping", kInks, 0.1, 2, m.trapping_, error) &&
            Take(items, "yule_nielsen", 1, 1, 100, &m.yuleNielsen_, error) &&
            Take(items, "surface", 1, 0, 0.2, &m.surface_, error) &&
            Take(items, "spread", 3 * kInks, -10, 10, &m.spread_[0][0], error);
  for (int i = 0; ok && i < kInks; ++i) ok = Take(items, kInkNames[i], kPressBands, 1e-6, 1, m.ink_[i].data(), error);
  if (!ok) return false;
  m.MakePrimaries();
  *model = m;
  return true;
}

// The primary of the ink set j (bit i: ink i printed): the paper's light
// passes each film twice, the brightener's once, and the exciting
// ultraviolet once on its way down.  An ink printed onto an earlier one
// keeps its trapping share of the film.
void PressModel::MakePrimaries() {
  // For j = 5, C and Y are printed: C has nothing beneath and keeps film 1, Y comes later and gets
  // trapping_[2]. An ink outside the set has film 0, and pow(x, 0) = 1 leaves the products alone.
  for (int j = 0; j < 16; ++j) {
    double film[kInks] = {};
    for (int i = 0; i < kInks; ++i) {
      if (!(j >> i & 1)) continue;
      bool under = false;
      for (int k = 0; k < kInks; ++k) under |= (j >> k & 1) && kPrintOrder[k] < kPrintOrder[i];
      film[i] = under ? trapping_[i] : 1.0;
    }
    double uvOnce = 1;
    for (int i = 0; i < kInks; ++i) uvOnce *= std::pow(uv_[i], film[i]);
    for (int b = 0; b < kPressBands; ++b) {
      double once = 1;
      for (int i = 0; i < kInks; ++i) once *= std::pow(ink_[i][b], film[i]);
      primaries_[j].paperPart[b] = paper_[b] * once * once;
      primaries_[j].brightenerPart[b] = brightener_[b] * uvOnce * once;
    }
  }
}

void PressModel::EffectiveAreas(const double cmyk[4], double areas[4]) const {
  for (int i = 0; i < kInks; ++i) {
    const double a = std::clamp(cmyk[i] / 100.0, 0.0, 1.0), u = 2 * a - 1;
    // The factor a * (1 - a) makes the gain vanish at 0 and 100 percent. With a = 0.25 and spread
    // 0.4, 0.2, 0, u is -0.5, the gain 0.1875 * 0.3 = 0.05625 and the area 0.30625. The clamp
    // below keeps large coefficients from making Demichel's weights negative.
    const double gain = a * (1 - a) * (spread_[i][0] + spread_[i][1] * u + spread_[i][2] * u * u);
    areas[i] = std::clamp(a + gain, 0.0, 1.0);
  }
}

PressSpectrum PressModel::Reflectance(const double cmyk[4], double uvShare) const {
  double areas[kInks];
  EffectiveAreas(cmyk, areas);
  PressSpectrum sum{};
  for (int j = 0; j < 16; ++j) {
    double w = 1;
    // The sixteen weights add up to 1: areas of 0.5 for C and 0.2 for M alone give 0.4 bare, 0.4
    // C, 0.1 M and 0.1 both.
    for (int i = 0; i < kInks; ++i) w *= (j >> i & 1) ? areas[i] : 1 - areas[i];
    if (w == 0) continue;
    for (int b = 0; b < kPressBands; ++b) {
      const double r = primaries_[j].paperPart[b] + uvShare * primaries_[j].brightenerPart[b];
      // Averages the n-th roots; the power n follows after the loop. With n = 2, equal halves of
      // 0.81 and 0.01 give 0.5 * 0.5 = 0.25, where a plain average gives 0.41.
      sum[b] += w * std::pow(r, 1 / yuleNielsen_);
    }
  }
  for (double& r : sum) r = surface_ + std::pow(r, yuleNielsen_);
  return sum;
}

void PressXyz(const PressSpectrum& reflectance, double xyz[3]) {
  const Weights& w = TheWeights();
  for (int k = 0; k < 3; ++k) {
    xyz[k] = 0;
    for (int b = 0; b < kPressBands; ++b) xyz[k] += w.xyz[k][b] * reflectance[b];
  }
}

const double* PressWhite() { return TheWeights().white; }

void PressLab(const double xyz[3], double lab[3]) {
  const double* white = PressWhite();
  const double fx = LabF(xyz[0] / white[0]), fy = LabF(xyz[1] / white[1]), fz = LabF(xyz[2] / white[2]);
  lab[0] = 116 * fy - 16;
  lab[1] = 500 * (fx - fy);
  lab[2] = 200 * (fy - fz);
}

// Undoes PressLab with the same white: fx = fy + a / 500 and fz = fy - b / 200.
void PressXyzOfLab(const double lab[3], double xyz[3]) {
  const double* white = PressWhite();
  const double fy = (lab[0] + 16) / 116;
  xyz[0] = white[0] * LabFInverse(fy + lab[1] / 500);
  xyz[1] = white[1] * LabFInverse(fy);
  xyz[2] = white[2] * LabFInverse(fy - lab[2] / 200);
}

const PressSpectrum* PressWeights() { return TheWeights().xyz; }
