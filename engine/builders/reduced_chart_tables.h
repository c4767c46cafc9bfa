#pragma once
// The table sequence of a printer characterised with a reduced chart:
// 'A2B1', 'A2B0', 'B2A0' and 'gamt' are built, 'A2B2' links to 'A2B0' and
// 'B2A1', 'B2A2' to 'B2A0'; the device-side curves of the tags are the
// reduced-chart tone curves.
#include "engine/builders/printer_build_steps.h"

namespace tsm_printer {

// After the common start (mappings, curves, prepared data) of a build.
QsaStatus ReducedChartTables(PrinterBuild* b, const QsaMulticolorOptions& inks, bool multicolor);

// The model of 'A2B1': the chart to the colorimetric set, which the table
// gives back as measured (as the full chart's 'A2B1' does).
QsaStatus ReducedColorimetricModel(PrinterBuild* b);
// The model of 'B2A0': the untransformed colours to the prepared device
// values through the main mapping.  Behind reduced-chart tone curves that
// carry their flag, mappings from version 4 on pre-correct the requested
// colours; the plain copy's block carries the media black and white.
QsaStatus ReducedPerceptualInverseModel(PrinterBuild* b);

}  // namespace tsm_printer
