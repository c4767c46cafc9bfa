#pragma once
// The values a measured or reference colour can have: readers of such
// data refuse a value beyond them, naming the patch and the channel, rather
// than pass it on to a calculation.
#include <cstdint>
#include <string>

#include "colorlib/measure/meas_text_reader.h"
#include "colorlib/spaces/color_space_codes.h"

struct QsaMeasData;

struct QsaMeasImpossibleValue {
  int32_t patch = -1;  // from 0
  int32_t channel = -1;
  double value = 0;
};

// Whether no colour can have the value as the channel of the space: L*
// beyond -2..105, a* or b* beyond +-300, X, Y or Z below -1, a
// reflectance above 3 or below -1, any value that is not finite.  Other
// spaces are only checked for values that are not finite.  (A set's Lab
// colours are also refused where their X, Y or Z would lie below -1.)
bool QsaMeasValueImpossible(icColorSpaceSignature space, int32_t channel, double value);
// The first value of the set that no colour can have, a Lab colour also by
// its tristimulus values (the channel named is then a* for X, L* for Y,
// b* for Z); false when there is none.  The spectra of a set of lights (ILLUMINATION_NAME "Emission") are
// only checked for values that are not finite.
bool QsaMeasFindImpossibleValue(const QsaMeasData* set, QsaMeasImpossibleValue* found);
// Whether the set holds a value no colour can have; the fault then names
// the first (kImpossibleValue: the patch's name, else its row from 1, the
// channel's label and the value).
bool QsaMeasDescribeImpossibleValue(const QsaMeasData* set, QsaMeasTextFault* fault);
// The channel as a message names it: "L*", "a*", "b*", "X", "Y", "Z",
// "380 nm" .. "730 nm", else its number from 1.
std::string QsaMeasChannelLabel(icColorSpaceSignature space, int32_t channel);
