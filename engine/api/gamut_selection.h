#pragma once
// The choice of the perceptual gamut transformation: its factory type
// depends on the device, the rendering kind, the version of the gamut
// mapping named by "GamutMappingMethod" and two private switches.
#include "engine/api/tsm_handle.h"
#include "engine/api/tsm_session.h"

// The factory type for the rendering kind (4 counts as 1, 5 as 2); 20003
// for a kind outside 0..2 after that.  Reads the session's options, its
// device type and device colour space.
QsaStatus TsmChoosePerceptualType(const TsmSession* session, int32_t renderingKind, int* type);
// Makes the transformation of the chosen type with the black and white
// (converted into space, or the set's corner patches when null) and
// stores it in the session; on 20003 an identity transformation is stored.
// The header version of the session's handle selects the version 4 black.
QsaStatus TsmSelectPerceptualTransformation(TsmSession* session, QsaMeasData* colors, int32_t renderingKind,
                                            icColorSpaceSignature space, const QsaColorRec* black,
                                            const QsaColorRec* white);
