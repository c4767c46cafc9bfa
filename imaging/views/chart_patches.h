#pragma once
// The colours of a photographed or scanned test chart: every patch of a
// data set's chart averaged from the middle third of its grid cell in a
// colour document.  Colours are in the units of the document's colour
// space.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "imaging/formats/color_document.h"

// The mean colour (kQsaColorValues doubles) of the middle third of cell
// (column, row) of a columns x rows grid over the whole document; a cell
// narrower or lower than three pixels still averages one column or row.
QsaStatus QsaAverageChartCell(THandleColor* document, int32_t columns, int32_t rows, int32_t column, int32_t row,
                              double* out);
// The fixed 24 x 16 grid of the 264- and 288-patch scanner charts: rows
// 1..12, columns 1..22 (19 columns in rows 1..8 of the 264-patch chart),
// then the grey scale of row 14, columns 0..23, into consecutive patches.
QsaStatus QsaAverageScannerChartPatches(THandleColor* document, QsaMeasData* set);
// Every patch of the set's chart (layout from its count and row length).
QsaStatus QsaAverageChartPatches(THandleColor* document, QsaMeasData* set);
