#pragma once
// The colour record and the converter between any two colour-space codes.
// Device codes are reduced by fixed device models (grey as ink, monitor
// RGB, CMY, simple CMYK separation, HSV, HLS, densities) and meet the
// tristimulus spaces through XYZ.
#include "colorlib/spaces/color_space_codes.h"

inline constexpr int kQsaColorValues = 10;

struct QsaColorRec {
  double value[kQsaColorValues];  // channel values in the units of space
  icColorSpaceSignature space;

  // Converts in place; the space becomes destination only on success.
  QsaStatus ConvertTo(icColorSpaceSignature destination);
  // out's space is set to destination even when the conversion fails.
  QsaStatus ConvertInto(icColorSpaceSignature destination, QsaColorRec* out) const;
};

// Converts the ten values of src into dst.  out receives the values (its
// space field is not set); on 20704 they are not meaningful.  out->value
// may be values.
QsaStatus QsaColorConvert(icColorSpaceSignature src, const double* values, icColorSpaceSignature dst,
                          QsaColorRec* out);
