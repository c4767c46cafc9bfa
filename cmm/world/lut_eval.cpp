// One colour through the lookup-table model of a step.
#include <algorithm>
#include <cstring>

#include "cmm/world/color_world.h"
#include "colorlib/numeric/numeric_kernel.h"

namespace {

void ThroughCurves(const QsaCurveSet& set, int count, double* v) {
  if (!set.active) return;
  for (int i = 0; i < count; ++i) v[i] = QsaCurveSetEvaluate(&set, i, v[i]);
}

void ThroughMatrix(const QsaLutModel& m, bool offsets, double* v) {
  double r[3];
  for (int i = 0; i < 3; ++i) {
    r[i] = m.matrix[3 * i] * v[0] + m.matrix[3 * i + 1] * v[1] + m.matrix[3 * i + 2] * v[2];
    if (offsets) r[i] += m.matrix[9 + i];
  }
  for (int i = 0; i < 3; ++i) v[i] = QsaClamp(r[i], 0, 1);
}

// The grid, when present; c becomes the output channel count.
void ThroughGrid(const QsaLutModel& m, bool middle, double* v, int* c) {
  if (!m.clutPresent) return;
  if (middle) QsaClutInterpolate(&m, v, v);
  *c = m.outputChannels;
}

// The output curves see outputChannels values, else 6022.
QsaStatus ThroughOutputCurves(const QsaLutModel& m, uint32_t flags, int c, double* v) {
  if (!QsaStageRuns(flags, kQsaStageOutput) || !m.outputCurves.active) return kQsaOk;
  if (c != m.outputChannels) return kQsaCurveChannelMismatch;
  ThroughCurves(m.outputCurves, c, v);
  return kQsaOk;
}

QsaStatus EvalAToB(const QsaLutModel& m, uint32_t flags, double* v) {
  int c = m.inputChannels;
  if (QsaStageRuns(flags, kQsaStageInput)) ThroughCurves(m.inputCurves, c, v);
  const bool middle = QsaStageRuns(flags, kQsaStageMiddle);
  ThroughGrid(m, middle, v, &c);
  if (middle) {
    if (m.middleCurves.active) {
      if (c != m.outputChannels) return kQsaCurveChannelMismatch;
      ThroughCurves(m.middleCurves, c, v);
    }
    if (m.matrixPresent) {
      if (c != 3) return m.clutPresent ? kQsaCurveChannelMismatch : kQsaMatrixChannelMismatch;
      ThroughMatrix(m, true, v);
    }
  }
  return ThroughOutputCurves(m, flags, c, v);
}

QsaStatus EvalBToA(const QsaLutModel& m, uint32_t flags, double* v) {
  int c = m.inputChannels;
  if (QsaStageRuns(flags, kQsaStageInput)) ThroughCurves(m.inputCurves, c, v);
  const bool middle = QsaStageRuns(flags, kQsaStageMiddle);
  if (middle) {
    if (m.matrixPresent) {
      if (m.inputChannels != 3) return kQsaMatrixChannelMismatch;
      ThroughMatrix(m, true, v);
    }
    if (m.middleCurves.active) ThroughCurves(m.middleCurves, std::min(3, c), v);
  }
  ThroughGrid(m, middle, v, &c);
  return ThroughOutputCurves(m, flags, c, v);
}

uint16_t ToWord(double v, double scale) { return uint16_t(QsaClamp(v, 0, 1) * scale); }

constexpr double kLegacyLab = 65280.0 / 65535.0;

// What a legacy table does with every colour of a run, looked up once.
struct LegacyRun {
  uint32_t inSpace = 0, outSpace = 0;
  bool adjustIn = false, adjustOut = false;
  bool passed = false;  // a matrix with only the input stage: the words pass
  int inChannels = 0;   // values read from the words
  bool labIn = false, labOut = false;  // in the legacy Lab encoding
};

QsaStatus PlanLegacy(const QsaWorldStep* step, uint32_t flags, uint32_t singleProfile, LegacyRun* r) {
  const QsaLutModel& m = step->model.lut;
  if (QsaStatus s = QsaICCStepSpaces(step, flags, &r->inSpace, &r->outSpace)) return s;
  const bool adjusting = m.legacyVersion && !singleProfile;
  r->adjustIn = QsaStageRuns(flags, kQsaStageInput) && !m.forward && adjusting;
  r->adjustOut = QsaStageRuns(flags, kQsaStageOutput) && m.forward && adjusting;
  r->inChannels = (flags & (kQsaStageInput | kQsaStageMiddle)) ? m.inputChannels : m.outputChannels;
  r->passed = m.matrixPresent && flags == kQsaStageInput;
  // Only 16-bit tables use the legacy Lab encoding (L = 100 at 0xFF00); the
  // 8-bit tables of 'mft1' span L 0..100 and a, b -128..127 like the words.
  const bool legacyLab = m.clutSixteenBit;
  r->labIn = r->inSpace == kQsaSigLab && legacyLab;
  r->labOut = r->outSpace == kQsaSigLab && legacyLab;
  return kQsaOk;
}

// One colour through the table's stages after the incoming adjustment.
QsaStatus EvalLegacyStages(const QsaLutModel& m, const LegacyRun& r, uint32_t flags, uint16_t* w) {
  int c = r.inChannels;
  double v[kQsaMaxChannels] = {};
  for (int i = 0; i < c; ++i) v[i] = r.labIn ? w[i] * kLegacyLab / 65535 : w[i] / 65535.0;
  if (m.matrixPresent && flags != kQsaStageOutput) ThroughMatrix(m, false, v);
  if (QsaStageRuns(flags, kQsaStageInput) && m.inputCurves.active)
    for (int i = 0; i < c; ++i) v[i] = QsaCurveTableLookup(v[i], m.inputCurves.entries[i], m.inputCurves.values + i * m.inputCurves.entries[0]);
  if (QsaStageRuns(flags, kQsaStageMiddle)) {
    QsaClutInterpolate(&m, v, v);
    c = m.outputChannels;
  }
  QsaStatus status = kQsaOk;
  if (QsaStageRuns(flags, kQsaStageOutput) && m.outputCurves.active) {
    if (c != m.outputChannels) status = kQsaCurveChannelMismatch;
    else
      for (int i = 0; i < c; ++i)
        v[i] = QsaCurveTableLookup(v[i], m.outputCurves.entries[i], m.outputCurves.values + i * m.outputCurves.entries[0]);
  }
  for (int i = 0; i < c; ++i) w[i] = r.labOut ? ToWord(std::min(v[i], kLegacyLab), 65790.99609375) : ToWord(v[i], 65535);
  return status;
}

QsaStatus EvalLegacyColors(const QsaWorldStep* step, uint16_t* words, size_t count, uint32_t flags,
                           uint32_t singleProfile) {
  const QsaLutModel& m = step->model.lut;
  LegacyRun r;
  if (QsaStatus s = PlanLegacy(step, flags, singleProfile, &r)) return s;
  for (size_t k = 0; k < count; ++k) {
    uint16_t* w = words + k * kQsaMaxChannels;
    if (r.adjustIn)
      if (QsaStatus s = QsaICCAdjustPerceptualBlack(m.perceptualTables, false, w, r.inSpace)) return s;
    if (r.passed) continue;
    QsaStatus status = EvalLegacyStages(m, r, flags, w);
    if (!status && r.adjustOut) status = QsaICCAdjustPerceptualBlack(m.perceptualTables, true, w, r.outSpace);
    if (status) return status;
  }
  return kQsaOk;
}

QsaStatus EvalModernColors(const QsaLutModel& m, uint16_t* words, size_t count, uint32_t flags) {
  // The input stage alone hands out the input side's channels (a CMYK to
  // Lab table's black among them).
  const int handed = flags == kQsaStageInput ? m.inputChannels : m.outputChannels;
  for (size_t k = 0; k < count; ++k) {
    uint16_t* w = words + k * kQsaMaxChannels;
    double v[kQsaMaxChannels];
    for (int i = 0; i < kQsaMaxChannels; ++i) v[i] = w[i] / 65535.0;
    QsaStatus s = m.forward ? EvalAToB(m, flags, v) : EvalBToA(m, flags, v);
    for (int i = 0; i < handed; ++i) w[i] = ToWord(v[i], 65535);
    if (s) return s;
  }
  return kQsaOk;
}

}  // namespace

QsaStatus QsaICCEvalLutColors(const QsaWorldStep* step, uint16_t* words, size_t count, uint32_t flags,
                              uint32_t singleProfile) {
  const QsaLutModel& m = step->model.lut;
  if (m.inputChannels == 0) return kQsaOk;  // a tag of another type: colours pass unchanged
  if (m.legacyTable) return EvalLegacyColors(step, words, count, flags, singleProfile);
  return EvalModernColors(m, words, count, flags);
}

QsaStatus QsaICCEvalLutModel(const QsaWorldStep* step, const uint16_t* in, uint16_t* out, uint32_t flags,
                             uint32_t singleProfile) {
  if (out != in) std::memmove(out, in, kQsaMaxChannels * sizeof *out);
  return QsaICCEvalLutColors(step, out, 1, flags, singleProfile);
}

namespace {

// Channel c of a stage's curve set on every word, as the model hands it out.
void FillLutRamp(const QsaLutModel& m, const QsaCurveSet& set, int c, uint16_t* ramp) {
  for (uint32_t w = 0; w < 65536; ++w) {
    double v = w / 65535.0;
    if (set.active)
      v = m.legacyTable ? QsaCurveTableLookup(v, set.entries[c], set.values + c * set.entries[0])
                        : QsaCurveSetEvaluate(&set, c, v);
    ramp[w] = ToWord(v, 65535);
  }
}

// Whether the stage runs its curves on device words channel by channel.
bool ChannelWise(const QsaLutModel& m, bool input, uint32_t singleProfile) {
  if (m.inputChannels == 0) return false;
  if (m.legacyTable) return input || !m.forward || !m.legacyVersion || singleProfile || !m.perceptualTables;
  // Output curves that the model would refuse for the channel count.
  const int seen = m.clutPresent ? m.outputChannels : m.inputChannels;
  return input || !m.outputCurves.active || seen == m.outputChannels;
}

}  // namespace

bool QsaICCLutStageRamps(const QsaWorldStep* step, uint32_t flags, uint32_t singleProfile, uint16_t* ramps) {
  const QsaLutModel& m = step->model.lut;
  const bool input = flags == kQsaStageInput;
  if ((!input && flags != kQsaStageOutput) || !ChannelWise(m, input, singleProfile)) return false;
  const QsaCurveSet& set = input ? m.inputCurves : m.outputCurves;
  // A legacy table with a matrix leaves its input words to the middle stage.
  const bool passed = input && m.legacyTable && m.matrixPresent;
  const int channels = input ? m.inputChannels : m.outputChannels;
  for (int c = 0; c < channels; ++c) {
    uint16_t* ramp = ramps + size_t(c) * 65536;
    int alike = 0;
    while (alike < c && !(passed || !set.active || QsaCurvesEqual(&set, c, &set, alike))) ++alike;
    if (alike < c) std::memcpy(ramp, ramps + size_t(alike) * 65536, 65536 * sizeof *ramp);
    else if (passed) for (uint32_t w = 0; w < 65536; ++w) ramp[w] = uint16_t(w);
    else FillLutRamp(m, set, c, ramp);
  }
  return true;
}
