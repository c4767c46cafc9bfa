/*
 * Maps colours through a gamut compressor that the mapping owns from constructor to destructor.
 * Prepare sets it up with the working space and parameters and must run before MapColor. The
 * derived mappings change only the working space or the search for the mapped colour.
 */
#include <algorithm>

#include "engine/gamut/mapping_methods.h"

TDefaultGamutMapping::TDefaultGamutMapping() { QsaGamutCompressorCreate(&compressor_); }

TDefaultGamutMapping::~TDefaultGamutMapping() { QsaGamutCompressorFree(compressor_); }

QsaStatus TDefaultGamutMapping::PrepareCompressor(icColorSpaceSignature working, double hueCorrection) {
  // The constructor cannot return a status, so a failed creation is reported here.
  if (!compressor_) return kQsaOutOfMemory;
  double strictness = GetParameterDouble("LightnessStrictness", 1.0);
  QsaStatus status = QsaGamutCompressorSetup(compressor_, 0, strictness, colorimetricData_, working);
  double tolerance = GetParameterDouble("MappingTolerance", 1.0);
  QsaGamutCompressorSetParams(compressor_, hueCorrection, tolerance);
  return status;
}

QsaStatus TDefaultGamutMapping::Prepare() {
  return PrepareCompressor(kQsaSigLab, GetParameterDouble("HueCorrection", 1.0));
}

QsaStatus TDefaultGamutMapping::MapColor(const QsaColorRec& in, QsaColorRec* out, QsaColorRec* inputCopy) {
  // Copied before out is written, so inputCopy keeps the input even when out is the same record.
  if (inputCopy) *inputCopy = in;
  if (!out) return kQsaBadArgument;
  return QsaGamutCompressorMap(compressor_, in.space, in.value, out->value);
}

// Works in Jab with the hue correction fixed at 0; the HueCorrection parameter is not read.
QsaStatus TDefaultGamutMappingInCIECAM::Prepare() { return PrepareCompressor(kQsaSigJab, 0.0); }

QsaStatus TMinDeltaEMapping::MapColor(const QsaColorRec& in, QsaColorRec* out, QsaColorRec* inputCopy) {
  if (inputCopy) *inputCopy = in;
  if (!out) return kQsaBadArgument;
  return QsaGamutCompressorMapNearest(compressor_, in.space, in.value, out->value);
}
