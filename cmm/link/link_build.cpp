// The device-link table build: the build type of a pair of profiles, the
// setup of the record (worlds, geometry, reference values), the dispatch
// to the builders and the conversions they share.
#include "cmm/link/link_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "cmm/link/link_builders.h"
#include "cmm/link/link_solvers.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "framework/core/memory.h"

namespace {

constexpr int kChromaFactors = 200;

constexpr uint32_t Sig(const char (&text)[5]) { return QsaFourCC(text); }

// One supported pair of colour spaces. clearsColorimetric drops the colorimetric request, which
// makes Dispatch use the grid sampler.
struct TypeRow {
  uint32_t source, destination;
  int16_t type;
  bool clearsColorimetric;
};

constexpr TypeRow kIntoPrinter[] = {
    {Sig("RGB "), Sig("CMYK"), 11, true}, {Sig("RGB "), Sig("RGB "), 12, false}, {Sig("RGB "), Sig("6CLR"), 13, true}};
constexpr TypeRow kWithMonitor[] = {{Sig("CMYK"), Sig("RGB "), 4, false}, {Sig("RGB "), Sig("RGB "), 7, false}};
constexpr TypeRow kPrinters[] = {{Sig("CMYK"), Sig("CMYK"), 1, false}, {Sig("CMYK"), Sig("CMY "), 3, false},
                                 {Sig("CMYK"), Sig("RGB "), 4, false}, {Sig("RGB "), Sig("CMYK"), 5, false},
                                 {Sig("RGB "), Sig("CMY "), 6, false}, {Sig("RGB "), Sig("RGB "), 7, false},
                                 {Sig("CMYK"), Sig("6CLR"), 8, true},  {Sig("6CLR"), Sig("CMYK"), 9, true},
                                 {Sig("6CLR"), Sig("6CLR"), 10, true}};

// The first row of the group that matches, else the group's other type.
template <size_t N>
void FindType(const TypeRow (&rows)[N], uint32_t source, uint32_t destination, int16_t otherType, bool otherClears,
              int16_t* type, uint32_t* colorimetric) {
  // colorimetric is only ever cleared here, never set, so a request that was already off stays
  // off.
  for (const TypeRow& row : rows) {
    if (row.source != source || row.destination != destination) continue;
    *type = row.type;
    if (row.clearsColorimetric) *colorimetric = 0;
    return;
  }
  *type = otherType;
  if (otherClears) *colorimetric = 0;
}

struct TagChoice {
  uint32_t toLab, fromLab;
  int16_t worldIntent;
};

// Needs colorimetric already settled by QsaICCLinkBuildType and chromaBoost already set, because
// intent 2 multiplies the boost. That intent also replaces the caller's boost scale by 1.
TagChoice ChooseTags(QsaLinkBuild* b) {
  const bool c = b->colorimetric != 0;
  switch (b->intent) {
    case 0: return c ? TagChoice{Sig("A2B1"), Sig("B2A1"), 1} : TagChoice{Sig("A2B0"), Sig("B2A0"), 0};
    case 2:
      b->chromaBoost *= 1.3;
      b->chromaBoostScale = 1;
      return c ? TagChoice{Sig("A2B1"), Sig("B2A1"), 1} : TagChoice{Sig("A2B2"), Sig("B2A2"), 2};
    case 1:
    case 3:
    case 4: return {Sig("A2B1"), Sig("B2A1"), b->intent};
    default: return {Sig("A2B1"), Sig("B2A1"), 1};
  }
}

// The input channel count of a lookup tag (its byte 8).
QsaStatus LutInputChannels(QsaProfileRec* p, uint32_t tag, int16_t* channels) {
  uint8_t bytes[9] = {};
  const uint32_t length = sizeof bytes;
  // A tag shorter than 9 bytes is reported as missing, since byte 8 could not be read.
  if (QsaICCGetTagSize(p, tag) < length) return kQsaTagMissing;
  if (QsaStatus s = QsaICCReadTagBytes(p, tag, 0, &length, bytes)) return s;
  *channels = bytes[8];
  return kQsaOk;
}

// The channels of one side: 3 for a monitor, else its A-to-B tag's inputs;
// the B-to-A tag must be there unless the side is a scanner.
QsaStatus SideChannels(QsaProfileRec* p, const TagChoice& tags, int16_t* channels) {
  const uint32_t deviceClass = QsaICCGetDeviceClass(p);
  if (deviceClass == Sig("mntr")) {
    *channels = 3;
    return kQsaOk;
  }
  // The A-to-B tag takes device values in, so its input count is the device channel count for the
  // source and the destination alike.
  if (QsaStatus s = LutInputChannels(p, tags.toLab, channels)) return s;
  if (deviceClass == Sig("scnr")) return kQsaOk;
  // Only the presence of the B-to-A tag matters; its own input count is thrown away.
  int16_t unused = 0;
  return LutInputChannels(p, tags.fromLab, &unused);
}

QsaStatus MakeWorld(QsaColorWorld** world, uint32_t in, uint32_t out, const QsaProfileLocation* location,
                    int16_t intent) {
  *world = QsaICCNewColorWorld();
  // The new world is already in the record at this point, so it is released with the record even
  // when its setup fails.
  if (!*world) return kQsaLinkWorldFailed;
  if (QsaICCInitColorWorldFromLocations(*world, in, out, 1, location, &intent) != kQsaOk) return kQsaLinkWorldFailed;
  return kQsaOk;
}

// Stops at the first failure and leaves the worlds made so far in the record for
// QsaICCReleaseLinkBuild.
QsaStatus MakeWorlds(QsaLinkBuild* b, const QsaProfileLocation* source, const QsaProfileLocation* destination,
                     int16_t intent) {
  const uint32_t lab = kQsaSigLab;
  if (QsaStatus s = MakeWorld(&b->sourceToLab, b->sourceSpace, lab, source, intent)) return s;
  if (QsaStatus s = MakeWorld(&b->labToSource, lab, b->sourceSpace, source, intent)) return s;
  if (QsaStatus s = MakeWorld(&b->destinationToLab, b->destinationSpace, lab, destination, intent)) return s;
  return MakeWorld(&b->labToDestination, lab, b->destinationSpace, destination, intent);
}

// Takes four colorants on the 0 to 255 scale, so it fits CMYK worlds only; l is left alone when
// the conversion fails.
QsaStatus LightnessOf(const QsaColorWorld* world, double c, double m, double y, double k, double* l) {
  const double device[4] = {c, m, y, k};
  double lab[3];
  if (QsaStatus s = QsaICCLinkDeviceToLab(world, device, 4, lab)) return s;
  *l = lab[0];
  return kQsaOk;
}

// White and black lightness of both printers and the black replacement.
QsaStatus ReferenceValues(QsaLinkBuild* b) {
  double lk = 0, lc = 0;
  QsaStatus s = LightnessOf(b->destinationToLab, 0, 0, 0, 0, &b->destinationWhiteL);
  if (!s) s = LightnessOf(b->sourceToLab, 0, 0, 0, 0, &b->sourceWhiteL);
  if (!s) s = LightnessOf(b->destinationToLab, 255, 255, 255, 255, &b->destinationBlackL);
  if (!s) s = LightnessOf(b->sourceToLab, 255, 255, 255, 255, &b->sourceBlackL);
  if (!s) s = LightnessOf(b->destinationToLab, 0, 0, 0, 50, &lk);
  if (!s) s = LightnessOf(b->destinationToLab, 50, 50, 50, 0, &lc);
  if (s) return s;
  const double lw = b->destinationWhiteL;
  // Gives the amount of C, M and Y that darkens the paper as much as 50 of black. With paper at
  // 95, black 50 at 75 and grey 50 at 65 it is 50 * 20 / 30 = 33.3; the -50 below is the black
  // given up in exchange.
  for (int i = 0; i < 3; ++i) b->blackReplacement[i] = 50 * (lw - lk) / (lw - lc);
  b->blackReplacement[3] = -50;
  return kQsaOk;
}

// The table is indexed by whole chroma: 1 up to 45, then a linear rise to 1 + boost * scale at 85,
// flat from there. For intent 2 the boost is 0.4 * 1.3 = 0.52, so entry 65 is 1.26 and entry 85 is
// 1.52. The record owns the table.
QsaStatus FillChromaFactors(QsaLinkBuild* b) {
  b->chromaFactor = static_cast<double*>(QsaAllocMemory(kChromaFactors * sizeof(double)));
  if (!b->chromaFactor) return kQsaLinkChromaMemory;
  for (int c = 0; c < kChromaFactors; ++c)
    b->chromaFactor[c] = c <= 44 ? 1 : 1 + b->chromaBoost * b->chromaBoostScale * (std::min(c, 85) - 45) / 40.0;
  return kQsaOk;
}

// Both profiles opened: type, signatures, tags and channel counts.
QsaStatus ReadProfiles(QsaProfileRec* source, QsaProfileRec* destination, QsaLinkBuild* b, TagChoice* tags) {
  QsaICCHeader sh{}, dh{};
  QsaICCGetHeader(source, &sh);
  QsaICCGetHeader(destination, &dh);
  QsaICCLinkBuildType(&sh, &dh, &b->type, &b->colorimetric);
  b->sourceClass = sh.deviceClass;
  b->destinationClass = dh.deviceClass;
  // Only type 15 is refused. Type 14, a monitor pair without a row of its own, goes on and ends up
  // in the grid sampler.
  if (b->type == 15) return kQsaLinkUnsupportedPair;
  b->sourcePCS = sh.pcs;
  b->sourceSpace = sh.colorSpace;
  b->destinationPCS = dh.pcs;
  b->destinationSpace = dh.colorSpace;
  QsaICCInitLinkSolverSettings(b);
  // Has to be set before ChooseTags, which scales it for intent 2.
  b->chromaBoost = 0.4f;
  // Full colorant is the darkest destination colour for every builder, so
  // that black generation after the sampler has a replacement scale too.
  for (double& p : b->darkestPoint) p = 255;
  *tags = ChooseTags(b);
  if (QsaStatus s = SideChannels(source, *tags, &b->inputChannels)) return s;
  return SideChannels(destination, *tags, &b->outputChannels);
}

QsaStatus OpenAndRead(const QsaProfileLocation* source, const QsaProfileLocation* destination, QsaLinkBuild* b,
                      TagChoice* tags) {
  QsaProfileRec *s = nullptr, *d = nullptr;
  QsaStatus status = QsaICCOpenProfile(&s, source);
  if (!status) status = QsaICCOpenProfile(&d, destination);
  if (!status) status = ReadProfiles(s, d, b, tags);
  // Both profiles are closed on success and failure alike; the pointers start as null, so a failed
  // second open still closes the first. The worlds are later made from the locations, not from
  // these records.
  if (s) QsaICCFreeProfile(s);
  if (d) QsaICCFreeProfile(d);
  return status;
}

void TakeOptions(const QsaTransformOptions& o, QsaLinkBuild* b) {
  b->colorimetric = o.buildLinkLut != 0;
  // Black axis mode 0 asks for ramp and cleaning, mode 1 for cleaning only. Mode 3 overrides the
  // colorimetric request taken above, so its line has to come after that one.
  b->darkBlackRamp = o.blackAxisMode == 0;
  b->blackAxisClean = o.blackAxisMode == 0 || o.blackAxisMode == 1;
  if (o.blackAxisMode == 3) b->colorimetric = 0;
  // Grey axis mode 0 turns on both the balance and the shadow correction, mode 1 only the balance,
  // mode 2 neither.
  b->greyFix = o.greyAxisMode != 2;
  b->shadowFix = o.greyAxisMode == 0;
  b->cornerFix = o.cornerFixOff == 0;
  // The radius falls back to 3 even when the corner correction is switched off, so cornerFix and
  // not the radius carries the off state.
  b->cornerRadius = o.cornerFixOff == 0 && o.cornerRadius > 0 ? o.cornerRadius : 3;
  b->intent = o.intent;
  b->chromaBoostScale = o.chromaBoostScale;
  b->blackGenerationMode = o.blackGenerationMode;
  b->blackGenerationStart = o.blackGenerationStart;
  b->maximumBlack = o.maximumBlack;
  b->totalInkLimit = o.totalInkLimit;
}

// Only CMYK to CMYK, CMYK to RGB and RGB to RGB have a colorimetric builder. Other types use the
// sampler even if colorimetric is still set, as with type 12.
QsaStatus Dispatch(QsaLinkBuild* b) {
  if (b->colorimetric && b->type == 1) return QsaICCBuildCmykToCmykLink(b, nullptr, 0);
  if (b->colorimetric && b->type == 4) return QsaICCBuildCmykToRgbLink(b, nullptr, 0);
  if (b->colorimetric && b->type == 7) return QsaICCBuildRgbToRgbLink(b, nullptr, 0);
  return QsaICCSampleLinkGrid(b, nullptr, 0);
}

// Releases the record and returns status.
QsaStatus Finish(QsaLinkBuild* b, QsaStatus status) {
  QsaICCReleaseLinkBuild(b);
  QsaFreeMemory(b);
  return status;
}

}  // namespace

QsaStatus QsaICCLinkBuildType(const QsaICCHeader* source, const QsaICCHeader* destination, int16_t* type,
                              uint32_t* colorimetric) {
  const uint32_t sc = source->deviceClass, dc = destination->deviceClass;
  const uint32_t ss = source->colorSpace, ds = destination->colorSpace;
  // Tested before the general monitor case, so a monitor feeding a printer takes its type from
  // kIntoPrinter and not from kWithMonitor.
  if ((sc == Sig("scnr") || sc == Sig("mntr")) && dc == Sig("prtr"))
    FindType(kIntoPrinter, ss, ds, 15, false, type, colorimetric);
  else if (sc == Sig("mntr") || dc == Sig("mntr"))
    FindType(kWithMonitor, ss, ds, 14, false, type, colorimetric);
  else if (sc == Sig("prtr") && dc == Sig("prtr"))
    FindType(kPrinters, ss, ds, 15, true, type, colorimetric);
  else
    *type = 15;
  // The status does not tell whether the pair is supported; callers have to look for type 15.
  return kQsaOk;
}

// On failure the record may be partly filled, and the caller still has to release it. The steps
// build on each other: the reference values convert through the worlds, and the chroma factors use
// the boost that ChooseTags adjusted.
QsaStatus QsaICCSetupLinkBuild(const QsaProfileLocation* source, const QsaProfileLocation* destination,
                               QsaLinkBuild* b) {
  if (!source || !destination || !b) return kQsaBadArgument;
  TagChoice tags{};
  if (QsaStatus s = OpenAndRead(source, destination, b, &tags)) return s;
  if (QsaStatus s = MakeWorlds(b, source, destination, tags.worldIntent)) return s;
  if (b->type == 1 && b->colorimetric)
    if (QsaStatus s = ReferenceValues(b)) return s;
  if (QsaStatus s = FillChromaFactors(b)) return s;
  // The inverse Jacobian is prepared only for a colorimetric build.
  if (!b->colorimetric) return kQsaOk;
  const double centre[4] = {128, 128, 128, 0};
  double matrix[3][3];
  const QsaStatus s = QsaICCDeviceInverseJacobian(centre, matrix, b, true);
  std::memcpy(b->inverseJacobian, matrix, sizeof matrix);  // the stored one when the routine gave up
  // A singular matrix at the mid-tone start point does not fail the setup; other errors are passed
  // on.
  return s == kQsaLinkSingularJacobian ? QsaStatus(kQsaOk) : s;
}

// Frees what the record owns but not the record itself, which Finish does. Members must be null or
// valid, so a record has to start out zeroed; each pointer is cleared once its object is gone.
QsaStatus QsaICCReleaseLinkBuild(QsaLinkBuild* b) {
  if (!b) return kQsaNullRecord;
  for (QsaColorWorld** world : {&b->sourceToLab, &b->labToSource, &b->destinationToLab, &b->labToDestination}) {
    if (*world) QsaICCDisposeColorWorld(*world);
    *world = nullptr;
  }
  for (double** table : {&b->chromaFactor, &b->gridValues, &b->kToCmyCurves, &b->cmyToKCurves, &b->neutralTable,
                         &b->blackLimitCurve}) {
    QsaFreeMemory(*table);
    *table = nullptr;
  }
  QsaFreeMemory(b->grid16);
  b->grid16 = nullptr;
  return kQsaOk;
}

// grid must hold gridPoints to the power of inputChannels, times outputChannels words. It is
// written only after the whole build has succeeded, so a failure leaves the caller's table as it
// was.
QsaStatus QsaICCBuildLinkLut(uint16_t* grid, const QsaTransformOptions* options, int16_t inputChannels,
                             int16_t outputChannels, int16_t gridPoints) {
  if (!grid || !options) return kQsaBadArgument;
  if (options->blackGenerationMode == 3) return kQsaUnsupportedOperation;
  void* block = QsaAllocMemory(sizeof(QsaLinkBuild));
  if (!block) return kQsaOutOfMemory;
  // Value initialisation sets the owned pointers to null, which the release relies on when setup
  // stops early.
  auto* b = new (block) QsaLinkBuild{};
  TakeOptions(*options, b);
  b->gridPoints = gridPoints;
  if (QsaStatus s = QsaICCSetupLinkBuild(&options->sourceProfile, &options->destinationProfile, b)) return Finish(b, s);
  // The caller's grid holds its own channel counts: a pair of profiles
  // with other counts would not fit into it.
  if (b->inputChannels != inputChannels || b->outputChannels != outputChannels)
    return Finish(b, kQsaLinkChannelMismatch);
  // Three inputs of 33 points and four outputs make 35937 * 4 = 143748 values.
  const size_t values = size_t(QsaICCLinkNodeCount(b)) * size_t(b->outputChannels);
  b->grid16 = static_cast<uint16_t*>(QsaAllocMemory(values * sizeof(uint16_t)));
  // A builder's own status is not passed on; the caller sees kQsaLinkBuildFailed for both a failed
  // build and a failed allocation.
  if (!b->grid16 || Dispatch(b) != kQsaOk) return Finish(b, kQsaLinkBuildFailed);
  std::memcpy(grid, b->grid16, values * sizeof(uint16_t));
  return Finish(b, kQsaOk);
}

int64_t QsaICCLinkNodeCount(const QsaLinkBuild* b) {
  int64_t n = 1;
  for (int i = 0; i < b->inputChannels; ++i) n *= b->gridPoints;
  return n;
}

void QsaICCLinkNodeIndices(const QsaLinkBuild* b, int64_t node, int* index) {
  for (int d = b->inputChannels - 1; d >= 0; --d, node /= b->gridPoints) index[d] = int(node % b->gridPoints);
}

QsaStatus QsaICCLinkReportProgress(const QsaLinkBuild* b, int64_t node, QsaLinkProgressProc progress, int32_t user) {
  // One row is all nodes that share an index of the first, slowest input, so the callback runs
  // once per step of that input.
  const int64_t perRow = QsaICCLinkNodeCount(b) / b->gridPoints;
  if (!progress || node % perRow) return kQsaOk;
  const double i = double(node / perRow);
  // The fraction is scaled to 65535: row 16 of 32 reports 32767. A nonzero answer from the
  // callback cancels the build.
  return progress(user, int32_t(i / b->gridPoints * 65535)) ? kQsaCancelled : kQsaOk;
}

// A half cosine that runs from 1 at chroma 0 through 0.5 at half the limit to 0 at the limit,
// without a kink at either end. limit has to be above zero.
double QsaICCLinkNeutralFade(double chroma, double limit) {
  return chroma > limit ? 0 : (1 + std::cos(chroma / limit * kQsaPi)) / 2;
}

QsaStatus QsaICCLinkDeviceToWords(const QsaColorWorld* world, const double* device, int channels,
                                  uint16_t words[kQsaMaxChannels]) {
  // Clears the full word array first, so channels the caller does not supply enter the conversion
  // as 0.
  std::memset(words, 0, kQsaMaxChannels * sizeof(uint16_t));
  for (int c = 0; c < std::min(channels, kQsaMaxChannels); ++c)
    words[c] = uint16_t(std::trunc(QsaClamp(device[c], 0, 255) * 257));
  // The conversion runs in place: words holds the device values before it and the result in the
  // world's output space after it.
  return QsaICCSingleMatchProc(words, words, world, 2) == kQsaOk ? kQsaOk : kQsaLinkConversionFailed;
}

QsaStatus QsaICCLinkDeviceToLab(const QsaColorWorld* world, const double* device, int channels, double lab[3]) {
  uint16_t w[kQsaMaxChannels];
  if (QsaStatus s = QsaICCLinkDeviceToWords(world, device, channels, w)) return s;
  // Rounds to steps of 1/256. No offset is taken off the second and third values, so they stay in
  // the unsigned form of the words, and QsaICCLinkLabToDevice expects them that way.
  for (int i = 0; i < 3; ++i) lab[i] = std::floor(w[i] * kQsaLinkLabScale + 0.5) / 256;
  return kQsaOk;
}

QsaStatus QsaICCLinkLabToDevice(const QsaColorWorld* world, const double lab[3], int channels, double* device) {
  uint16_t w[kQsaMaxChannels] = {};
  w[0] = uint16_t(std::trunc(QsaClamp(lab[0] * 256 / kQsaLinkLabScale, 0, 65535)));
  for (int i = 1; i < 3; ++i) w[i] = uint16_t(std::trunc(QsaClamp(lab[i] * 256 / kQsaLinkLabScale - 0.5, 0, 65535)));
  // device is written only after a successful conversion, so on failure the caller keeps its old
  // values.
  if (QsaICCSingleMatchProc(w, w, world, 2) != kQsaOk) return kQsaLinkConversionFailed;
  for (int c = 0; c < std::min(channels, kQsaMaxChannels); ++c) device[c] = QsaClamp(w[c] / 257.0, 0, 255);
  return kQsaOk;
}
