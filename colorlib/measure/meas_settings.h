#pragma once
// Measurement data sets in other forms: a settings tree that keeps a set
// from one run to the next, colours computed from spectra, the conversion
// with which the wizards show device data, and chroma softening.
#include "colorlib/measure/meas_data.h"
#include "colorlib/spaces/spectral_tables.h"

// Settings form: "Count", "RowLength", "DataType" (the colour-space code),
// "INSTRUMENTATION", "MEASUREMENT_SOURCE" and the sub-tree "Colors" with one
// item per patch, named by the patch label, holding the values ("%.4f",
// separated by blanks).
QsaStatus QsaMeasDataToSettings(const QsaMeasData* ds, QsaPropertyTree* tree);
// 20001 when a patch holds fewer values than channels; a null tree gives 0
// and no set.
QsaStatus QsaMeasDataFromSettings(const QsaPropertyTree* tree, QsaMeasData** out);

// Converts to 'RGB ', maps every value v to 0.2 v + 150 and converts that
// into dstSpace; always 0.
QsaStatus QsaAltDeviceConvert(icColorSpaceSignature srcSpace, const double* values, icColorSpaceSignature dstSpace,
                              QsaColorRec* out);
// QsaColorConvert for device-independent sources, else QsaAltDeviceConvert;
// always 0.
QsaStatus QsaConvertPatchCallback(icColorSpaceSignature srcSpace, const double* values,
                                  icColorSpaceSignature dstSpace, QsaColorRec* out);
// Reduces the chroma of a 'Lab ' colour above 10 by at most 20 %; out may
// be in.
void QsaSoftenChroma(const QsaColorRec* in, QsaColorRec* out);

// A new set in colorSpace computed from the spectra of a 'spkt' set, with
// its attributes; null on any failure.  Emission sets are computed as
// emissions, others as reflectances under the illuminant.
QsaMeasData* QsaMeasDataFromSpectra(const QsaMeasData* ds, const double* illuminant,
                                    const QsaObserverTable* observer, icColorSpaceSignature colorSpace);
