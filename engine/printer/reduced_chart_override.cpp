// Override files of the reduced charts: 45 text lines of device values and
// reference colours that replace the built-in entries.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/printer/reduced_chart.h"
#include "framework/core/memory.h"
#include "framework/core/system_services.h"
#include "framework/platform/c_files.h"
#include "framework/platform/paths.h"

namespace {

// The line buffers of the two files; a line and its end of line must fit.
constexpr size_t kRGBLineBuffer = 60, kCMYKLineBuffer = 70;

// Reads one line of numbers into entry; false when the line is too long,
// holds fewer numbers than asked for or a value that is not finite.
bool ParseLine(const char* line, size_t length, int deviceChannels, QsaReducedChartEntry* entry) {
  const bool rgb = QsaReducedChartIsRGB(deviceChannels);
  if (length > (rgb ? kRGBLineBuffer : kCMYKLineBuffer) - 2) return false;
  char buffer[kCMYKLineBuffer];
  std::memcpy(buffer, line, length);
  buffer[length] = '\0';
  float v[7] = {};
  const int wanted = rgb ? 6 : 7;
  const int read = rgb ? std::sscanf(buffer, "%f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5])
                       : std::sscanf(buffer, "%f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
  if (read != wanted || !std::all_of(v, v + wanted, [](float x) { return std::isfinite(x); })) return false;
  const int devices = wanted - 3;
  *entry = QsaReducedChartEntry{};
  std::copy(v, v + devices, entry->device);
  std::copy(v + devices, v + wanted, entry->reference);
  return true;
}

}  // namespace

QsaStatus QsaParseReducedChartText(const char* text, size_t size, int deviceChannels,
                                   QsaReducedChartEntry out[kQsaReducedChartPatches]) {
  QsaReducedChartEntry read[kQsaReducedChartPatches];
  size_t position = 0;
  for (QsaReducedChartEntry& entry : read) {
    if (position >= size) return kQsaUnreadableText;
    const char* line = text + position;
    const auto* end = static_cast<const char*>(std::memchr(line, '\n', size - position));
    size_t length = end ? static_cast<size_t>(end - line) : size - position;
    position += length + 1;
    if (length > 0 && line[length - 1] == '\r') --length;
    if (!ParseLine(line, length, deviceChannels, &entry)) return kQsaUnreadableText;
  }
  std::copy(read, read + kQsaReducedChartPatches, out);
  return kQsaOk;
}

QsaStatus QsaLoadReducedChartOverride(const char* folder, int deviceChannels) {
  char path[kQsaPathSize];
  const char* name = QsaReducedChartIsRGB(deviceChannels) ? kQsaRGBChartFile : kQsaCMYKChartFile;
  if (QsaAppendPathComponent(path, folder, name) != kQsaOk) return kQsaBadArgument;
  FILE* file = nullptr;
  if (QsaOpenFile(path, kQsaFileRead, &file) != kQsaOk) return kQsaOk;
  long size = 0;
  char* text = QsaReadWholeFile(file, &size);
  QsaCloseFile(file);
  if (!text) return kQsaUnreadableText;
  const QsaStatus status =
      QsaParseReducedChartText(text, static_cast<size_t>(size), deviceChannels, QsaReducedChartTable(deviceChannels));
  QsaFreeMemory(text);
  return status;
}
