#pragma once
// The 16-bit ('mft2', lut16Type) and 8-bit ('mft1', lut8Type) LUT tags:
// building them and reading or editing their tables.
#include <cstdint>

#include "colorlib/adapt/channel_curves.h"
#include "colorlib/icc/profile.h"
#include "colorlib/spaces/color_space_codes.h"

// Bytes of a 16-bit CLUT: 2 * out * grid^in.
uint32_t QsaICCLutTableSize(icColorSpaceSignature input, icColorSpaceSignature output,
                            uint32_t grid);
// Entries per input and output table of QsaICCSetLut16Tag for a resolution.
uint32_t QsaICCLutTableEntries(icColorSpaceSignature input, uint32_t resolution);

// An 'mft2' tag from ready tables: in x e input entries, the CLUT,
// out x f output entries; the identity matrix when matrix is null.
QsaStatus QsaICCSetLut16TagData(QsaProfileRec* profile, uint32_t signature,
                                icColorSpaceSignature input, uint32_t inputEntries,
                                const uint16_t* inputTables, icColorSpaceSignature output,
                                uint32_t outputEntries, const uint16_t* outputTables,
                                const int32_t* matrix, uint32_t grid, const uint16_t* clut);
// An 'mft2' tag whose input and output tables map the version 2 16-bit
// encoding of the spaces onto their full channel ranges and back.  Input
// curves (or null) shape the input tables forwards, output curves (or
// null) the output tables inversely; a curve of unknown kind leaves its
// table unshaped.
QsaStatus QsaICCSetLut16Tag(QsaProfileRec* profile, uint32_t signature,
                            icColorSpaceSignature input, const QsaChannelCurveRec* inputCurves,
                            icColorSpaceSignature output, const QsaChannelCurveRec* outputCurves,
                            const int32_t* matrix, uint32_t grid, uint32_t resolution,
                            const uint16_t* clut);

struct QsaICCLutInfo {
  uint32_t inputChannels, outputChannels;
  uint32_t inputEntries, outputEntries;
  uint32_t grid;
  int32_t matrix[9];
};
// 20005 for a tag that is not a LUT; 20003 for a null record.
QsaStatus QsaICCGetLutInfo(QsaProfileRec* profile, uint32_t signature, QsaICCLutInfo* info);

// values[c] = entry index of the input (output) table of channel c; 8-bit
// entries are returned x 257 and written as their high byte.
QsaStatus QsaICCGetLutInputCurve(QsaProfileRec* profile, uint32_t signature, uint32_t index,
                                 uint16_t* values);
QsaStatus QsaICCGetLutOutputCurve(QsaProfileRec* profile, uint32_t signature, uint32_t index,
                                  uint16_t* values);
QsaStatus QsaICCSetLutInputCurve(QsaProfileRec* profile, uint32_t signature, uint32_t index,
                                 const uint16_t* values);
QsaStatus QsaICCSetLutOutputCurve(QsaProfileRec* profile, uint32_t signature, uint32_t index,
                                  const uint16_t* values);
// The CLUT entries in CLUT order, at most maximum of them; count tells how many.
QsaStatus QsaICCGetLutTable(QsaProfileRec* profile, uint32_t signature, uint16_t* values,
                            uint32_t maximum, uint32_t* count);
