#include "engine/builders/input_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "colorlib/icc/tag_lut.h"
#include "colorlib/spaces/tristimulus.h"
#include "engine/api/option_store.h"
#include "engine/api/profile_assembly.h"
#include "engine/api/tsm_handle.h"
#include "engine/builders/camera_models.h"
#include "engine/builders/input_grey_cmyk.h"
#include "engine/builders/input_matrix_trc.h"
#include "engine/builders/lut_tag_writer.h"
#include "engine/models/channel_curve_setup.h"
#include "engine/models/inverse_model.h"
#include "engine/models/tone_curve_estimation.h"

namespace {

constexpr double kFitTolerance = 0.001;

bool IsYes(const TsmSession* session, const char* key, const char* fallback) {
  return std::strcmp(TsmGetOptionText(session, key, fallback), "Yes") == 0;
}

// An integer that counts only while its switch key is "Yes"; off otherwise.
int16_t Switched(const TsmSession* session, const char* key, const char* strengthKey, int16_t off) {
  return IsYes(session, key, "No") ? static_cast<int16_t>(TsmGetOptionInteger(session, strengthKey, 0)) : off;
}

int16_t EnhanceDark(const TsmSession* session) {
  const char* text = TsmGetOptionText(session, ".DCContrastEnhanceDark", "No");
  return std::strcmp(text, "High") == 0 ? 1 : std::strcmp(text, "Low") == 0 ? -1 : 0;
}

QsaStatus Report(const TsmSession* session, double fraction) {
  return TsmInputModelProgress(session->handle, static_cast<int>(fraction * 65535));
}

QsaStatus InverseNode(void* context, const double* device, icColorSpaceSignature output, double* out) {
  return QsaEvaluateInverseModel(device, output, out, static_cast<const QsaInverseModel*>(context));
}

QsaStatus PolynomialNode(void* context, const double* device, icColorSpaceSignature output, double* out) {
  return QsaEvaluatePolynomialModelEx(out, device[0], device[1], device[2], output,
                                      static_cast<const QsaPolynomialModel*>(context), true);
}

// One table pass of a model: filled on the grid and written under signature.
struct TablePass {
  uint32_t signature;
  int grid;
  int flags;
  double start, end;
  const TsmToneAdjustments* tone;
  bool byVersion;
};

QsaStatus FillAndWrite(TsmSession* session, TsmDeviceModel model, void* context, const TablePass& pass,
                       std::vector<uint16_t>& table) {
  const TsmTableProgress progress{session->handle, pass.start, pass.end};
  const int flags = pass.flags | kTsmLenientPlausibility;
  QsaStatus status = TsmFillInputTable(session, table.data(), pass.grid, flags, model, context, progress, pass.tone);
  return status == kQsaOk ? TsmWriteInputTable(session, pass.signature, pass.grid, table.data(), pass.byVersion)
                          : status;
}

QsaStatus BuildInverse(TsmSession* session, QsaMeasData* colours, bool camera, double start, double end,
                       QsaInverseModel* model) {
  QsaInverseModelBuild build;
  build.smoothing = camera ? 0.4 : 0;
  build.neighbours = TsmInputNeighbours(session);
  build.progress = TsmInputModelProgress;
  build.user = session->handle;
  build.progressStart = start;
  build.progressEnd = end;
  return QsaBuildInverseModel(session->deviceWorkingSet, colours, model, build);
}

QsaStatus InverseModelMethod(TsmSession* session, const TsmInputOptions& options) {
  std::vector<uint16_t> table;
  QsaInverseModel* model = QsaNewInverseModel();
  QsaStatus status = model ? TsmAllocateInputTable(session, &table) : QsaStatus(kQsaOutOfMemory);
  const bool copy = TsmCopyPerceptualToColorimetric(session);
  const double split = copy ? 0.7 : 0.35;
  if (status == kQsaOk) status = BuildInverse(session, session->perceptualSet, options.camera, 0, split, model);
  const TablePass perceptual{QsaFourCC("A2B0"), session->gridSize[0], 3, split, copy ? 1.0 : 0.5, nullptr, true};
  if (status == kQsaOk) status = FillAndWrite(session, InverseNode, model, perceptual, table);
  if (status == kQsaOk) status = TsmLinkTag(session->profile, QsaFourCC("A2B0"), QsaFourCC("A2B2"));
  if (status == kQsaOk && copy) status = TsmLinkTag(session->profile, QsaFourCC("A2B0"), QsaFourCC("A2B1"));
  if (status == kQsaOk && !copy)
    status = BuildInverse(session, session->colorimetricSet, options.camera, 0.5, 0.85, model);
  const TablePass colorimetric{QsaFourCC("A2B1"), session->gridSize[1], 3, 0.85, 1.0, nullptr, true};
  if (status == kQsaOk && !copy) status = FillAndWrite(session, InverseNode, model, colorimetric, table);
  QsaFreeInverseModel(model);
  return status;
}

QsaStatus PolynomialMethod(TsmSession* session, const TsmInputOptions& options) {
  std::vector<uint16_t> table;
  QsaPolynomialModel* model = nullptr;
  const bool copy = TsmCopyPerceptualToColorimetric(session);
  const TsmToneAdjustments tone[2] = {TsmInputToneAdjustments(options, true),
                                      TsmInputToneAdjustments(options, false)};
  const int flags = TsmGetOptionInteger(session, ".NoAdjustWhitePoint", 0) != 0 ? 1 : 3;
  QsaStatus status = TsmAllocateInputTable(session, &table);
  QsaMeasData* device = session->deviceWorkingSet;
  if (status == kQsaOk) status = TsmFitInputPolynomial(session, device, session->perceptualSet, options.camera, &model);
  const TablePass perceptual{QsaFourCC("A2B0"), session->gridSize[0], flags, 0, copy ? 1.0 : 0.5, &tone[0], false};
  if (status == kQsaOk) status = FillAndWrite(session, PolynomialNode, model, perceptual, table);
  if (status == kQsaOk) status = TsmLinkTag(session->profile, QsaFourCC("A2B0"), QsaFourCC("A2B2"));
  if (status == kQsaOk && copy) status = TsmLinkTag(session->profile, QsaFourCC("A2B0"), QsaFourCC("A2B1"));
  QsaFreePolynomialModel(model);
  model = nullptr;
  if (status == kQsaOk && !copy)
    status = TsmFitInputPolynomial(session, device, session->colorimetricSet, options.camera, &model);
  const TablePass colorimetric{QsaFourCC("A2B1"), session->gridSize[1], 3, 0.5, 1.0, &tone[1], false};
  if (status == kQsaOk && !copy) status = FillAndWrite(session, PolynomialNode, model, colorimetric, table);
  QsaFreePolynomialModel(model);
  return status;
}

QsaStatus BaseProfile(TsmSession* session, const TsmInputOptions& options) {
  switch (session->deviceColorSpace) {
    case kQsaSigCMYK:
      return TsmCmykInputProfile(session);
    case kQsaSigGray:
      return TsmGreyInputProfile(session);
    case kQsaSigRGB: {
      const bool on = !options.oldVersion;
      const TsmInputModelFlags flags{options.camera && on, options.smoothTrc && on, options.betterBlack && on,
                                     options.neutralGrey && on};
      return TsmInputMatrixTrc(session, flags);
    }
    default:
      return kQsaNoConversion;
  }
}

}  // namespace

TsmInputOptions TsmReadInputOptions(const TsmSession* session) {
  TsmInputOptions o{};
  const char* mixed = TsmGetOptionText(session, ".DCMixedLUT", "MultiMatrix");
  o.camera = session->deviceType == kTsmCamera;
  o.oldVersion = IsYes(session, ".DCOldVersion", "No");
  o.smoothTrc = IsYes(session, ".DCSmoothTRC", "Yes");
  o.neutralGrey = IsYes(session, ".DCNeutralGray", "Yes");
  o.calculateWhitePoint = IsYes(session, ".DCCalcWhitePoint", "Yes");
  o.mixedLut = std::strcmp(mixed, "No") != 0;
  o.exact = std::strcmp(mixed, "Exact") == 0;
  o.multiMatrix = std::strcmp(mixed, "MultiMatrix") == 0;
  o.restrictGamut = IsYes(session, ".DCRestrictGamut", "Yes");
  o.betterBlack = IsYes(session, ".DCBetterBlack", "Yes");
  o.activateLut = IsYes(session, ".DCActivateLUT", "Yes");
  o.fixedEdit = true;
  o.highKeyContrast = IsYes(session, ".DCHighKeyContrast", "No");
  o.neutraliseTints = Switched(session, ".DCNeutralizeTints", ".DCNeutralizeTintsStrength", -1);
  o.push = static_cast<int16_t>(TsmGetOptionInteger(session, ".DCPush", 0));
  o.contrast = Switched(session, ".DCContrast", ".DCContrastStrength", 0);
  o.enhanceDark = EnhanceDark(session);
  o.enhanceDarkStrength = static_cast<int16_t>(TsmGetOptionInteger(session, ".DCContrastEnhanceDarkStrength", 50));
  o.saturateSaturated = Switched(session, ".DCSaturationSaturated", ".DCSaturationStrengthSaturated", 0);
  o.saturatePastel = Switched(session, ".DCSaturationPastel", ".DCSaturationStrengthPastel", 0);
  return o;
}

TsmToneAdjustments TsmInputToneAdjustments(const TsmInputOptions& o, bool perceptual) {
  return TsmToneAdjustments{o.camera, perceptual, o.fixedEdit, o.highKeyContrast, o.push, o.contrast,
                            o.enhanceDark, o.enhanceDarkStrength, o.saturateSaturated, o.saturatePastel,
                            o.neutraliseTints};
}

namespace {

// The method a camera's options give, or a scanner's ".Method".
int32_t ChosenInputMethod(const TsmSession* session, const TsmInputOptions& options) {
  if (!options.camera) return TsmGetOptionInteger(session, ".Method", 0);
  return options.oldVersion ? kTsmInputInverseModel : options.mixedLut ? kTsmInputMixed : kTsmInputPolynomial;
}

}  // namespace

int32_t TsmInputMethod(TsmSession* session, const TsmInputOptions& options) {
  const int32_t method = ChosenInputMethod(session, options);
  if (options.camera && TsmSetOption(session, ".Method", std::to_string(method).c_str()) != kQsaOk) return -1;
  return method;
}

QsaStatus TsmInputModelProgress(void* handle, int progress) {
  const auto* h = static_cast<const TsmHandle*>(handle);
  if (!h || !h->progress) return kQsaOk;
  const auto value = static_cast<uint16_t>(std::clamp(progress, 0, 65535));
  return h->progress(h->progressContext, value) ? QsaStatus(kQsaCancelled) : QsaStatus(kQsaOk);
}

int TsmInputNeighbours(const TsmSession* session) {
  const int n = QsaMeasDataGetCount(session->perceptualSet);
  const int k = 25 * session->handle->profileSize + 25;
  return k >= n / 3 ? std::max(1, n / 3) : k;
}

bool TsmCopyPerceptualToColorimetric(const TsmSession* session) {
  return std::strcmp(TsmGetOptionText(session, "CopyPerceptualToColRI", "0"), "1") == 0;
}

QsaStatus TsmAllocateInputTable(const TsmSession* session, std::vector<uint16_t>* table) {
  const int g = std::max<int>({1, session->gridSize[0], session->gridSize[1], session->gridSize[2]});
  try {
    table->resize(size_t(g) * g * g * 3);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  return kQsaOk;
}

// A scanner's model is kept as fitted: its colours are relative to the
// chart's white, which the scanner reads below full drive as a rule, so
// primaries scaled to add up to the PCS white at full drive would darken
// every colour by the gap (the table's full-drive node is the PCS white
// anyway).
QsaStatus TsmFitInputPolynomial(TsmSession* session, QsaMeasData* device, QsaMeasData* colours, bool camera,
                                QsaPolynomialModel** model) {
  QsaPolynomialModelOptions options = TsmInputModelOptions(session, camera);
  std::unique_ptr<QsaChannelCurveRec> curves;
  TsmModelChart chart;
  QsaStatus status = chart.Take(session, device, colours);
  if (status == kQsaOk) status = TsmFitModelCurves(session, chart.device(), chart.colours(), options.curves, &curves);
  options.given = curves.get();
  return status == kQsaOk ? QsaCreatePolynomialModel(chart.device(), chart.colours(), model, options, nullptr)
                          : status;
}

namespace {

// A model whose colour at the node of a stated white the camera clipped
// is the PCS white, which no model is held at.  The node lies at the
// white's device values in the channels the camera did not clip, and at
// or above the level below them in those it did (where the input curves
// reach the top).
struct ClippedWhiteNode {
  TsmDeviceModel model;
  void* context;
  double drive[3];
  TsmWhiteClip clip;
};

QsaStatus ClippedWhiteNodeColour(void* context, const double* device, icColorSpaceSignature output, double* out) {
  const auto* node = static_cast<const ClippedWhiteNode*>(context);
  bool white = true;
  for (int c = 0; c < 3; ++c)
    white = white && (node->clip.channel[c] ? device[c] >= std::floor(node->drive[c])
                                                       : std::abs(device[c] - node->drive[c]) < 0.5);
  if (!white) return node->model(node->context, device, output, out);
  const double lab[3] = {100, 0, 0};
  return QsaColorConvertTristimulus(kQsaSigLab, lab, output, out);
}

}  // namespace

QsaStatus TsmFillInputTable(TsmSession* session, uint16_t* table, int grid, int flags, TsmDeviceModel model,
                            void* context, const TsmTableProgress& progress, const TsmToneAdjustments* tone) {
  ClippedWhiteNode node{model, context, {}, session->statedWhiteClip};
  const bool clipped = node.clip.Any() && TsmStatedWhiteDrive(session, node.drive) == kQsaOk;
  return QsaFillInputTable3(table, grid, session->pcs, flags, clipped ? ClippedWhiteNodeColour : model,
                            clipped ? &node : context, &session->curvesD, &session->curvesA, progress, tone);
}

QsaStatus TsmWriteInputTable(TsmSession* session, uint32_t signature, int grid, const uint16_t* table,
                             bool byVersion) {
  const TsmLutTable lut{kQsaSigRGB, &session->curvesA, session->pcs, &session->curvesD, session->a2bMatrix,
                        static_cast<uint32_t>(grid), static_cast<uint32_t>(session->curveResolution), table};
  return byVersion ? TsmWriteLutTag(session->profile, signature, lut)
                   : QsaICCSetLut16Tag(session->profile, signature, lut.input, lut.inputCurves, lut.output,
                                       lut.outputCurves, lut.matrix, lut.grid, lut.resolution, lut.table);
}

QsaStatus TsmInputPrepare(TsmSession* session) {
  const int size = session->handle->profileSize;
  const bool cmyk = session->deviceColorSpace == kQsaSigCMYK;
  session->pcs = size <= 0 && !cmyk ? kQsaSigXYZ : kQsaSigLab;
  const double grid = size <= 0 ? 0 : cmyk ? 4 * size + 3 : 8 * size + 9;
  TsmReadGridSizeOptions(session, grid, 0);
  return kQsaOk;
}

QsaStatus TsmInputPreStep(TsmSession* session) {
  // Where an RGB camera clipped the white its profile states, found once
  // for the build: the working sets no longer change.
  const bool rgb = QsaMeasDataGetColorSpace(session->deviceWorkingSet) == kQsaSigRGB;
  session->statedWhiteClip = rgb ? TsmFindStatedWhiteClip(session) : TsmWhiteClip{};
  // The media white and black are the chart's corner patches (the
  // calculation has already taken them); a camera's calculated white is
  // what a model of the chart gives for full RGB.
  if (!TsmWhiteIsModelled(session)) return kQsaOk;
  QsaPolynomialModelOptions options;
  options.curves.smooth = 1;
  QsaPolynomialModel* model = nullptr;
  QsaStatus status =
      QsaCreatePolynomialModel(session->deviceWorkingSet, session->colorWorkingSet, &model, options, nullptr);
  double xyz[3], lab[3];
  if (status == kQsaOk) status = QsaEvaluatePolynomialModel(255, 255, 255, kQsaSigXYZ, xyz, model);
  if (status == kQsaOk) status = QsaColorConvertTristimulus(kQsaSigXYZ, xyz, kQsaSigLab, lab);
  if (status == kQsaOk) std::copy(lab, lab + 3, session->mediaWhite.value);
  QsaFreePolynomialModel(model);
  return status;
}

namespace {

// The lightness (0..1) of a relative luminance.
double Lightness(double luminance) {
  return luminance > 216.0 / 24389 ? 1.16 * std::cbrt(luminance) - 0.16 : luminance * 24389.0 / 2700;
}

// The input curves of a grid of the given points (0: the powers alone):
// each channel's power of half its gamma
// (a grid even in neither light nor lightness, which keeps the mid-tones'
// and the saturated colours' cells where the models were judged), but the
// cells up to the first grid node at or above L* kEvenLightnessBelow * 100
// step evenly in the lightness of the channel's own response.  A power
// curve leaves the first cells spanning a steep stretch of L* there, and
// the table's interpolation errs across it by more than the model does;
// below L* 8 the lightness is linear in light, as the colours are.
constexpr double kEvenLightnessBelow = 0.16;

// A stated white below full drive (a camera's chart white patch) lands on
// a node of its own below the top one, each channel's levels from the
// dark node up stretched evenly to it: the table then gives that white the
// PCS white, which a cell spanning it would miss by what the node above,
// lighter than the PCS white, is clipped by.  Above the white the levels
// are stretched to the top, but at most four times as steeply as below: a
// white near full drive would otherwise bend the curve so sharply that
// the profile's input curves (511 entries), interpolating across the
// bend, miss it by up to a tenth of the top cell.
void PlaceWhiteOnNode(int n, double darkLevel, double white, int grid, double* levels) {
  const double node = std::clamp(std::round(white * (grid - 1)), 1.0, grid - 2.0) / (grid - 1);
  if (!(white > darkLevel && white < 1 && node > darkLevel)) return;
  const double below = (node - darkLevel) / (white - darkLevel);
  const double above = std::min(4 * below, (1 - node) / (1 - white));
  for (int i = 0; i < n; ++i) {
    double& y = levels[i];
    if (y >= white)
      y = node + (y - white) * above;
    else if (y > darkLevel)
      y = darkLevel + (y - darkLevel) * below;
  }
}

// In a channel the camera clipped, a stated white lies on the top node
// from the level below its device value up (in the others on a node of
// its own, PlaceWhiteOnNode); the levels from the dark node up to that
// level are stretched evenly to the node below the top.  The table then
// follows the models up to that level and steps to the white within it,
// as the camera's light steps where it clips (on a node below the top, the
// white would take a whole cell of the lightest colours along towards it).
void PlaceClippedWhiteOnTop(int n, double darkLevel, double whiteDrive, int grid, double* levels) {
  const double below = (grid - 2.0) / (grid - 1);
  const int step = int(std::floor(whiteDrive / kTsmRgbLevelTop * (n - 1)));
  if (step < 1 || !(levels[step - 1] > darkLevel && below > darkLevel)) return;
  const double stretch = (below - darkLevel) / (levels[step - 1] - darkLevel);
  for (int i = 0; i < n; ++i) {
    double& y = levels[i];
    if (i >= step)
      y = 1;
    else if (y > darkLevel)
      y = darkLevel + (y - darkLevel) * stretch;
  }
}

QsaStatus SetInputChannelCurves(QsaChannelCurveRec* curves, const double* halfGammas, int grid,
                                const double* whiteDrive, const TsmWhiteClip& clip) {
  QsaChannelCurveRec powers{};
  QsaStatus status = QsaSetGammaChannelCurves(&powers, 3, halfGammas, 0.01);
  if (status != kQsaOk || grid < 2) {
    *curves = powers;
    return status;
  }
  constexpr int n = kQsaCurveMaxPoints;
  std::vector<double> points(3 * size_t(n));
  const double darkLuminance = std::pow((kEvenLightnessBelow + 0.16) / 1.16, 3);
  for (int c = 0; c < 3 && status == kQsaOk; ++c) {
    const double gamma = 2 * halfGammas[c];
    double dark = 0, node = 0;
    status = QsaChannelCurveForward(&powers, kQsaSigNormalized3, c, std::pow(darkLuminance, 1 / gamma), &dark);
    const double nodeLevel = std::ceil(dark * (grid - 1) - 1e-9) / (grid - 1);
    if (status == kQsaOk) status = QsaChannelCurveInverse(&powers, kQsaSigNormalized3, c, nodeLevel, &node);
    const double nodeLightness = Lightness(std::pow(node, gamma));
    for (int i = 0; i < n && status == kQsaOk; ++i) {
      const double x = double(i) / (n - 1);
      double& y = points[size_t(c) * n + size_t(i)];
      if (x < node && nodeLightness > 0)
        y = nodeLevel * Lightness(std::pow(x, gamma)) / nodeLightness;
      else
        status = QsaChannelCurveForward(&powers, kQsaSigNormalized3, c, x, &y);
    }
    double* levels = &points[size_t(c) * n];
    if (status != kQsaOk || !whiteDrive) continue;
    if (clip.channel[c]) {
      PlaceClippedWhiteOnTop(n, nodeLevel, whiteDrive[c], grid, levels);
      continue;
    }
    double white = 1;
    status = QsaChannelCurveForward(&powers, kQsaSigNormalized3, c, whiteDrive[c] / kTsmRgbLevelTop, &white);
    if (status == kQsaOk) PlaceWhiteOnNode(n, nodeLevel, white, grid, levels);
  }
  return status == kQsaOk ? QsaSetSampledChannelCurves(curves, n, points.data()) : status;
}

}  // namespace

QsaStatus TsmInputLinearize(TsmSession* session) {
  if (QsaMeasDataGetColorSpace(session->deviceWorkingSet) != kQsaSigRGB) return kQsaOk;
  double gammas[3] = {1, 1, 1}, matrix[9];
  QsaStatus status = QsaEstimateChannelGammas(session->deviceWorkingSet, session->colorimetricSet, gammas,
                                              QsaPolynomialDefaultXYZToRGB, true);
  for (double& g : gammas) g /= 2;
  if (status == kQsaOk && session->deviceType == kTsmCamera && !IsYes(session, ".DCOldVersion", "No")) {
    status = QsaIterateModelFit(session->deviceWorkingSet, session->colorimetricSet, matrix, gammas, false, 0,
                                kFitTolerance);
    for (double& g : gammas) g /= 2;
  }
  // The inverse-model and fixed 19-term methods keep the plain powers.
  const int32_t method = ChosenInputMethod(session, TsmReadInputOptions(session));
  const bool evenDark = method == kTsmInputPolynomial || method == kTsmInputMixed;
  double whiteDrive[3];
  const bool whiteNode = TsmStatesWhitePatch(session) && TsmStatedWhiteDrive(session, whiteDrive) == kQsaOk;
  if (status == kQsaOk)
    status = SetInputChannelCurves(&session->curvesA, gammas, evenDark ? session->gridSize[0] : 0,
                                   whiteNode ? whiteDrive : nullptr, session->statedWhiteClip);
  if (status == kQsaOk) session->curvesB = session->curvesA;
  return status;
}

QsaStatus TsmBuildInputProfile(TsmSession* session) {
  const TsmInputOptions options = TsmReadInputOptions(session);
  QsaStatus status = Report(session, 0);
  if (status == kQsaOk) status = BaseProfile(session, options);
  if (status != kQsaOk || !options.activateLut || session->deviceColorSpace != kQsaSigRGB ||
      session->gridSize[0] <= 0)
    return status;
  switch (TsmInputMethod(session, options)) {
    case kTsmInputPolynomial:
      return PolynomialMethod(session, options);
    case kTsmInputMixed:
      return TsmInputLutsMixed(session, options);
    case kTsmInputFixedModel:
      return TsmInputLutsFixed(session);
    default:
      return InverseModelMethod(session, options);
  }
}
