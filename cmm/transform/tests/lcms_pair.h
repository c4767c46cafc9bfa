#pragma once
// Two profiles (null: the CIELAB space) opened in this engine and in
// lcms2, the independent engine of the tests and benchmarks, and lcms2's
// pixel format for a space and depth.
#include <lcms2.h>

#include <cstdio>

#include "cmm/world/step_models.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/color_space_codes.h"

struct QsaLcmsPair {
  QsaProfileRec* ours[2] = {};
  cmsHPROFILE theirs[2] = {};
  uint32_t spaces[2] = {kQsaSigLab, kQsaSigLab};
  int16_t count = 0;
  bool ok = true;
  QsaLcmsPair(const char* from, const char* to) {
    const char* paths[2] = {from, to};
    for (int k = 0; k < 2; ++k) {
      if (!paths[k]) {
        theirs[k] = cmsCreateLab4Profile(nullptr);
        continue;
      }
      QsaProfileLocation location{};
      std::snprintf(location.path, sizeof location.path, "%s", paths[k]);
      ok = ok && QsaICCOpenProfile(&ours[count], &location) == 0;
      theirs[k] = cmsOpenProfileFromFile(paths[k], "r");
      ok = ok && ours[count] && theirs[k];
      if (ours[count]) spaces[k] = QsaICCGetColorSpace(ours[count]);
      ++count;
    }
  }
  ~QsaLcmsPair() {
    for (QsaProfileRec* p : ours)
      if (p) QsaICCFreeProfile(p);
    for (cmsHPROFILE p : theirs)
      if (p) cmsCloseProfile(p);
  }
};

inline cmsUInt32Number QsaLcmsFormat(uint32_t space, bool sixteen) {
  if (space == kQsaSigCMYK) return sixteen ? TYPE_CMYK_16 : TYPE_CMYK_8;
  if (space == kQsaSigLab) return sixteen ? TYPE_Lab_16 : TYPE_Lab_8;
  return sixteen ? TYPE_RGB_16 : TYPE_RGB_8;
}


// The other engine's intent and flags for ours (black-point compensation
// is a flag there).
inline cmsUInt32Number QsaLcmsIntent(int16_t intent) {
  return intent == kQsaIntentRelativeBpc ? INTENT_RELATIVE_COLORIMETRIC : cmsUInt32Number(intent);
}
inline cmsUInt32Number QsaLcmsFlags(int16_t intent) {
  return intent == kQsaIntentRelativeBpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0;
}
