/*
 * Predicts Lab values and spectra for a replacement ink set by running one device colour through
 * two spectral models and adding back part of the error that the characterised model shows against
 * measurements. Prepare fits the characterised model, derives the replacement model from it, then
 * sets the adaptation, the white points and the gradation, in that order, because each step uses
 * the results of earlier ones. A prediction splits the device colour into member vectors that the
 * later steps read, so one engine can serve only one prediction at a time. The profile writers at
 * the end store the ink lists and the colour of each solid.
 */
#include "engine/printer/gop_engine.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "colorlib/spaces/color_difference.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"
#include "cmm/world/color_world.h"
#include "colorlib/icc/tag_text.h"
#include "engine/api/engine_data_set.h"
#include "engine/builders/lut_tag_writer.h"
#include "engine/printer/multicolor_settings.h"
#include "engine/printer/printer_model.h"

namespace {

// Any exception inside the engine.
constexpr QsaStatus kGopException = kQsaStringMissing;

QsaColorRec LabRecord() {
  QsaColorRec colour{};
  colour.space = kQsaSigLab;
  return colour;
}

// Resizes first and copies only if that succeeded, so a failed resize never leads to a write past
// the vector's storage.
QsaStatus Assign(qsaVectorG<double>& vector, const double* values, int count) {
  const QsaStatus status = vector.Resize(count);
  if (status == kQsaOk) std::copy(values, values + count, vector.Data());
  return status;
}

// The rows of a set as a matrix.
QsaStatus RowsOf(const QsaMeasData* set, qsaMatrixG<double>* out) {
  const int rows = QsaMeasDataGetCount(set), length = set->channels;
  QsaStatus status = out->Resize(rows, length);
  // Rows are stored one after another, so row i starts at i * length. The loop stops at the first
  // row that cannot be read and returns its status.
  for (int i = 0; i < rows && status == kQsaOk; ++i) status = QsaMeasDataGetRow(set, i, out->Data() + i * length);
  return status;
}

// A duplicate of the set into *copy (the old copy freed).
QsaStatus KeepCopy(const QsaMeasData* set, QsaMeasData** copy) {
  // The duplicate is made before the old copy is freed. A failed duplication therefore keeps the
  // old copy, and passing in the engine's own copy also works. A null set just clears the copy.
  QsaMeasData* duplicate = set ? QsaMeasDataDuplicate(set) : nullptr;
  if (set && !duplicate) return kQsaOutOfMemory;
  QsaMeasDataFree(*copy);
  *copy = duplicate;
  return kQsaOk;
}

// Colorant 0 carries a 36-band ink spectrum (or UV ink spectrum) and a
// 36-band paper spectrum (or UV paper spectrum).
bool HasColorantSpectra(const TColorant& colorant) {
  // Either the plain or the UV spectrum is enough on each side, but ink and paper must both have
  // one.
  return (colorant.InkSpectrum() || colorant.InkUVSpectrum()) &&
         (colorant.PaperSpectrum() || colorant.PaperUVSpectrum());
}

// 'clro' of the enabled colorants of the list.
QsaStatus WriteColorantOrder(const TColorantList& list, QsaProfileRec* profile) {
  int16_t ranks[kQsaMaxColorants] = {}, count = 0;
  list.BuildColorantOrder(ranks, &count);
  uint16_t order[kQsaMaxColorants] = {};
  std::copy(ranks, ranks + count, order);
  return TsmWriteColorantOrderTag(profile, uint32_t(count), order);
}

// Runs a step and turns anything it throws into kGopException, so no exception leaves the engine's
// guarded entry points. Members that the step changed before throwing keep their new values.
// Lambdas with several returns state QsaStatus as their return type, because the branches would
// otherwise have to agree on one deduced type.
template <typename Step>
QsaStatus Guarded(Step step) {
  try {
    return step();
  } catch (const std::exception&) {
    return kGopException;
  } catch (...) {
    return kGopException;
  }
}

}  // namespace

// The illuminant starts as all zeros, which Prepare takes to mean that none was set. The paper and
// target whites start as zero Lab records, and the two spectrum vectors are sized here to the full
// band count.
GopEngine::GopEngine()
    : relativeModelling(1),
      compensateFluorescence(0),
      outputMode(3),
      measuredDevice(nullptr),
      measuredCIE(nullptr),
      session(nullptr),
      illuminant{},
      paperWhite(LabRecord()),
      targetWhite(LabRecord()),
      blackPoint(LabRecord()),
      characterisedSpectrum(kQsaSpectrumBands),
      replacementSpectrum(kQsaSpectrumBands) {
  adaptation.Reset();
  gradation.Clear();
}

// Only the two measured sets are freed; session is a borrowed pointer.
GopEngine::~GopEngine() {
  QsaMeasDataFree(measuredDevice);
  QsaMeasDataFree(measuredCIE);
}

QsaStatus GopEngine::InstallCharacterisation(const QsaMeasData* device, const QsaMeasData* spectra,
                                             const QsaMeasData* uvDevice, const QsaMeasData* uvSpectra) {
  // Comparing the two negations rejects a UV pair of which just one half is given; both or neither
  // may be null.
  if (!device || !spectra || !uvDevice != !uvSpectra) return kQsaBadArgument;
  if (QsaMeasDataGetCount(device) != QsaMeasDataGetCount(spectra)) return kQsaBadArgument;
  // All rows are read before anything is duplicated, so a failed read can return without freeing
  // copies.
  qsaMatrixG<double> deviceRows, spectralRows, uvDeviceRows, uvSpectralRows;
  QsaStatus status = RowsOf(device, &deviceRows);
  if (status == kQsaOk) status = RowsOf(spectra, &spectralRows);
  if (status == kQsaOk && uvDevice) status = RowsOf(uvDevice, &uvDeviceRows);
  if (status == kQsaOk && uvSpectra) status = RowsOf(uvSpectra, &uvSpectralRows);
  if (status != kQsaOk) return status;
  QsaMeasData* deviceCopy = QsaMeasDataDuplicate(device);
  QsaMeasData* spectraCopy = QsaMeasDataDuplicate(spectra);
  // One copy may exist while the other failed, so both pointers go to the free function, which
  // this class also calls with null elsewhere.
  if (!deviceCopy || !spectraCopy) {
    QsaMeasDataFree(deviceCopy);
    QsaMeasDataFree(spectraCopy);
    return kQsaOutOfMemory;
  }
  // The model gets the numeric rows for its calculation and the two copies as sets;
  // PredictSpectrum later looks up measured rows through the model's characterisation sets.
  return characterisedModel.InstallSamples(deviceRows, spectralRows, uvDeviceRows, uvSpectralRows, deviceCopy,
                                           spectraCopy);
}

QsaStatus GopEngine::ConvertDeviceSet(const QsaMeasData* set, QsaMeasData** out) {
  if (!set || !out) return kQsaBadArgument;
  // A set with exactly as many channels as there are active inks is taken as already reduced. With
  // 7 inks of which 5 are active, 5 channels are duplicated, 7 or more are reduced and 6 are
  // refused.
  const int active = replacementInks.GetActiveInkCount();
  const int channels = QsaColorSpaceChannels(QsaMeasDataGetColorSpace(set));
  if (channels == active) {
    *out = QsaMeasDataDuplicate(set);
    return *out ? QsaStatus(kQsaOk) : QsaStatus(kQsaOutOfMemory);
  }
  // A set of fewer channels than the ink set cannot be reduced to its
  // enabled inks.
  if (channels < replacementInks.GetInkCount() || !QsaColorSpaceForInkCount(active)) return kQsaNoConversion;
  const int count = QsaMeasDataGetCount(set);
  TsmMeasData* reduced = TsmNewMeasData(QsaColorSpaceForInkCount(active), count, QsaMeasDataGetRowLength(set));
  if (!reduced) return kQsaOutOfMemory;
  *out = &reduced->base;
  // The new set is already in *out at this point, so if a row fails it stays there with the rows
  // written so far.
  QsaStatus status = kQsaOk;
  std::vector<double> row(std::max<size_t>(size_t(set->channels), kQsaColorValues));
  for (int i = 0; i < count && status == kQsaOk; ++i) {
    double values[kQsaColorValues] = {};
    status = QsaMeasDataGetRow(set, i, row.data());
    // Packs the enabled inks together in ink order. With the second of four inks disabled, the row
    // 10, 20, 30, 40 becomes 10, 30, 40. Channels beyond the ink count are dropped.
    for (int16_t ink = 0, k = 0; ink < replacementInks.GetInkCount(); ++ink)
      if (replacementInks.IsInkActive(ink)) values[k++] = row[ink];
    if (status == kQsaOk) status = QsaMeasDataSetRow(*out, i, values);
  }
  return status;
}

// Only stores the spectrum. The adaptation takes it over in Prepare, so a change made afterwards
// has no effect on predictions until Prepare runs again.
QsaStatus GopEngine::SetIlluminant(const double* spectrum) {
  if (!spectrum) return kQsaMissingData;
  return QsaSpectrumCopy(spectrum, illuminant);
}

// A null set clears the stored one. MeasuredCorrection reads this set together with the CIE set,
// so the two must describe the same patches in the same order.
QsaStatus GopEngine::SetMeasuredDeviceSet(const QsaMeasData* set) { return KeepCopy(set, &measuredDevice); }

QsaStatus GopEngine::SetMeasuredCIESet(const QsaMeasData* set) { return KeepCopy(set, &measuredCIE); }

QsaStatus GopEngine::AttachSession(TsmHandle* handle) {
  session = handle;
  return kQsaOk;
}

QsaStatus GopEngine::SetOutputMode(int32_t mode) {
  // A request such as 2 is reported as a bad argument, yet the mode has by then become 1; the call
  // does not keep the previous mode.
  outputMode = mode == 3 ? 3 : 1;
  return mode == 1 || mode == 3 ? kQsaOk : kQsaBadArgument;
}

// Goes through XYZ, so the result depends on the illuminant that the adaptation holds at the time.
// The record is Lab only when the status is good; if the adaptation fails, it is still tagged XYZ.
QsaStatus GopEngine::SpectrumLab(const double* spectrum, QsaColorRec* lab) {
  double xyz[3] = {};
  QsaStatus status = adaptation.AdaptSpectrum(spectrum, xyz);
  *lab = LabRecord();
  std::copy(xyz, xyz + 3, lab->value);
  lab->space = kQsaSigXYZ;
  if (status == kQsaOk) status = lab->ConvertTo(kQsaSigLab);
  return status;
}

// Without a paper spectrum the caller's record is left untouched.
QsaStatus GopEngine::WhiteOfCharacterisedPaper(QsaColorRec* white) {
  const double* paper = characterisedInks.Paper().PaperSpectrum();
  return paper ? SpectrumLab(paper, white) : QsaStatus(kQsaMissingData);
}

QsaStatus GopEngine::PrepareFluorescenceCompensation() {
  const double* paper = replacementInks.Paper().PaperSpectrum();
  if (!paper) return kQsaMissingData;
  // The paper is needed in Lab first, because the neutral target is worked out from its L and b.
  // Both whites are then converted to XYZ, where ApplyFluorescenceCompensation forms its channel
  // ratios.
  QsaStatus status = SpectrumLab(paper, &paperWhite);
  targetWhite = QsaFluorescenceTarget(paperWhite);
  if (status == kQsaOk) status = paperWhite.ConvertTo(kQsaSigXYZ);
  if (status == kQsaOk) status = targetWhite.ConvertTo(kQsaSigXYZ);
  blackPoint = QsaColorRec{};
  blackPoint.space = kQsaSigXYZ;
  return status;
}

// Scales each XYZ channel by target white over paper white, which takes the paper itself to the
// target. With a paper Z of 90 and a target Z of 81, a colour's Z of 50 becomes 45. A channel
// whose paper value is not positive stays as it is, which avoids a division by zero. If either
// conversion fails, the input colour comes back unchanged.
QsaColorRec GopEngine::ApplyFluorescenceCompensation(const QsaColorRec& lab) const {
  QsaColorRec xyz{};
  if (lab.ConvertInto(kQsaSigXYZ, &xyz) != kQsaOk) return lab;
  for (int c = 0; c < 3; ++c)
    if (paperWhite.value[c] > 0) xyz.value[c] *= targetWhite.value[c] / paperWhite.value[c];
  QsaColorRec result = lab;
  return xyz.ConvertInto(kQsaSigLab, &result) == kQsaOk ? result : lab;
}

QsaStatus GopEngine::Prepare() {
  return Guarded([&]() -> QsaStatus {
    // A model with freshly installed samples is fitted to them first, so
    // that it knows its inks before it takes the characterised ink set.
    QsaStatus status = characterisedModel.InkCount() == 0 ? characterisedModel.Fit() : QsaStatus(kQsaOk);
    if (status == kQsaOk) status = characterisedModel.SetUp(characterisedInks, true);
    if (status == kQsaOk) status = characterisedModel.Prepare();
    // The replacement model starts as a copy of the prepared characterised model and only then
    // takes its own inks, so it inherits what was fitted to the chart. Changing this order would
    // overwrite the replacement inks.
    if (status == kQsaOk) status = replacementModel.CopyFrom(characterisedModel);
    if (status == kQsaOk) status = replacementModel.SetUp(replacementInks, true);
    if (status != kQsaOk) return status;
    QsaStatus s = replacementModel.Prepare();
    // An illuminant never set keeps the adaptation's D50.
    if (s == kQsaOk && std::any_of(illuminant, illuminant + kQsaSpectrumBands, [](double v) { return v > 0; }))
      adaptation.SetIlluminant(illuminant);
    // Must follow the illuminant, since the paper white is computed through the adaptation, and
    // precede PrepareWhitePoints, which applies the resulting ratios.
    if (s == kQsaOk && compensateFluorescence == 1) PrepareFluorescenceCompensation();
    PrepareWhitePoints();
    // Comes last because the gradation receives the engine itself, whose models and white points
    // are set by then.
    if (s == kQsaOk) s = gradation.Prepare(this);
    return s;
  });
}

// Both whites get the same compensation, so the characterised and the replacement colours stay
// comparable once each is related to its own paper.
void GopEngine::PrepareWhitePoints() {
  QsaColorRec white = LabRecord();
  if (WhiteOfCharacterisedPaper(&white) == kQsaOk) {
    if (compensateFluorescence == 1) white = ApplyFluorescenceCompensation(white);
    characterisedWhite.SetWhitePoint(white);
  }
  white = LabRecord();
  // This white is the model's own prediction for bare paper, not the stored paper spectrum. A
  // predicted colour without ink is therefore related to the very white that the model gives. The
  // final transform shares it.
  if (replacementModel.PredictPaperLab(white.value, &adaptation) == kQsaOk) {
    if (compensateFluorescence == 1) white = ApplyFluorescenceCompensation(white);
    replacementWhite.SetWhitePoint(white);
    finalTransform.SetWhitePoint(white);
  }
}

// Takes both whites from the Lab values of the papers in the ink lists. It leaves the adaptation's
// illuminant alone and computes no fluorescence compensation, unlike Prepare.
QsaStatus GopEngine::PrepareFromSpectra() {
  return Guarded([&]() -> QsaStatus {
    if (characterisedModel.InkCount() == 0) characterisedModel.Fit();
    characterisedModel.SetUp(characterisedInks, true);
    characterisedModel.Prepare();
    QsaColorRec white = LabRecord();
    characterisedInks.Paper().GetPaperLab(white.value);
    characterisedWhite.SetWhitePoint(white);
    replacementModel.CopyFrom(characterisedModel);
    replacementModel.SetUp(replacementInks, true);
    QsaStatus s = replacementModel.Prepare();
    replacementInks.Paper().GetPaperLab(white.value);
    replacementWhite.SetWhitePoint(white);
    finalTransform.SetWhitePoint(white);
    if (s == kQsaOk) s = gradation.Prepare(this);
    return s;
  });
}

// Accepts either the active or the total number of inks: with 7 inks and 5 active, colours of 5 or
// 7 channels pass. The results stay in activeIn and allIn, which the prediction steps read next
// and the following call overwrites.
QsaStatus GopEngine::SplitInks(const QsaColorRec& device) {
  const int n = QsaColorSpaceChannels(device.space);
  if (n != replacementModel.ActiveCount() && n != replacementModel.InkCount()) return kQsaNoConversion;
  QsaStatus status = Assign(deviceIn, device.value, n);
  if (status == kQsaOk) status = replacementModel.ToActiveInks(deviceIn, activeIn);
  if (status == kQsaOk) status = replacementModel.ToAllInks(deviceIn, allIn);
  return status;
}

// Needs allIn from a preceding SplitInks for the same colour. It predicts that colour with the
// characterised model, looks it up in the measurements, and adds the difference to p, weighted by
// how alike the two ink sets are.
QsaStatus GopEngine::MeasuredCorrection(const QsaColorRec& p, QsaColorRec* result) {
  QsaStatus status = characterisedModel.ToActiveInks(allIn, characterisedActive);
  if (status == kQsaOk) status = characterisedModel.Predict(characterisedActive, characterisedSpectrum);
  QsaColorRec o = LabRecord();
  if (status == kQsaOk) status = SpectrumLab(characterisedSpectrum.Data(), &o);
  if (status != kQsaOk) return status;
  if (compensateFluorescence == 1 && outputMode == 3) o = ApplyFluorescenceCompensation(o);
  QsaColorRec p2 = o;
  characterisedWhite.Transform(o, &p2);
  double device[kQsaColorValues] = {};
  // The lookup gets a full-length array; channels that the ink set lacks stay 0.
  std::copy(allIn.Data(), allIn.Data() + std::min(allIn.Size(), kQsaColorValues), device);
  QsaColorRec m = LabRecord();
  status = QsaInvertDeviceModelChecked(measuredDevice, measuredCIE, device, m.value, 0, nullptr);
  if (status != kQsaOk) return status;
  // The measured colour goes through the same white as the characterised prediction, so m - p2
  // holds the model's error and not a shift of white.
  characterisedWhite.Transform(m, &m);
  // The weight of the correction falls as the two predictions move apart, because an error seen on
  // one ink says less about a different one. A difference of 4 gives b = 0.25, so with L values p
  // = 50, p2 = 52 and m = 53 the result is 50 + 0.75 * 1 = 50.75. From 16 upwards nothing is
  // added.
  const double b = std::clamp(QsaColorDeltaE94(kQsaSigLab, p2.value, p.value) / 16, 0.0, 1.0);
  *result = p;
  for (int c = 0; c < 3; ++c) result->value[c] = p.value[c] + (1 - b) * (m.value[c] - p2.value[c]);
  return kQsaOk;
}

QsaStatus GopEngine::PredictLab(const QsaColorRec& device, QsaColorRec* lab) {
  return Guarded([&]() -> QsaStatus {
    QsaStatus status = SplitInks(device);
    if (status == kQsaOk) status = replacementModel.Predict(activeIn, replacementSpectrum);
    if (status != kQsaOk) return status;
    QsaColorRec q = LabRecord();
    status = SpectrumLab(replacementSpectrum.Data(), &q);
    if (compensateFluorescence == 1 && outputMode == 3) q = ApplyFluorescenceCompensation(q);
    QsaColorRec p = q;
    replacementWhite.Transform(q, &p);
    // Without the measured correction, mode 3 returns the colour before the white transform and
    // mode 1 the colour relative to the replacement paper.
    if (relativeModelling == 0) {
      *lab = outputMode == 3 ? q : p;
      return status;
    }
    QsaColorRec result = p;
    if (status == kQsaOk) status = MeasuredCorrection(p, &result);
    if (status != kQsaOk) return status;
    // The correction works on paper-relative values, so the final transform, which holds the
    // replacement white, is applied only after it.
    if (outputMode == 3) finalTransform.Transform(result, &result);
    *lab = result;
    return kQsaOk;
  });
}

// Works on a copy, so the caller's colour keeps its values. PredictLab itself applies no
// gradation, so callers that need it must come through here.
QsaStatus GopEngine::PredictLabChecked(const QsaColorRec& device, QsaColorRec* lab) {
  QsaColorRec corrected = device;
  if (gradation.IsActive()) gradation.Apply(corrected.value);
  return PredictLab(corrected, lab);
}

QsaStatus GopEngine::PredictSpectrum(const QsaColorRec& device, double* out) {
  return Guarded([&]() -> QsaStatus {
    QsaColorRec corrected = device;
    if (gradation.IsActive()) gradation.Apply(corrected.value);
    QsaStatus status = SplitInks(corrected);
    if (status == kQsaOk) status = replacementModel.Predict(activeIn, replacementSpectrum);
    if (status == kQsaOk) status = characterisedModel.ToActiveInks(allIn, characterisedActive);
    if (status == kQsaOk) status = characterisedModel.Predict(characterisedActive, characterisedSpectrum);
    double measured[kQsaSpectrumBands] = {};
    // The measured spectrum is looked up with the corrected device values in the chart held by the
    // characterised model. A failed lookup ends the prediction and leaves out unwritten.
    if (status == kQsaOk)
      status = QsaFindDeviceRow(characterisedModel.CharacterisationDevice(),
                                characterisedModel.CharacterisationSpectra(), corrected.value, measured);
    QsaColorRec characterisedLab = LabRecord(), replacementLab = LabRecord();
    if (status == kQsaOk) status = SpectrumLab(characterisedSpectrum.Data(), &characterisedLab);
    if (status == kQsaOk) status = SpectrumLab(replacementSpectrum.Data(), &replacementLab);
    if (status != kQsaOk) return status;
    characterisedWhite.Transform(characterisedLab, &characterisedLab);
    replacementWhite.Transform(replacementLab, &replacementLab);
    // The Lab colours, each relative to its own paper, serve only to find the blending weight; the
    // correction itself is made on the spectra.
    const double b =
        std::clamp(QsaColorDeltaE94(kQsaSigLab, characterisedLab.value, replacementLab.value) / 16, 0.0, 1.0);
    // Adds the characterised model's error band by band. With b = 0.25, measured 0.42,
    // characterised 0.40 and replacement 0.30, the band becomes 0.75 * 0.02 + 0.30 = 0.315.
    for (int i = 0; i < kQsaSpectrumBands; ++i)
      out[i] = (1 - b) * (measured[i] - characterisedSpectrum[i]) + replacementSpectrum[i];
    return kQsaOk;
  });
}

QsaStatus GopEngine::PredictCIESet(const QsaMeasData* device, QsaMeasData** cie) {
  if (!device || !cie) return kQsaBadArgument;
  const int n = QsaMeasDataGetCount(device);
  // A set of the right size is overwritten in place. Otherwise the old one is freed and replaced,
  // so other pointers to it become invalid; *cie must be null or a set that may be freed here.
  if (!*cie || QsaMeasDataGetCount(*cie) != n) {
    QsaMeasDataFree(*cie);
    TsmMeasData* fresh = TsmNewMeasData(kQsaSigLab, n, QsaMeasDataGetRowLength(device));
    *cie = fresh ? &fresh->base : nullptr;
    if (!*cie) return kQsaOutOfMemory;
  }
  QsaStatus status = kQsaOk;
  // Stops at the first patch that fails; the patches before it already hold their new values.
  for (int i = 0; i < n && status == kQsaOk; ++i) {
    QsaColorRec colour{}, lab = LabRecord();
    status = QsaMeasDataGetPatchColor(device, i, &colour);
    if (status == kQsaOk) status = PredictLabChecked(colour, &lab);
    if (status == kQsaOk) status = QsaMeasDataSetPatch(*cie, i, lab.value);
  }
  return status;
}

QsaStatus GopEngine::DeviceSetToSpectra(const QsaMeasData* device, QsaMeasData** out) {
  if (!device || !out) return kQsaBadArgument;
  // Lets spectra be asked for before a profile calculation has called Prepare; the light
  // preparation runs once, and later calls find the model prepared.
  if (!replacementModel.IsPrepared()) {
    const QsaStatus s = PrepareFromSpectra();
    if (s != kQsaOk) return s;
  }
  // Uses the replacement model alone: neither the engine's gradation nor the measured correction
  // is applied, so the results can differ from PredictSpectrum for the same patch.
  return Guarded([&]() -> QsaStatus {
    qsaMatrixG<double> rows, spectra;
    icColorSpaceSignature space = 0;
    QsaStatus status = replacementModel.LoadDeviceRows(device, rows, &space, 0);
    if (status == kQsaOk) status = replacementModel.PredictRows(rows, spectra);
    if (status == kQsaOk) status = SpectralPrinterModel::MakeDataSet(out, spectra, kQsaSigSpectrum, kQsaSpectrumBands);
    return status;
  });
}

QsaStatus GopEngine::WriteParameters(QsaProfileRec* profile) {
  return Guarded([&]() -> QsaStatus {
    QsaPropertyTree* tree = QsaNewPropertyTree();
    if (!tree) return QsaStatus(kQsaOutOfMemory);
    // Starts from the settings already in the tag, so existing entries are kept when the tree is
    // written back. A failed read ends the work before anything is written.
    QsaStatus status = QsaICCGetSettingsFromTextTag(tree, profile, QsaFourCC("Pmtr"));
    QsaPropertyTree* original = status == kQsaOk ? QsaGetOrAddSubTree(tree, "OriginalColorants") : nullptr;
    if (status == kQsaOk) status = original ? QsaWriteColorantListOptions(characterisedInks, original) : QsaStatus(kQsaOutOfMemory);
    const TColorantList* orderSource = &characterisedInks;
    // The replacement list is stored only when its first colorant has spectra. The same test
    // decides which list gives the colorant order, so the order matches the inks described.
    if (status == kQsaOk && HasColorantSpectra(replacementInks.Colorant(0))) {
      QsaPropertyTree* replacement = QsaGetOrAddSubTree(tree, "ReplacementColorants");
      status = replacement ? QsaWriteColorantListOptions(replacementInks, replacement) : QsaStatus(kQsaOutOfMemory);
      orderSource = &replacementInks;
    }
    if (status == kQsaOk) status = QsaICCSetTextTagFromSettings(tree, profile, QsaFourCC("Pmtr"));
    if (status == kQsaOk) status = WriteColorantOrder(*orderSource, profile);
    // A failed status skips the remaining steps instead of returning, so the tree is disposed of
    // in that case too.
    QsaDisposePropertyTree(tree, true);
    return status;
  });
}

namespace {

QsaStatus EncodePcs(QsaColorRec colour, uint32_t pcs, uint16_t* words) {
  QsaStatus status = colour.ConvertTo(pcs);
  return status == kQsaOk ? QsaColorToICCWords(pcs, colour.value, words) : status;
}

// The solids of the profile's own tables (relative colorimetric), without
// white scaling.
QsaStatus SolidsFromProfile(QsaProfileRec* profile, int n, uint16_t* pcsValues) {
  const uint32_t space = profile->header.colorSpace, pcs = profile->header.pcs;
  QsaColorWorld* world = QsaICCNewColorWorld();
  if (!world) return kQsaOutOfMemory;
  QsaProfileRec* profiles[1] = {profile};
  const int16_t intents[1] = {1};
  QsaStatus status = QsaICCInitColorWorld(world, space, pcs, 1, profiles, intents);
  // Converts one full-strength channel at a time with all others at 0. Each channel has ten words
  // in pcsValues, so channel 2 starts at word 20.
  for (int i = 0; i < n && status == kQsaOk; ++i) {
    double device[kQsaColorValues] = {}, out[kQsaColorValues] = {};
    device[i] = QsaColorSpaceChannelMax(space, 0);
    status = QsaICCWorldConvertColor(world, device, out);
    if (status == kQsaOk) status = QsaColorToICCWords(pcs, out, pcsValues + 10 * i);
  }
  QsaICCDisposeColorWorld(world);
  return status;
}

}  // namespace

QsaStatus GopEngine::PredictedSolids(QsaProfileRec* profile, int n, uint16_t* pcsValues) {
  const uint32_t space = profile->header.colorSpace, pcs = profile->header.pcs;
  QsaColorRec device{}, paper = LabRecord();
  device.space = space;
  // A device colour of all zeros gives the paper, which serves as the source white for every solid
  // below.
  QsaStatus status = PredictLabChecked(device, &paper);
  if (status == kQsaOk) status = paper.ConvertTo(kQsaSigXYZ);
  static constexpr double kD50[3] = {96.42, 100.0, 82.49};
  for (int i = 0; i < n && status == kQsaOk; ++i) {
    // The record is cleared on each pass so that the previous channel's full value does not remain
    // and turn the solid into an overprint.
    device = QsaColorRec{};
    device.space = space;
    device.value[i] = replacementModel.DeviceMax();
    QsaColorRec solid = LabRecord();
    status = PredictLabChecked(device, &solid);
    if (status == kQsaOk) status = solid.ConvertTo(kQsaSigXYZ);
    if (status == kQsaOk) QsaXYZScaleByWhites(paper.value, solid.value, kD50, solid.value);
    if (status == kQsaOk) status = EncodePcs(solid, pcs, pcsValues + 10 * i);
  }
  return status;
}

QsaStatus GopEngine::WriteColorantTable(QsaProfileRec* profile) {
  if (!profile) return kQsaMissingData;
  return Guarded([&]() -> QsaStatus {
    const int n = QsaColorSpaceChannels(profile->header.colorSpace);
    // The channel count is checked before the fixed arrays are used, as they have room for
    // kQsaMaxColorants channels.
    if (n < 1 || n > kQsaMaxColorants) return QsaStatus(kQsaNoConversion);
    uint16_t pcsValues[10 * kQsaMaxColorants] = {};
    // A prepared model predicts the solids; otherwise they are read back through the profile's own
    // tables, which must then already be in the profile.
    QsaStatus status = replacementModel.IsPrepared() ? PredictedSolids(profile, n, pcsValues)
                                                     : SolidsFromProfile(profile, n, pcsValues);
    char names[kQsaMaxColorants][32] = {};
    replacementInks.GetChannelNames(names);
    const char* pointers[kQsaMaxColorants];
    for (int i = 0; i < kQsaMaxColorants; ++i) pointers[i] = names[i];
    if (status == kQsaOk) status = QsaWriteColorantTableTag(pcsValues, profile, pointers, uint32_t(n), true);
    return status;
  });
}

// A bluish paper has a negative b, so its target is lighter than the paper: L = 95 and b = -6 give
// 96. With L = 95 and b = -30 the sum is 100, which is cut to 99.
QsaColorRec QsaFluorescenceTarget(const QsaColorRec& paperLab) {
  QsaColorRec target = LabRecord();
  target.value[0] = std::min(paperLab.value[0] - paperLab.value[2] / 6, 99.0);
  return target;
}

// The set supplies only the colour space; the channel values come from values. The engine pointer
// is cast without a check of its type, so it must point to a GopEngine.
QsaStatus QsaGopSpectrumCallback(const QsaMeasData* set, void* engine, const double* values, double* out) {
  if (!engine || !values || !out) return kQsaBadArgument;
  QsaColorRec device{};
  device.space = QsaMeasDataGetColorSpace(set);
  std::copy(values, values + std::min<int>(QsaColorSpaceChannels(device.space), kQsaColorValues), device.value);
  return static_cast<GopEngine*>(engine)->PredictSpectrum(device, out);
}
