#pragma once
// The named text parameters the printer builder hands each gamut mapping
// before preparing it: one set for every intent and one per intent, each
// value an engine option or its fixed default.
#include "engine/api/tsm_session.h"

class TGamutMapping;

// The common set; "ICCProfileVersion" follows the handle's version word
// and is set even after a failure.  The first failing call is returned.
QsaStatus TsmSetMappingParameters(TsmSession* session, TGamutMapping* mapping);
// The perceptual set; with multicolor the lightness and hue-shift defaults
// of multicolour printers follow (the caller's options still win).
QsaStatus TsmSetPerceptualMappingParameters(TsmSession* session, TGamutMapping* mapping, bool multicolor);
QsaStatus TsmSetSaturationMappingParameters(TsmSession* session, TGamutMapping* mapping);
QsaStatus TsmSetColorimetricMappingParameters(TsmSession* session, TGamutMapping* mapping);
