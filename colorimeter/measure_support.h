#pragma once
// What the measuring exports share: type tests, the scaling rules of the
// counts, the choice of edge and period numbers and the Yxy conversion.
#include <cstdint>
#include <initializer_list>

#include "colorimeter/caldata_block.h"
#include "colorimeter/vxsense.h"

// Luminance unit code 1 scales colour measurements by this factor, the
// ambient measurements by the second.
constexpr double kVxsUnitFactor = 3.425014379251237;
constexpr double kVxsAmbientUnitFactor = 10.76;
// A channel value at or below zero after the dark current is reported as this.
constexpr double kVxsValueFloor = 0.0001;

bool VxsTypeIn(const CaldataBlock* block, std::initializer_list<int> types);
// Counts of types 19, 20, 22, 25 and of formats 519 and 520 span both edges.
bool VxsHalvesCounts(const CaldataBlock* block);
// Types 5 and 6 on USB count single edges and halve their period counts.
bool VxsGammaOnUsb(const CaldataBlock* block);
double VxsUnitScaled(double value, uint16_t unit, double factor);

// The number of edges or periods that makes a count of `count` fill the
// target span `target`: trunc(target / count + 0.5); a zero count, a
// number above `limit` or one below 1 (a negative or undefined target)
// gives `limit`.
uint32_t VxsChooseNumber(double target, uint32_t count, uint32_t limit);
// channelTime[c] / ((multiplier x count / number) x periodClock) minus the
// dark current, floored; -505 for a zero count.
int VxsTimedValue(const CaldataBlock* block, int channel, double multiplier, uint32_t count, double number,
                  double* value);
// The identity matrix, for values that are XYZ already.
inline constexpr double kVxsIdentityMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// Y, x, y, z from matrix x values; -501 with zero chromaticities when the
// sum is zero or not finite; unit code 1 scales Y.
int VxsChromaticity(const double* matrix, const double* values, uint16_t unit, double factor, YxyMeasurement* out);
// The three channel counts (codes 1 to 3).
int VxsReadChannels(CaldataBlock* block, uint32_t* counts);
// The edge command with three numbers, then the green and blue reads,
// into `counts`.
int VxsMeasureEdges(CaldataBlock* block, const uint8_t numbers[3], uint32_t* counts);
// Stores one dark value: the float into the block's copy and the EEPROM
// (most significant byte first), then into the working dark current.
int VxsStoreDarkValue(CaldataBlock* block, int channel, double value);
// Makes the integration time span the block's refresh periods (measuring
// the refresh once); types without a refresh measurement get one second.
int VxsPrepareIntegration(CaldataBlock* block);
// Count-or-edge reading into scaledRgb; `lowTest` false scales every
// channel from its count without halving.
int VxsReadCountsOrEdges(CaldataBlock* block, bool lowTest);
// Before a user calibration replaces set 1: keeps set 1 as set 2 and
// marks the format word 7, unless a second set already exists.
int VxsPrepareSet2(CaldataBlock* block);
// Stores a record as set 1 (the LCD set, made active) or set 2 (the CRT
// set, made active and kept as calibrationMatrix2).
int VxsStoreAsSet(CaldataBlock* block, const CalibrationRecord* record, bool set1);
