#pragma once
// Colour differences by formula code, 3-vector distances, the nearest patch
// of a data set, grid nodes as PCS colours and component-wise range maps:
// the small operations that the device models and table builders share.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "colorlib/spaces/color_space_codes.h"

// Formula codes of QsaColorDifference.
enum : int {
  kQsaDifferenceCIELab = 0,
  kQsaDifferenceCIE94 = 1,
  kQsaDifferenceCMC11 = 2,
  kQsaDifferenceCMC21 = 3,
};

// The squared difference of two colours of space (both converted to Lab
// first): 0 dE*ab^2, 1 CIE94^2, 2 CMC(1:1)^2, 3 CMC(2:1)^2; 0 for any other
// code.  QsaColorDifference is its square root.
double QsaColorDifferenceByFormula(int formula, icColorSpaceSignature space, const double* colour1,
                                   const double* colour2);
double QsaColorDifference(int formula, icColorSpaceSignature space, const double* colour1, const double* colour2);

// The squared CMC (l:c) difference of sample from standard; it is not
// symmetric, the standard sets the weights.
double QsaColorDifferenceCMCSquared(const double* standard, double l, double c, const double* sample,
                                    icColorSpaceSignature space);
double QsaColorDifferenceCMC11(icColorSpaceSignature space, const double* standard, const double* sample);
double QsaColorDifferenceCMC21(icColorSpaceSignature space, const double* standard, const double* sample);

double QsaSquaredDistance3(const double* a, const double* b);
double QsaDistance3(const double* a, const double* b);

// The patch nearest to colour (squared distance over the channels of the
// set's space); the first wins ties.  An empty or null set answers index 0
// and distance 3.4e38.  Returns 0.
QsaStatus QsaFindNearestPatch(const QsaMeasData* set, const double* colour, int16_t* index,
                              double* squaredDistance);
// Squared distance of colour to the nearest patch of the set.
double QsaNearestSquaredDistance(const QsaMeasData* set, const double* colour);

// Node (p, q, r) of an n-point grid over the PCS: 'Lab ' runs L* 0..100 and
// a*, b* -128..128; 'XYZ ' runs 0..199.997.  20704 for other spaces, 20003
// for n below 2.
QsaStatus QsaGridIndexToPcs(double* out, int16_t n, int16_t p, int16_t q, int16_t r, icColorSpaceSignature space);

// v_k moves linearly from a_k..b_k onto c_k..d_k, in place.  Returns 0.
QsaStatus QsaMapVector3Range(double* v, const double* a, const double* b, const double* c, const double* d);
