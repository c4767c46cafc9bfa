#pragma once
// A measurement data set as a small picture with one pixel per chart
// cell, laid out as the chart is printed; cells without a patch show the
// window face colour.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "imaging/formats/pixmap.h"

// The picture's rows and columns for the data set's chart: at most 17 rows
// when a page is asked for (page not -1).  Not transposed.
void QsaChartPictureGrid(const QsaMeasData* set, int32_t page, int32_t* rows, int32_t* columns);

// The 8-bit picture of the data set in colorSpace (0: the set's own space);
// *out is null on failure.  With a page only the patches of that page are
// drawn; transposed exchanges rows and columns.  20003 for a null set or out.
QsaStatus QsaChartPixmap(const QsaMeasData* set, icColorSpaceSignature colorSpace, QsaPixmap** out,
                         const int32_t* page, bool transposed);
