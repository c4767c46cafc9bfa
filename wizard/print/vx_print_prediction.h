#pragma once
// What a chart's device values look like once printed: the colours the
// strip correlator expects before anything of the printer is measured.
// A plain conversion takes CMYK as a screen's RGB and puts 85 % cyan near
// white; a press puts it at L* 59.  This model prints on a typical offset
// press instead: the published solids and overprints of ISO 12647-2's
// coated paper (printing condition 1) mixed by Demichel's overlaps of the
// inks' areas, grown by the standard's tone value increase.  RGB goes to
// the inks through the plain separation first, as a simple driver would.
#include "colorlib/measure/meas_data.h"
#include "colorlib/spaces/color_convert.h"

// A QsaColorConvertProc: CIELAB (D50) of the device colour in src as the
// typical press prints it, for 'CMYK', 'CMY ', 'GRAY' (black ink) and
// 'RGB '; other spaces, and any dst but 'Lab ', go through QsaColorConvert.
QsaStatus VxPrintedColourConvert(icColorSpaceSignature src, const double* values, icColorSpaceSignature dst,
                                 QsaColorRec* out);

// A copy of the chart in 'Lab ' through VxPrintedColourConvert: what the
// strip correlator compares the swipes with.  Null on failure.
QsaMeasData* VxNewPrintedColours(const QsaMeasData* chart);
