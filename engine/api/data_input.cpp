/*
 * Builds new measurement sets from files, caller arrays, chart pictures and rescanned prints. A
 * set belongs to the function building it until the last step succeeds; only then does it go to
 * the caller through the out pointer, which the public functions clear at the start. A rescan runs
 * in two stages: the image cells become a set in the image's own colour space, and a colour world
 * made from one profile then converts that set in place. The handle is only read here, so storing
 * the result is left to the caller.
 */
#include "engine/api/data_input.h"

#include <cstring>
#include <vector>

#include "cmm/world/color_world.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "engine/api/rescan_tiff.h"
#include "framework/core/memory.h"
#include "framework/core/system_services.h"
#include "framework/platform/c_files.h"
#include "imaging/formats/color_document.h"
#include "imaging/views/chart_patches.h"

namespace {

// Chart pictures are read reduced to this size at most.
constexpr int32_t kChartPictureWidth = 800, kChartPictureHeight = 600;

// A copy of the chart reference relabelled 'RGB ' (values kept) with
// every patch averaged from the picture.
QsaStatus AverageChartPicture(const QsaMeasData* reference, THandlePict* picture, QsaMeasData** out) {
  // Works on a duplicate because the averaging writes into the set it is given, and the handle's
  // reference must stay as it is. The picture remains the caller's to dispose of.
  QsaMeasData* set = QsaMeasDataDuplicate(reference);
  if (!set) return kQsaOutOfMemory;
  QsaStatus status = QsaMeasDataSetColorSpace(set, kQsaSigRGB);
  if (status == kQsaOk) status = QsaAverageChartPatches(picture, set);
  if (status != kQsaOk) {
    QsaMeasDataFree(set);
    return status;
  }
  *out = set;
  return kQsaOk;
}

// The chart grid of a rescanned print and the patch of grid cell (r, c).
struct RescanChart {
  int rows, columns, rowLength;
  // The 13-row chart numbers its patches down the columns, the other along the rows. Cell (2, 1)
  // is patch 2 + 13 = 15 on the first and 1 + 36 = 37 on the second; the last cells give 298 and
  // 431.
  int PatchOf(int r, int c) const { return rows == 13 ? r + 13 * c : c + 18 * r; }
};

QsaStatus StoreRescanCells(const RescanChart& chart, const TsmRescanImage& image, QsaMeasData* set) {
  // The set takes the image's space before any patch is stored, because the values written below
  // are in that space. The cells lie row by row with kTsmRescanSlots words each, whatever the
  // number of channels.
  QsaStatus status = QsaMeasDataSetColorSpace(set, image.space);
  for (int r = 0; r < chart.rows && status == kQsaOk; ++r) {
    for (int c = 0; c < chart.columns && status == kQsaOk; ++c) {
      double values[kQsaColorValues] = {};
      QsaColorChannelsFromWords(image.space, image.cells + (size_t(r) * chart.columns + c) * kTsmRescanSlots, values);
      status = QsaMeasDataSetPatch(set, chart.PatchOf(r, c), values);
    }
  }
  return status;
}

// Reads the image into a new set in the image's colour space.
QsaStatus ReadRescanImage(const RescanChart& chart, const char* imagePath, QsaMeasData** out) {
  // RGB is only a starting label, since the space is known once the image has been read;
  // StoreRescanCells then replaces it.
  TsmMeasData* set = TsmNewMeasData(kQsaSigRGB, chart.rows * chart.columns, chart.rowLength);
  size_t cellWords = size_t(chart.rows) * chart.columns * kTsmRescanSlots;
  auto* cells = static_cast<uint16_t*>(QsaAllocMemory(sizeof(uint16_t) * cellWords));
  QsaStatus status = set && cells ? kQsaOk : kQsaOutOfMemory;
  TsmRescanImage image = {chart.rows, chart.columns, cells, 0};
  if (status == kQsaOk) status = TsmReadRescanTiff(imagePath, &image);
  if (status == kQsaOk) status = StoreRescanCells(chart, image, &set->base);
  // The cell buffer is needed only until the values are in the set, so it goes on success and
  // failure alike.
  QsaFreeMemory(cells);
  if (status != kQsaOk) {
    if (set) QsaMeasDataFree(&set->base);
    return status;
  }
  *out = &set->base;
  return kQsaOk;
}

// Every patch from the set's space through the one profile into its
// connection space; 20704 when the set is not in the profile's device space.
QsaStatus ConvertThroughWorld(QsaMeasData* set, const QsaColorWorld* world) {
  if (QsaICCGetWorldInputSpace(world) != QsaMeasDataGetColorSpace(set)) return kQsaNoConversion;
  int count = QsaMeasDataGetCount(set);
  // All results are collected here before the set is touched. A colour that cannot be converted
  // therefore leaves the set with its old space and values, not with a mixture of two spaces.
  std::vector<double> converted(size_t(count) * kQsaColorValues);
  for (int i = 0; i < count; ++i) {
    double in[kQsaColorValues] = {};
    QsaMeasDataGetPatch(set, i, in);
    if (QsaStatus status = QsaICCWorldConvertColor(world, in, &converted[size_t(i) * kQsaColorValues])) return status;
  }
  // Relabel first, then write: the converted values belong to the output space.
  QsaStatus status = QsaMeasDataSetColorSpace(set, QsaICCGetWorldOutputSpace(world));
  for (int i = 0; i < count && status == kQsaOk; ++i)
    status = QsaMeasDataSetPatch(set, i, &converted[size_t(i) * kQsaColorValues]);
  return status;
}

QsaStatus ConvertThroughProfile(QsaMeasData* set, const char* profilePath) {
  QsaColorWorld* world = QsaICCNewColorWorld();
  if (!world) return kQsaOutOfMemory;
  QsaProfileLocation location{};
  // The copy has no length check of its own; it relies on TsmReadRescan having limited the path to
  // less than kTsmPathSize.
  std::strcpy(location.path, profilePath);
  QsaStatus status = QsaICCInitColorWorldFromLocations(world, 0, 0, 1, &location, nullptr);
  if (status == kQsaOk) status = ConvertThroughWorld(set, world);
  QsaICCDisposeColorWorld(world);
  return status;
}

}  // namespace

QsaStatus TsmLoadDataFile(const char* path, QsaMeasData** out) {
  *out = nullptr;
  // A length equal to kTsmPathSize is refused too, as the terminating zero would no longer fit.
  if (!path || std::strlen(path) >= static_cast<size_t>(kTsmPathSize)) return kQsaBadArgument;
  return QsaMeasDataLoad(path, 0, true, true, out);
}

QsaStatus TsmLoadDeviceDataFile(const char* path, QsaMeasData** out) {
  *out = nullptr;
  if (!path || std::strlen(path) >= static_cast<size_t>(kTsmPathSize)) return kQsaBadArgument;
  FILE* file = nullptr;
  QsaStatus status = QsaOpenFile(path, kQsaFileRead, &file);
  if (status != kQsaOk) return status;
  long size = 0;
  char* text = QsaReadWholeFile(file, &size);
  // Closed before the result is tested, so the file does not stay open when reading failed.
  QsaCloseFile(file);
  if (!text) return kQsaOutOfMemory;
  status = QsaMeasDataFromTextAnySpace(text, static_cast<size_t>(size), 0, true, true, out);
  QsaFreeMemory(text);
  return status;
}

QsaStatus TsmDataSetFromArray(icColorSpaceSignature space, int32_t count, const double* values,
                              QsaMeasData** out) {
  *out = nullptr;
  if (!values || count <= 0 || count > INT16_MAX) return kQsaBadArgument;
  TsmMeasData* set = TsmNewMeasData(space, count, 0);
  if (!set) return kQsaOutOfMemory;
  int channels = QsaColorSpaceChannels(space);
  QsaStatus status = kQsaOk;
  // Row i starts at i * channels: with four channels, row 2 begins at values[8].
  for (int32_t i = 0; i < count && status == kQsaOk; ++i)
    status = QsaMeasDataSetRow(&set->base, i, values + size_t(i) * channels);
  if (status != kQsaOk) {
    QsaMeasDataFree(&set->base);
    return status;
  }
  *out = &set->base;
  return kQsaOk;
}

QsaStatus TsmReadChartValues(TsmHandle* handle, const char* path, QsaMeasData** out) {
  *out = nullptr;
  if (!handle->colorSet || !path || std::strlen(path) >= static_cast<size_t>(kTsmPathSize)) return kQsaBadArgument;
  THandlePict* picture = QsaOpenPictureHandle(path, kChartPictureWidth, kChartPictureHeight);
  // Not being a picture is no error here; the same path gets a second try as measurement data. The
  // colour set is required for this case as well, because it was tested above.
  if (!picture) return TsmLoadDataFile(path, out);
  QsaStatus status = AverageChartPicture(handle->colorSet, picture, out);
  QsaDisposeObject(picture);
  return status;
}

QsaStatus TsmReadRescan(TsmHandle* handle, const char* imagePath, const char* profilePath, QsaMeasData** out) {
  *out = nullptr;
  int16_t count = QsaMeasDataGetCount(handle->deviceSet);
  if (count != 299 && count != 432) return kQsaAnsweredNo;
  if (!imagePath || !profilePath || std::strlen(imagePath) >= size_t(kTsmPathSize) ||
      std::strlen(profilePath) >= size_t(kTsmPathSize))
    return kQsaBadArgument;
  // The patch count alone selects the layout: 13 x 23 = 299 or 24 x 18 = 432. PatchOf tells the
  // two apart by the row count.
  RescanChart chart = count == 299 ? RescanChart{13, 23, 13} : RescanChart{24, 18, 18};
  QsaMeasData* set = nullptr;
  QsaStatus status = ReadRescanImage(chart, imagePath, &set);
  if (status == kQsaOk) status = ConvertThroughProfile(set, profilePath);
  if (status != kQsaOk) {
    QsaMeasDataFree(set);
    return status;
  }
  *out = set;
  return kQsaOk;
}
