#pragma once
// Grid edits of lookup tables: the colour lookup table of a lookup tag
// ('A2Bx', 'B2Ax'; 'mft2', 'mft1', 'mAB ', 'mBA ') is rebuilt node by node
// through the profile's own evaluation of the tag, with node callbacks
// before and after it; the tag's one-dimensional tables are kept and
// compensated.
#include <cstdint>

#include "cmm/edit/edit_callbacks.h"
#include "cmm/tags/icc_lut_tag.h"
#include "cmm/world/color_world.h"
#include "colorlib/adapt/channel_curves.h"
#include "colorlib/icc/profile.h"

// The user data of QsaEditGridNode.
struct QsaEditGridContext {
  QsaColorWorld* world;  // the profile's own evaluation of the tag
  QsaEditNodeProc inputProc;
  void* inputUser;
  QsaEditNodeProc outputProc;
  void* outputUser;
  const double* matrix;  // 3 x 3 row by row applied to the node first, or null
};

// The rendering intent of a lookup tag: its last character '0', '1' or
// '2'; 20705 for any other tag.
QsaStatus QsaLutTagIntent(uint32_t signature, int16_t* intent);

// The node function of the grid filler: node -> (matrix) -> world = old
// output; input callback; world again = new output; output callback.
// 20003 without context.
QsaStatus QsaEditGridNode(void* context, icColorSpaceSignature inputSpace, const double* values,
                          icColorSpaceSignature outputSpace, QsaColorRec* result);

// Grid edit of a lookup tag; either callback may be null.  mask (or null)
// holds one int32 per output channel: 0 keeps that channel's old grid
// entries (version 2 tags).  Version 4 tags go on to QsaEditLutGridAB.
// Version 2 tables that do not rise (an entry not below the one five
// places later) are replaced by linear ones.  6003 for a tag whose channels
// are not those of the spaces it converts between; 20103 for a version 2
// tag of more than ten channels or a table too large to build.
QsaStatus QsaEditLutGrid(QsaProfileRec* profile, uint32_t signature, QsaEditNodeProc inputProc, void* inputUser,
                         QsaEditNodeProc outputProc, void* outputUser, const int32_t* mask);
// The same for 'mAB '/'mBA ' tags.  20003 for no tag object or a side
// element that is not a 'curv'; 20103 for a one-input tag without a table
// (the grid it would need does not fit the tag's grid-count field).
QsaStatus QsaEditLutGridAB(QsaProfileRec* profile, uint32_t signature, QsaEditNodeProc inputProc, void* inputUser,
                           QsaEditNodeProc outputProc, void* outputUser, const int32_t* mask);

// The side curves of a version 4 tag sampled at 51 points of 0..1 into a
// point-curve record: forward on the input side, inverse on the output
// side.  20003 for a side element that is not a 'curv'.
QsaStatus QsaLutCurveSamples(const ICCLutTag& lut, QsaChannelCurveRec* record, bool inputSide);
