#pragma once
// Placement of patch indexes on a printed test chart and the label of every
// patch: its stored name or a name generated from the chart's layout in the
// style of the standard charts (A1, GS0, 1A1, ...).  Positions are (x, y)
// with x growing to the right and y downwards.
#include <cstddef>
#include <cstdint>

struct QsaMeasData;

struct QsaChartPosition {
  int16_t x;
  int16_t y;
};

// True for 928 patches in rows of 38, 264 in rows of 19, 288 in rows of 22.
bool QsaChartIsStandardLayout(int count, int rowLength);
void QsaChartPatchPosition(int count, int rowLength, int index, QsaChartPosition* position);
// -1 when no patch of the chart lies at the position.
void QsaChartPatchIndex(int count, int rowLength, QsaChartPosition position, int* index);
void QsaChartGridSize(int count, int rowLength, int* rows, int* columns);

// Writes the label into buffer (size bytes with the terminator); generated
// (optional) becomes 0 for a stored name, 1 for a generated label.
void QsaMeasDataGetPatchLabelEx(const QsaMeasData* ds, int count, int index, int rowLength, char* buffer,
                                size_t size, int* generated);
// The label with trailing blanks removed; returns its length.
int QsaMeasDataGetPatchLabel(const QsaMeasData* ds, int index, char* buffer, size_t size);
// The first index whose label equals label exactly, else -1.
int QsaMeasDataFindPatch(const QsaMeasData* ds, const char* label);
void QsaFormatPatchNumber(int n, char* buffer, size_t size);
