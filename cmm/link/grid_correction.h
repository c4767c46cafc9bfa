#pragma once
// Correction passes over a filled device-link grid (device values 0..255 in
// gridValues, mirrored into grid16): grey balance and shadows along the
// neutral axis, pure primary and secondary corners, the dark end and the
// chromatic colorants of the black axis.  Each pass returns 0 and leaves
// the grid unchanged when it does not apply or cannot get its memory.
#include "cmm/link/link_build.h"

QsaStatus QsaICCFixNeutralAxis(QsaLinkBuild* build);
QsaStatus QsaICCFixNeutralShadows(QsaLinkBuild* build);
QsaStatus QsaICCFixBlackAxis(QsaLinkBuild* build);
QsaStatus QsaICCFixBlackShadows(QsaLinkBuild* build);
QsaStatus QsaICCFixCorners(QsaLinkBuild* build);
QsaStatus QsaICCRampDarkBlack(QsaLinkBuild* build);
QsaStatus QsaICCCleanBlackAxis(QsaLinkBuild* build);
// gridValues = grid16 / 257, at most 255, for count values.
QsaStatus QsaICCGridFrom16(int32_t count, QsaLinkBuild* build);

// The 16-bit form of a device value used by the axis passes (255 -> 65535).
uint16_t QsaLinkAxisWord(double v);
