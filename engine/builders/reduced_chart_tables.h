#pragma once
// The table sequence of a printer characterised with a reduced chart:
// 'A2B1', 'A2B0', 'B2A0' and 'gamt' are built, 'A2B2' links to 'A2B0' and
// 'B2A1', 'B2A2' to 'B2A0'; the device-side curves of the tags are the
// reduced-chart tone curves.
#include "engine/builders/printer_build_steps.h"

namespace tsm_printer {

// After the common start (mappings, curves, prepared data) of a build.
QsaStatus ReducedChartTables(PrinterBuild* b, const QsaMulticolorOptions& inks, bool multicolor);

}  // namespace tsm_printer
