#pragma once
// Helpers shared by the measurement tests.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "colorlib/measure/chart_layout.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_text_reader.h"
#include "colorlib/measure/meas_text_writer.h"
#include "framework/core/memory.h"

using Set = QsaMeasDataPtr;

// The lines of a text, split at CR LF (or a lone CR or LF).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

inline std::string WriteToString(const QsaMeasData* ds, const QsaMeasData* device = nullptr) {
  char* text = QsaMeasDataToText(ds, device);
  std::string result = text ? text : "";
  QsaFreeMemory(text);
  return result;
}

inline QsaStatus ReadString(const std::string& text, Set* out, icColorSpaceSignature wanted = 0,
                            bool names = true, bool scrambled = false) {
  QsaMeasData* ds = nullptr;
  QsaStatus status = QsaMeasDataFromText(text.c_str(), text.size(), wanted, names, scrambled, &ds);
  out->reset(ds);
  return status;
}

// A path of the host system as the test program can open it (under Wine
// through drive Z:).
inline std::string HostPath(const std::string& unixPath) {
  const char* source = SUITE_SOURCE_DIR;
  return (source[0] && source[1] == ':') ? std::string(source, 2) + unixPath : unixPath;
}
