#pragma once
// Black generation over a device-link grid for a CMYK destination: near
// neutral nodes give part of their grey component (C, M, Y) to black,
// within the start level, the maximum black and the total ink of the
// option record.  Rewrites grid16 from gridValues.
#include "cmm/link/link_build.h"

// 0; 9 for more than four output channels; 2002 for mode 3; 5 when a
// conversion fails; 7 without working memory; the preparation's status.
// A grid of fewer than four output channels is left as it is.
QsaStatus QsaICCApplyBlackGeneration(QsaLinkBuild* build);
// Curves, neutral table, levels, replacement factor and black limit
// curve; 10, 11, 12 or 13 when one of the tables cannot be allocated.
QsaStatus QsaICCPrepareBlackGeneration(QsaLinkBuild* build);
// Mode 1: every colorant gives up its neutral share, weighted by how
// neutral the node is.
QsaStatus QsaICCReplaceGrey(const double in[4], QsaLinkBuild* build, double out[4], double chroma);
// Mode 2: colorants at or below the channel threshold give up all their
// share, the black grows unweighted.
QsaStatus QsaICCReplaceGreyLimited(const double in[4], QsaLinkBuild* build, double out[4], double chroma);
