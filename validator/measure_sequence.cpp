/*
 * Turns instrument readings of displayed colours into colour differences from what the display's
 * profile predicts. Construction reads the profile's adaptation matrix and the colour it gives
 * black; the measured white and black must then be set before the first sample is added. Each
 * reading is adapted by the matrix, scaled between the two blacks and whites, converted to Lab and
 * compared with the profile's Lab for the same RGB. Averages and result rows come from the samples
 * stored that way.
 */
#include "validator/measure_sequence.h"

#include <cmath>

#include "colorlib/icc/profile_file.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/color_space_codes.h"
#include "metrics/ochra/ochra_service.h"
#include "metrics/utilities/exceptions.h"
#include "validator/profile_location.h"
#include "validator/reference_file.h"

using Norvane::Ochra::KvColorVector;
using Norvane::Ochra::OchraService;
using Norvane::Utilities::Exceptions::RuntimeException;
using Norvane::Utilities::FileSystem::File;

namespace {

// The D50 white on the scale Y = 100; a reading equal to the measured white lands exactly here.
const double kPcsWhite[3] = {96.42, 100.0, 82.49};

void Values(const KvColorVector& v, double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = v[i];
}

// The formula's name travels with the colour as a measure condition, which is how AddSample asks
// for two kinds of difference from one target.
KvColorVector WithFormula(KvColorVector lab, const char* formula) {
  lab.GetMeasureConditions().SetMeasureCondition("ColorSpaceDescription.DeltaEFormula", formula);
  return lab;
}

// The field pointer lets both averages share one loop; with no samples the result is 0.0 / 0.0,
// which is NaN.
double Mean(const std::vector<MeasureSample>& samples, float MeasureSample::*field) {
  double sum = 0.0;
  for (const MeasureSample& s : samples) sum += s.*field;
  return sum / double(samples.size());
}

}  // namespace

MeasureSequence::MeasureSequence(const File& profile, const std::string& instrument)
    : converter_(std::make_unique<RGB2LabConverter>(profile)),
      profile_{profile.GetName(), ReadWholeFile(profile)},
      instrument_(instrument) {
  LoadChromaticAdaptation();
  LoadProfileBlack();
}

// The bytes are held once, by the run.
MeasureSequence::MeasureSequence(const std::string& profileName, std::string profileBytes,
                                 const std::string& instrument)
    : profile_{profileName, std::move(profileBytes)}, instrument_(instrument) {
  // Built from the member, since the parameter's bytes have been moved out by now, and before the
  // two loads, which both use the converter.
  converter_ = std::make_unique<RGB2LabConverter>(profile_.bytes);
  LoadChromaticAdaptation();
  LoadProfileBlack();
}

// The profile's 'chad' matrix: nine s15Fixed16 numbers after the type.
void MeasureSequence::LoadChromaticAdaptation() {
  const std::string path = converter_->GetFile().GetAbsoluteName();
  QsaProfileLocation location;
  QsaProfileRec* profile = nullptr;
  if (!ProfileLocationOfPath(path, &location) || QsaICCOpenProfile(&profile, &location) != 0 || !profile)
    throw RuntimeException("Unable to open profile", "");
  uint32_t values[9];
  const uint32_t length = sizeof values;
  // Offset 8 skips the four-byte type signature and the four reserved bytes before the numbers.
  const QsaStatus status = QsaICCReadTagBytes(profile, QsaFourCC("chad"), 8, &length, values);
  // Freed before the status is looked at, so that the throw below does not leak the open profile.
  QsaICCFreeProfile(profile);
  if (status != 0) throw RuntimeException("icSigChromaticAdaptationTag not found", "");
  // The format stores a number times 65536, so 1.0 is held as 65536; the nine are kept row by row,
  // as Adapt reads them.
  for (int i = 0; i < 9; ++i) adaptation_[i] = QsaFixed16ToDouble(values[i]);
}

// The colour the profile gives its black, in the connection space (D50,
// white Y = 100): the measured black is taken there, so that a display
// that still shows its profile's colours measures as them, whether the
// profile's colours keep the display's black or start at zero.
void MeasureSequence::LoadProfileBlack() {
  const KvColorVector lab = converter_->Convert(RGBTriple{0, 0, 0});
  // Only the first three slots carry Lab; the rest are zero.
  const double values[10] = {lab[0], lab[1], lab[2]};
  QsaColorRec xyz{};
  if (QsaColorConvert(kQsaSigLab, values, kQsaSigXYZ, &xyz) != kQsaOk)
    throw RuntimeException("Invalid Profile", "");
  for (int i = 0; i < 3; ++i) profileBlack_[i] = xyz.value[i];
}

// The two arrays must be different ones: every row reads all of in after earlier rows have written
// to out.
void MeasureSequence::Adapt(const double in[3], double out[3]) const {
  for (int r = 0; r < 3; ++r)
    out[r] = adaptation_[3 * r] * in[0] + adaptation_[3 * r + 1] * in[1] + adaptation_[3 * r + 2] * in[2];
}

// Kept as XYZ; a new white or black affects later samples only, as stored ones are not computed
// again.
void MeasureSequence::SetWhitePoint(const KvColorVector& white) {
  whitePoint_ = std::make_shared<KvColorVector>(OchraService().GetVector(white, "CIEXYZ"));
}

void MeasureSequence::SetBlackPoint(const KvColorVector& black) {
  blackPoint_ = std::make_shared<KvColorVector>(OchraService().GetVector(black, "CIEXYZ"));
}

void MeasureSequence::AddSample(const RGBTriple& displayed, const KvColorVector& measured) {
  if (!whitePoint_ || !blackPoint_) throw RuntimeException("White or black point missing", "");
  const OchraService service;
  MeasureSample sample;
  sample.displayed = displayed;
  sample.targetLab = converter_->Convert(displayed);
  sample.measuredXYZ = service.GetVector(measured, "CIEXYZ");
  double m[3], w[3], k[3], ka[3], wr[3], mr[3];
  Values(sample.measuredXYZ, m);
  Values(*whitePoint_, w);
  Values(*blackPoint_, k);
  Adapt(k, ka);
  Adapt(w, wr);
  Adapt(m, mr);
  float relative[3];
  // Each channel is mapped linearly: adapted black goes to the profile's black, adapted white to
  // the D50 white. With profile black 0.2, adapted black 0.5, white 200.5 and a reading of 100.5,
  // Y becomes 0.2 + 100 * 99.8 / 200 = 50.1. A channel whose white equals its black divides by
  // zero.
  for (int i = 0; i < 3; ++i)
    relative[i] = float(profileBlack_[i] + (mr[i] - ka[i]) * (kPcsWhite[i] - profileBlack_[i]) / (wr[i] - ka[i]));
  sample.relativeXYZ = KvColorVector(relative[0], relative[1], relative[2], whitePoint_->GetMeasureConditions());
  // The conditions are taken from the white point, but the values are now relative to D50, so the
  // illumination is set to match before the Lab conversion.
  sample.relativeXYZ.GetMeasureConditions().SetMeasureCondition("Colorimetric.Illumination", "D50");
  sample.measuredLab = service.GetVector(sample.relativeXYZ, "CIELab");
  sample.deltaE = service.GetDeltaE(WithFormula(sample.targetLab, "CIELab"), sample.measuredLab);
  sample.deltaE2000 = service.GetDeltaE(WithFormula(sample.targetLab, "2000"), sample.measuredLab);
  // Checked before the sample is stored: a single NaN would turn the averages into NaN, and a
  // throw here leaves the earlier samples as they were.
  if (!std::isfinite(sample.deltaE) || !std::isfinite(sample.deltaE2000))
    throw RuntimeException("Invalid measurement", "");
  samples_.push_back(sample);
}

double MeasureSequence::GetAverageDeltaE() const { return Mean(samples_, &MeasureSample::deltaE); }
double MeasureSequence::GetAverageDeltaE2000() const { return Mean(samples_, &MeasureSample::deltaE2000); }

// Rows follow the order in which samples were added; without samples the list is empty.
std::vector<ResultRow> MeasureSequence::GetResults() const {
  const OchraService service;
  std::vector<ResultRow> rows;
  for (const MeasureSample& s : samples_)
    rows.push_back(ResultRow{s.displayed, service.GetVector(s.targetLab, "CIELab"),
                             service.GetVector(s.measuredLab, "CIELab"), s.deltaE, s.deltaE2000});
  return rows;
}
