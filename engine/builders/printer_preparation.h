#pragma once
// The printer-specific preparations around the printer tables: the table
// grid sizes, the grey tone curve of a CMYK printer and the colour
// solver's options.
#include "colorlib/separation/colorant_list.h"
#include "engine/api/tsm_session.h"
#include "engine/printer/printer_options.h"

// PCS 'Lab ' and the six grid sizes: defaults from the profile size class
// and the channel count, each replaced by its "GridSize..." option
// (truncated).  Returns 0.
QsaStatus TsmSetPrinterGridSizes(TsmSession* session);
// 'kTRC' of a CMYK printer: the black ramp's luminance between paper and
// full black, as L* for a Lab PCS, on the session's curve resolution.
QsaStatus TsmWriteBlackToneCurve(TsmSession* session);
// Replaces the media black by the printer model's colour (as Lab) at the
// darkest device values: the separated full neutral for CMYK, the colour
// solver's darkest colour for other ink sets.  CMY and RGB printers keep
// the measured black.
QsaStatus TsmPreparePrinterBlack(TsmSession* session);
// The colour solver's options from their defaults and the session's
// ".MCS_" options; a null record is left alone.  Returns 0.
QsaStatus TsmReadSeparationOptions(McsOptions* options, const TsmSession* session);
// The ink options of an ink set: its separation (the record is the list's
// own), total ink limit, the limits and priorities of its enabled inks in
// channel order, whether it is a known ink set, its ink control and, for
// ink control 3, its two metamerism lights.
void TsmSetColorantSeparation(const TColorantList& list, QsaMulticolorOptions* options);
// The ink options of a calculation: the defaults, or those of the
// replacement ink set of the handle's multicolour engine.
void TsmInitInkOptions(const TsmSession* session, QsaMulticolorOptions* options);
