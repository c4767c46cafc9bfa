#pragma once
// How the data-input exports fill the handle's data sets: measurement
// files, arrays, chart images and rescanned prints.
#include "engine/api/engine_data_set.h"
#include "engine/api/tsm_handle.h"

// Loads a measurement file (text, profile with embedded data or CXF) into
// a new set; 20003 for a path that does not fit kTsmPathSize.
QsaStatus TsmLoadDataFile(const char* path, QsaMeasData** out);
// The device values of a measurement text (the first device space of
// 'CMYK', 'RGB ', 'CMY ', 'GRAY', '2CLR' .. 'FCLR' that it holds).
QsaStatus TsmLoadDeviceDataFile(const char* path, QsaMeasData** out);
// A new engine set of count patches from count x channels values, row by
// row; 20003 for missing values or a count outside 1..32767.
QsaStatus TsmDataSetFromArray(icColorSpaceSignature space, int32_t count, const double* values, QsaMeasData** out);
// The chart values of a scanner or camera: the colour set (the chart
// reference) must exist (else 20003).  A chart picture (read reduced to
// 800 x 600 at most) is averaged into a copy of the reference relabelled
// 'RGB '; a file that cannot be read as a picture is loaded as
// measurement data.
QsaStatus TsmReadChartValues(TsmHandle* handle, const char* path, QsaMeasData** out);
// The rescanned print: a colour set from the TIFF image through the
// scanner profile into its connection space.  20001 without a device set
// of 299 or 432 patches, 20704 when the image is not in the profile's
// device space.
QsaStatus TsmReadRescan(TsmHandle* handle, const char* imagePath, const char* profilePath, QsaMeasData** out);
