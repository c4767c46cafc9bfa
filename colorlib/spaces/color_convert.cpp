/*
 * Converts a colour between two space codes by steering it through a few common spaces. Inks are
 * first reduced to CMY or grey; CMY, HSV and HLS pass through monitor RGB, which meets the
 * tristimulus spaces in XYZ, while grey, LabK and densities meet them in Lab. The steps work in
 * place on the output values, with a copy of the input kept aside. QsaColorRec wraps the converter
 * and looks after the space code, which the converter leaves alone.
 */
#include "colorlib/spaces/color_convert.h"

#include <algorithm>

#include "colorlib/spaces/device_spaces.h"
#include "colorlib/spaces/simple_separation.h"
#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/tristimulus.h"

namespace {

// An extra ink e printed over a process ink c.
double Overprint(double e, double c) { return 100 - (100 - e) * (100 - c) / 100; }

// Which fixed reduction an ink code goes through.
enum class InkReduction { kNone, kMeanGray, kCMY, kCMYK, kFive, kSix, kSeven };

// Ink codes are sorted by channel count, so '6CLR' and 'MCH6' both give kSix. Two inks, or eight
// and more, are averaged to grey. Of the other codes only CMYK is reduced.
InkReduction ReductionOf(icColorSpaceSignature src) {
  int channels = QsaColorSpaceChannels(src);
  if (QsaColorSpaceIsNColor(src)) {
    if (channels == 2 || channels >= 8) return InkReduction::kMeanGray;
  } else if (QsaColorSpaceIsMultiChannel(src)) {
    if (channels == 2 || channels == 8) return InkReduction::kMeanGray;
  } else {
    return src == kQsaSigCMYK ? InkReduction::kCMYK : InkReduction::kNone;
  }
  switch (channels) {
    case 3: return InkReduction::kCMY;
    case 4: return InkReduction::kCMYK;
    case 5: return InkReduction::kFive;
    case 6: return InkReduction::kSix;
    case 7: return InkReduction::kSeven;
    default: return InkReduction::kNone;
  }
}

// Reduces the inks in v to a simpler code; returns that code.
icColorSpaceSignature ReduceInks(icColorSpaceSignature src, double* v) {
  double& c = v[0];
  double& m = v[1];
  double& y = v[2];
  // These are copies, whereas c, m and y refer to v and change below. Each extra ink prints over
  // two process inks: e over m and y, f over c and y, g over c and m.
  const double e = v[4], f = v[5], g = v[6];
  switch (ReductionOf(src)) {
    case InkReduction::kNone:
      return src;
    case InkReduction::kMeanGray: {
      // Codes of more than ten inks are averaged over the ten values held.
      int n = std::min<int>(QsaColorSpaceChannels(src), kQsaColorValues);
      double sum = 0;
      for (int i = 0; i < n; ++i) sum += v[i];
      v[0] = sum / n;
      return kQsaSigGray;
    }
    case InkReduction::kCMY:
      return kQsaSigCMY;
    case InkReduction::kFive:
      // With e = 50 and m = 20 the result is 100 - 50 * 80 / 100 = 60; e = 0 leaves m alone and e
      // = 100 gives 100.
      m = Overprint(e, m);
      y = Overprint(e, y);
      break;
    case InkReduction::kSix:
      m = Overprint(e, m);
      c = Overprint(f, c);
      y = Overprint(f, Overprint(e, y));
      break;
    case InkReduction::kSeven:
      c = Overprint(g, Overprint(f, c));
      y = Overprint(f, Overprint(e, y));
      m = Overprint(g, Overprint(e, m));
      break;
    case InkReduction::kCMYK:
      break;
  }
  // Five, six and seven inks join plain CMYK here; the overprints have not touched the black in
  // v[3].
  QsaCMYKToCMY(c, m, y, v[3], v);
  return kQsaSigCMY;
}

// From RGB to HSV, HLS, CMY or, through the simple separation, CMYK.
QsaStatus FromRGB(icColorSpaceSignature dst, double* v) {
  if (dst == kQsaSigHSV) return QsaRGBToHSV(v, v);
  if (dst == kQsaSigHLS) return QsaRGBToHLS(v, v);
  if (dst == kQsaSigRGB) return kQsaOk;
  QsaRGBToCMY(v, v);
  if (dst == kQsaSigCMY) return kQsaOk;
  // The smallest of the three inks is passed as the black amount, 30 for 60, 40 and 30. Targets
  // without a conversion get here too, so v is overwritten before the error is returned.
  QsaSeparateSimple(v[0], v[1], v[2], std::min({v[0], v[1], v[2]}), v);
  return dst == kQsaSigCMYK ? QsaStatus(kQsaOk) : QsaStatus(kQsaNoConversion);
}

}  // namespace

QsaStatus QsaColorConvert(icColorSpaceSignature src, const double* values, icColorSpaceSignature dst,
                          QsaColorRec* out) {
  // Copied first because values may be out->value, and because the black of LabK is taken from it
  // after v has been overwritten.
  double in[kQsaColorValues];
  std::copy(values, values + kQsaColorValues, in);
  double* v = out->value;
  std::copy(in, in + kQsaColorValues, v);
  if (src == dst) return kQsaOk;

  // An ink code as target receives the channel values as they are, without colour conversion: CMYK
  // to '6CLR' keeps four values and sets the last two channels to 0.
  if (QsaColorSpaceIsNColor(dst) || QsaColorSpaceIsMultiChannel(dst)) {
    // Only the ten values of the record are filled, also for codes of more inks.
    int last = std::min<int>(QsaColorSpaceChannels(dst), kQsaColorValues);
    for (int i = QsaColorSpaceChannels(src); i < last; ++i) v[i] = 0;
    return kQsaOk;
  }
  if (QsaColorSpaceIsCIE(src) && QsaColorSpaceIsCIE(dst)) return QsaColorConvertTristimulus(src, v, dst, v);

  icColorSpaceSignature via = ReduceInks(src, v);
  // The reduction alone can be the whole conversion, as for CMYK to CMY.
  if (via == dst) return kQsaOk;
  if (via == kQsaSigCMY) {
    QsaCMYToRGB(v, v);
    via = kQsaSigRGB;
  } else if (via == kQsaSigHSV) {
    QsaHSVToRGB(v, v);
    via = kQsaSigRGB;
  } else if (via == kQsaSigHLS) {
    QsaHLSToRGB(v, v);
    via = kQsaSigRGB;
  }
  if (via == dst) return kQsaOk;

  if (via == kQsaSigRGB) {
    // Device targets are served straight from RGB, without the detour through XYZ.
    if (dst == kQsaSigCMY || dst == kQsaSigCMYK || dst == kQsaSigHLS || dst == kQsaSigHSV)
      return FromRGB(dst, v);
    QsaMonitorRGBToXYZ(v, QsaD50White, QsaMonitorRGBToXYZMatrix, QsaMonitorGamma, v);
    via = kQsaSigXYZ;
  } else if (via == kQsaSigGray) {
    // Grey counts as ink, so 30 becomes the neutral L = 70.
    v[0] = 100 - v[0];
    v[1] = v[2] = 0;
    via = kQsaSigLab;
  } else if (via == kQsaSigLabK) {
    // The first three values are used as Lab and the black is dropped.
    via = kQsaSigLab;
  } else if (via == kQsaSigDensity) {
    QsaDensitiesToColor(v[0], v[1], v[2], v[3], kQsaSigLab, v);
    via = kQsaSigLab;
  }

  if (QsaColorSpaceIsCIE(dst)) return QsaColorConvertTristimulus(via, v, dst, v);
  if (dst == kQsaSigLabK || dst == kQsaSigGray) {
    QsaStatus status = QsaColorConvertTristimulus(via, v, kQsaSigLab, v);
    if (dst == kQsaSigGray) {
      v[0] = 100 - v[0];
    } else if (src == kQsaSigCMYK) {
      // The fourth value is the black of a CMYK source, the ink value of a grey source, or 0.
      v[3] = in[3];
    } else {
      v[3] = src == kQsaSigGray ? in[0] : 0.0;
    }
    return status;
  }

  // The targets left are densities and device codes; Lab to CMYK, for example, runs through XYZ,
  // RGB and CMY.
  QsaStatus status = QsaColorConvertTristimulus(via, v, kQsaSigXYZ, v);
  if (status != kQsaOk) return status;
  if (dst == kQsaSigDensity) return QsaColorToDensities(kQsaSigXYZ, v, nullptr, v);
  QsaXYZToMonitorRGB(v, QsaD50White, QsaMonitorXYZToRGBMatrix, QsaMonitorGamma, v);
  return FromRGB(dst, v);
}

QsaStatus QsaColorRec::ConvertTo(icColorSpaceSignature destination) {
  // The record is input and output at once, which the converter allows. After a failure the space
  // is the old one, but the values may have changed.
  QsaStatus status = QsaColorConvert(space, value, destination, this);
  if (status == kQsaOk) space = destination;
  return status;
}

QsaStatus QsaColorRec::ConvertInto(icColorSpaceSignature destination, QsaColorRec* out) const {
  QsaStatus status = QsaColorConvert(space, value, destination, out);
  out->space = destination;
  return status;
}
