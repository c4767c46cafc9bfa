/*
 * Builds a colour lookup table point by point: each running index is unpacked into input words,
 * turned into channel values, taken back through the input curves, converted, taken through the
 * output curves and packed as words at the next free place. The caller owns the table, and a
 * failure or cancel midway leaves the points finished so far in it.
 */
#include "colorlib/measure/lut_grid.h"

#include "colorlib/spaces/pixel_encodings.h"

QsaStatus QsaFillLutGrid(uint16_t* table, size_t tableWords, int gridPoints, icColorSpaceSignature inSpace,
                         icColorSpaceSignature outSpace, QsaGridConvertProc convert, void* userData,
                         const QsaChannelCurveRec* inCurves, const QsaChannelCurveRec* outCurves,
                         QsaGridProgressProc progress, void* progressData, double progressFrom, double progressTo) {
  if (!table) return kQsaMissingData;
  int nIn = QsaColorSpaceChannels(inSpace);
  int nOut = QsaColorSpaceChannels(outSpace);
  if (gridPoints < 2 || nIn < 1 || nIn > kQsaColorValues || nOut < 1 || nOut > kQsaColorValues)
    return kQsaBadArgument;
  size_t points = 1;
  for (int c = 0; c < nIn; ++c) {
    points *= static_cast<size_t>(gridPoints);
    // Checked after each factor, so an impossible size is refused early. With 17 grid points, 4
    // inputs make 83521 points, and 3 outputs then need 250563 words.
    if (points > tableWords) return kQsaBadArgument;
  }
  if (points * static_cast<size_t>(nOut) > tableWords) return kQsaBadArgument;
  uint16_t* next = table;
  for (size_t j = 0; j < points; ++j) {
    if (progress && j % 20 == 0) {
      double f = static_cast<double>(j) / static_cast<double>(points);
      // Halfway from 0 to 0.5 this gives 0.25 * 65535, cut to 16383.
      auto value = static_cast<int32_t>(((1 - f) * progressFrom + f * progressTo) * 65535);
      if (progress(progressData, value) != kQsaOk) return kQsaCancelled;
    }
    uint16_t words[kQsaColorValues] = {};
    size_t rest = j;
    for (int c = nIn - 1; c >= 0; --c) {
      // Peels off base-gridPoints digits from the last channel: with 3 grid points and 2 inputs,
      // index 5 has digits 1 and 2, so words 32767 and 65535.
      auto digit = static_cast<int>(rest % static_cast<size_t>(gridPoints));
      rest /= static_cast<size_t>(gridPoints);
      words[c] = static_cast<uint16_t>(digit * 65535 / (gridPoints - 1));
    }
    double in[kQsaColorValues] = {};
    QsaStatus status = QsaColorChannelsFromWords(inSpace, words, in);
    if (status == kQsaOk && inCurves) status = QsaColorApplyInverseChannelCurves(inCurves, inSpace, in, in);
    QsaColorRec out = {};
    if (status == kQsaOk)
      status = convert ? convert(userData, inSpace, in, outSpace, &out) : QsaColorConvert(inSpace, in, outSpace, &out);
    if (status == kQsaOk && outCurves) status = QsaColorApplyChannelCurves(outCurves, outSpace, out.value, out.value);
    if (status == kQsaOk) status = QsaColorChannelsToWords(outSpace, out.value, next);
    if (status != kQsaOk) return status;
    next += nOut;
  }
  return kQsaOk;
}
