#pragma once
// The colour exchange files the stand-in CXF component reads: an XML
// document whose root element "CXF" holds "Object" elements, each named
// by its "Name" attribute and carrying a "Spectrum" element of blank
// separated values from "StartWL" nanometres in steps of "Increment"
// nanometres.  Every spectrum is resampled onto the 36 bands from 380 to
// 730 nm of the colour library's spectral data sets (ends held flat).
//
//   <?xml version="1.0"?>
//   <CXF Version="1">
//     <Object Name="Paper" Id="1">
//       <Spectrum StartWL="380" Increment="10">88.1 88.4 ...</Spectrum>
//     </Object>
//   </CXF>
#include <cstddef>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"

constexpr int kCxfBands = 36;  // 380 .. 730 nm in 10 nm steps
constexpr size_t kCxfMaxObjects = 10000;
constexpr size_t kCxfMaxValues = 1000;  // per spectrum

struct CxfSample {
  std::string name;
  double spectrum[kCxfBands];
};

// 20203 for text that is not such a document (malformed XML, no "CXF"
// root, an object without one well-formed spectrum, values that are not
// finite numbers up to 1e9 in magnitude, a start outside 200 .. 1000 nm or a step outside 1 ..
// 100 nm, more objects or values than the limits above) or for a document
// without objects; 21002 when memory runs out.
QsaStatus CxfParse(const char* text, size_t size, std::vector<CxfSample>* out);
// A new 'spkt' data set with one patch per sample, named after it.
QsaStatus CxfToMeasData(const std::vector<CxfSample>& samples, QsaMeasData** out);
