#pragma once
// The device corner set: the colours of the chart patches whose device
// values lie at corners of the device cube with one, two or three
// channels high, reduced to their outline round the grey axis, enriched by
// the single-ink corners and chosen two-ink corners, and sorted by hue.
#include "colorlib/measure/meas_data.h"

// Polar and rectangular forms of an appearance-space code ('Lab ' and
// 'LCh ', 'Luv ' and 'LChu', 'Jab2' and 'JMh2'); 20704 for other codes.
QsaStatus TsmPolarForm(icColorSpaceSignature code, icColorSpaceSignature* out);
QsaStatus TsmRectangularForm(icColorSpaceSignature code, icColorSpaceSignature* out);
// Bits of the colour's CIECAM02 hue: 1 for 15..45, 2 for 130..170,
// 4 for 240..285 (open bounds); 0 otherwise.
int TsmHueWindow(const QsaColorRec& colour);
// A new set of the patches of first, then of second, each taken only when
// it lies farther than distance from every patch taken; replaces *result.
// 20003 for null sets or different colour spaces.
QsaStatus TsmMergeDistinct(const QsaMeasData* first, const QsaMeasData* second, QsaMeasData** result,
                           double distance);
// Builds *cornerSet (any previous one freed) in the working space from the
// device values and the matching colours.  20003 without data.
QsaStatus TsmBuildDeviceCornerSet(const QsaMeasData* device, const QsaMeasData* colours,
                                  icColorSpaceSignature working, QsaMeasData** cornerSet);
