#pragma once
// The builders of a device-link grid: the sampler (source to Lab to
// destination through the profiles' own tables) and the builders that
// search the destination device node by node (CMYK to CMYK keeping the
// source's black, CMYK to RGB, RGB to RGB).  Each allocates gridValues and
// fills it and grid16; 7 when gridValues cannot be allocated, 14 when the
// smoothing weights cannot, 5 when a conversion fails, 20002 when the
// progress callback cancels.
#include "cmm/link/link_build.h"

QsaStatus QsaICCSampleLinkGrid(QsaLinkBuild* build, QsaLinkProgressProc progress, int32_t user);
QsaStatus QsaICCBuildCmykToCmykLink(QsaLinkBuild* build, QsaLinkProgressProc progress, int32_t user);
QsaStatus QsaICCBuildCmykToRgbLink(QsaLinkBuild* build, QsaLinkProgressProc progress, int32_t user);
QsaStatus QsaICCBuildRgbToRgbLink(QsaLinkBuild* build, QsaLinkProgressProc progress, int32_t user);
