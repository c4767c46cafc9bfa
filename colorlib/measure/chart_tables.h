#pragma once
// Device values of the standard printer test charts: for every row of a
// chart, cyan, magenta, yellow and black in percent.  The writer adds them
// as device columns to standard-chart files; the reader recognises charts
// by them.
#include <cstdint>

struct QsaChartTable {
  int count;                   // rows of the chart
  const uint8_t (*values)[4];  // count rows of C, M, Y, K
  const uint16_t* sampleIds;   // sample id per row; null: row + 1
};

// The charts in sample-id order.
extern const QsaChartTable kQsaChartEci2002;  // 1485 patches
extern const QsaChartTable kQsaChartIt87_3;   // 928 patches
extern const QsaChartTable kQsaChartIt87_4;   // 1617 patches
// The 1485-patch chart in its random layout, in measuring order.
extern const QsaChartTable kQsaChartEci2002Random;
// The random layout read patch by patch across its 45 strips of 33.
extern const QsaChartTable kQsaChartEci2002RandomByPatch;
