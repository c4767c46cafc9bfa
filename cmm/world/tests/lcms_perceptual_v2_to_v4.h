#pragma once
// The perceptual rendering from a version 2 profile into a version 4 one,
// evaluated independently of this engine: the independent ICC engine's
// exact (floating-point, unoptimised) evaluation of each profile's table,
// and between them the published scaling of the version 2 perceptual
// black (zero) onto the version 4 perceptual reference medium's black,
// XYZ (0.00336, 0.0034731, 0.00287), the D50 white staying white.
//
// That engine's own perceptual rendering compensates black points for
// version 4 profiles (from the black it detects in the version 2 table),
// so its results lie about three codes away from this one; its relative
// colorimetric intent reads the same tables here (the version 2 profile's
// relative table is its perceptual one, the version 4 profile has the
// perceptual table only), which is what this evaluation uses.
#include <lcms2.h>

struct QsaPerceptualV2ToV4Reference {
  cmsHPROFILE xyz = cmsCreateXYZProfile();
  cmsHTRANSFORM toXyz = nullptr, fromXyz = nullptr;

  // Device values as doubles in the engine's units (0..100 for CMYK).
  QsaPerceptualV2ToV4Reference(cmsHPROFILE from, cmsUInt32Number fromFormat, cmsHPROFILE to,
                               cmsUInt32Number toFormat) {
    const cmsUInt32Number exact = cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE;
    toXyz = cmsCreateTransform(from, fromFormat, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, exact);
    fromXyz = cmsCreateTransform(xyz, TYPE_XYZ_DBL, to, toFormat, INTENT_RELATIVE_COLORIMETRIC, exact);
  }
  ~QsaPerceptualV2ToV4Reference() {
    if (toXyz) cmsDeleteTransform(toXyz);
    if (fromXyz) cmsDeleteTransform(fromXyz);
    cmsCloseProfile(xyz);
  }
  bool Ok() const { return toXyz && fromXyz; }

  void Convert(const double* in, double* out) const {
    static const double kWhite[3] = {0.9642, 1.0, 0.8249}, kBlack[3] = {0.00336, 0.0034731, 0.00287};
    double pcs[3];
    cmsDoTransform(toXyz, in, pcs, 1);
    for (int i = 0; i < 3; ++i) pcs[i] = kBlack[i] + pcs[i] * (1 - kBlack[i] / kWhite[i]);
    cmsDoTransform(fromXyz, pcs, out, 1);
  }
};
