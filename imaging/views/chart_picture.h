#pragma once
// A measurement data set as a small picture with one pixel per chart
// cell, laid out as the chart is printed; cells without a patch show the
// window face colour.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "imaging/formats/pixmap.h"

// How a chart picture lies: as the chart's layout places the patches, or
// turned a quarter either way (rows and columns exchanged).  A chart of
// plain rows is laid out with its rows as columns; turned left it is its
// printed sheet: strip k (the k-th patch of every row) the k-th column
// from the left and the first row at the bottom.
enum QsaChartTurn : int32_t {
  kQsaChartAsLaidOut = 0,
  kQsaChartTransposed = 1,  // a quarter clockwise
  kQsaChartTurnedLeft = 2,  // a quarter counter-clockwise
};

// The picture's rows and columns for the data set's chart: at most 17 rows
// when a page is asked for (page not -1).  As laid out.
void QsaChartPictureGrid(const QsaMeasData* set, int32_t page, int32_t* rows, int32_t* columns);

// The 8-bit picture of the data set in colorSpace (0: the set's own space),
// lying as turn says; *out is null on failure.  With a page only the
// patches of that page are drawn.  20003 for a null set or out.
QsaStatus QsaChartPixmap(const QsaMeasData* set, icColorSpaceSignature colorSpace, QsaPixmap** out,
                         const int32_t* page, QsaChartTurn turn);
