// Measurement data sets in settings trees, colours from spectra, the
// display conversion of device data and chroma softening.
#include "colorlib/measure/meas_settings.h"

#include <cmath>
#include <cstring>
#include <string>

#include "colorlib/measure/chart_layout.h"
#include "colorlib/measure/meas_numbers.h"
#include "colorlib/spaces/spectral.h"
#include "framework/platform/text_utils.h"

namespace {

// Number of values written for a spectral patch, and the most channels that can be read back.
constexpr int kSpectrumBands = 36;

// Reads the first count numbers of a text separated by blanks, TABs and
// line ends; false when a piece is missing or does not read.
bool ReadValues(const char* text, int count, double* values) {
  // A null text counts as empty and so fails as soon as one number is expected. Text after the
  // last expected number is ignored.
  const char* p = text ? text : "";
  for (int c = 0; c < count; ++c) {
    while (QsaIsSpace(*p)) ++p;
    if (!*p) return false;
    std::string piece;
    while (*p && !QsaIsSpace(*p)) piece += *p++;
    if (!QsaMeasParseNumber(piece.c_str(), &values[c])) return false;
  }
  return true;
}

}  // namespace

QsaStatus QsaMeasDataToSettings(const QsaMeasData* ds, QsaPropertyTree* tree) {
  if (!ds) return kQsaOk;
  if (!tree) return kQsaBadArgument;
  QsaStatus status = QsaSetIntegerProperty(tree, "Count", ds->count);
  if (status == kQsaOk) status = QsaSetIntegerProperty(tree, "RowLength", ds->rowLength);
  if (status == kQsaOk) status = QsaSetIntegerProperty(tree, "DataType", static_cast<int32_t>(ds->colorSpace));
  for (const char* name : {"INSTRUMENTATION", "MEASUREMENT_SOURCE"})
    if (status == kQsaOk) status = QsaSetStringProperty(tree, name, QsaMeasDataGetKeyword(ds, name, "Unknown"));
  if (status != kQsaOk) return status;
  // The old sub-tree is removed first, or patches of an earlier set would remain among the new
  // ones.
  if (QsaHasProperty(tree, "Colors")) QsaRemoveProperty(tree, "Colors");
  QsaPropertyTree* colors = QsaGetOrAddSubTree(tree, "Colors");
  if (!colors) return kQsaOutOfMemory;
  // Spectral rows are written with all their bands; other rows stop at kQsaColorValues.
  int channels = ds->colorSpace == kQsaSigSpectrum ? kSpectrumBands : ds->channels;
  if (channels > kQsaColorValues && ds->colorSpace != kQsaSigSpectrum) channels = kQsaColorValues;
  for (int i = 0; i < ds->count; ++i) {
    char label[256];
    QsaMeasDataGetPatchLabel(ds, i, label, sizeof(label));
    const double* row = ds->values + static_cast<size_t>(i) * ds->channels;
    std::string text;
    for (int c = 0; c < channels; ++c) {
      if (c) text += ' ';
      // Four decimals are kept, so a set read back may differ slightly: 12.34567 returns as
      // 12.3457.
      QsaMeasAppendNumber(text, row[c], 4);
    }
    status = QsaSetStringProperty(colors, label, text.c_str());
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

// *out is written only when a set was built, so the caller should set it to null beforehand.
QsaStatus QsaMeasDataFromSettings(const QsaPropertyTree* tree, QsaMeasData** out) {
  if (!tree) return kQsaOk;
  int32_t count = QsaGetIntegerProperty(tree, "Count", 0);
  int32_t rowLength = QsaGetIntegerProperty(tree, "RowLength", 1);
  auto space = static_cast<icColorSpaceSignature>(QsaGetIntegerProperty(tree, "DataType", 1));
  const QsaPropertyTree* colors = QsaGetSubTree(tree, "Colors");
  if (count < 0) count = 0;
  // The stored count is cut to the items present: a "Count" of 10 with 7 colours gives 7 patches.
  // If "Colors" is missing altogether, the count stands and neither values nor keywords are filled
  // in.
  if (colors && colors->count < count) count = colors->count;
  QsaMeasData* ds = QsaMeasDataNew(space, count, rowLength);
  if (!ds) return kQsaOutOfMemory;
  QsaStatus status = kQsaOk;
  if (colors) {
    for (const char* name : {"INSTRUMENTATION", "MEASUREMENT_SOURCE"})
      if (status == kQsaOk) status = QsaMeasDataSetKeyword(ds, name, QsaGetStringProperty(tree, name, "Unknown"));
    for (int i = 0; status == kQsaOk && i < count; ++i) {
      const char* text = nullptr;
      // An item that is not a string leaves text null, which ReadValues rejects when it expects
      // values.
      if (QsaGetPropertyTypeAt(colors, i) == kQsaPropertyString)
        text = reinterpret_cast<const char*>(QsaGetPropertyValueAt(colors, i));
      double values[kSpectrumBands > kQsaColorValues ? kSpectrumBands : kQsaColorValues] = {};
      // The channel test comes first because it keeps ReadValues within the array.
      if (ds->channels > kSpectrumBands || !ReadValues(text, ds->channels, values)) {
        status = kQsaAnsweredNo;
        break;
      }
      status = QsaMeasDataSetRow(ds, i, values);
      if (status == kQsaOk) status = QsaMeasDataSetPatchName(ds, i, QsaGetPropertyNameAt(colors, i));
    }
  }
  // A set that is only partly filled is freed and never reaches the caller.
  if (status != kQsaOk) {
    QsaMeasDataFree(ds);
    return status;
  }
  *out = ds;
  return kQsaOk;
}

QsaStatus QsaAltDeviceConvert(icColorSpaceSignature srcSpace, const double* values, icColorSpaceSignature dstSpace,
                              QsaColorRec* out) {
  QsaColorRec rgb = {};
  QsaColorConvert(srcSpace, values, kQsaSigRGB, &rgb);
  // Squeezes the range and lifts it: 0 becomes 150 and 255 becomes 201, so device colours come out
  // pale and close together.
  for (int c = 0; c < 3; ++c) rgb.value[c] = 0.2 * rgb.value[c] + 150;
  QsaColorConvert(kQsaSigRGB, rgb.value, dstSpace, out);
  return kQsaOk;
}

QsaStatus QsaConvertPatchCallback(icColorSpaceSignature srcSpace, const double* values,
                                  icColorSpaceSignature dstSpace, QsaColorRec* out) {
  if (QsaColorSpaceIsCIE(srcSpace))
    QsaColorConvert(srcSpace, values, dstSpace, out);
  else
    QsaAltDeviceConvert(srcSpace, values, dstSpace, out);
  return kQsaOk;
}

// Scales a and b by the same factor, so hue and lightness stay as they are. The copy comes first
// so that the rest works on out alone, even when it is the same record as in.
void QsaSoftenChroma(const QsaColorRec* in, QsaColorRec* out) {
  if (out != in) *out = *in;
  double chroma = std::sqrt(out->value[1] * out->value[1] + out->value[2] * out->value[2]);
  if (chroma <= 10) return;
  // The reduction grows from nothing at chroma 10 to its full 20 % at chroma 50, without a jump at
  // either end. Chroma 30 gives base 0.5 and c about 0.31, so it falls to about 28.2; chroma 60
  // falls to 48.
  double base = (chroma - 10) * 0.025;
  double c = base > 1 ? 1 : std::pow(base, 1.7);
  out->value[1] *= 1 - 0.2 * c;
  out->value[2] *= 1 - 0.2 * c;
}

// The caller owns the returned set and frees it with QsaMeasDataFree; the source set is not
// changed.
QsaMeasData* QsaMeasDataFromSpectra(const QsaMeasData* ds, const double* illuminant,
                                    const QsaObserverTable* observer, icColorSpaceSignature colorSpace) {
  if (!ds || ds->colorSpace != kQsaSigSpectrum) return nullptr;
  QsaMeasData* result = QsaMeasDataNew(colorSpace, ds->count, ds->rowLength);
  if (!result) return nullptr;
  bool emission = QsaMeasDataIsEmission(ds);
  QsaStatus status = QsaMeasDataCopyAttributes(ds, result);
  for (int i = 0; status == kQsaOk && i < ds->count; ++i) {
    const double* spectrum = ds->values + static_cast<size_t>(i) * ds->channels;
    double values[kQsaColorValues] = {};
    // Emission spectra carry their own light, so the illuminant is not used for them.
    status = emission ? QsaSpectrumToColorScaled(spectrum, observer, colorSpace, values)
                      : QsaSpectrumToColor(spectrum, illuminant, observer, colorSpace, values);
    if (status == kQsaOk) status = QsaMeasDataSetRow(result, i, values);
  }
  // One spectrum that fails discards the whole result, and the caller learns only that it is null.
  if (status != kQsaOk) {
    QsaMeasDataFree(result);
    return nullptr;
  }
  return result;
}
