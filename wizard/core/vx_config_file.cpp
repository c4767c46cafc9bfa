/*
 * Collects the matching key=value pairs of a text file by joining fixed-size chunks into whole
 * lines and splitting each one.
 */
#include "wizard/core/vx_config_file.h"

#include <cstdio>
#include <cstring>

#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"

namespace {
constexpr size_t kMaxLineLength = 1000;
}  // namespace

TVxConfigFile::Entries TVxConfigFile::ReadEntries(const char* keyText) {
  char folder[1024];
  QsaGetProgramFolder(folder);
  std::string path = std::string(folder) + QsaGetPathSeparator() + "Config";
  return ReadEntriesFrom(path.c_str(), keyText);
}

TVxConfigFile::Entries TVxConfigFile::ReadEntriesFrom(const char* path, const char* keyText) {
  Entries entries;
  FILE* file = path ? std::fopen(path, "r") : nullptr;
  if (!file) return entries;
  std::string line;
  bool ended = true;
  char chunk[256];
  auto take = [&]() {
    if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
    size_t equals = line.find('=');
    // The search covers the value as well as the key, and a null key text matches every line with
    // an equals sign. A line "a=b=c" gives "a" and "b=c".
    if (equals != std::string::npos && line.find(keyText ? keyText : "") != std::string::npos)
      entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    line.clear();
  };
  while (std::fgets(chunk, sizeof chunk, file)) {
    size_t length = std::strlen(chunk);
    ended = length > 0 && chunk[length - 1] == '\n';
    if (ended) chunk[--length] = '\0';
    if (length > 0 && chunk[length - 1] == '\r') chunk[--length] = '\0';
    // A line of 1500 characters arrives in chunks of up to 255; appending stops at 1020 and take
    // cuts that to 1000.
    if (line.size() <= kMaxLineLength) line.append(chunk, length);
    if (ended) take();
  }
  // A last line without a newline has not been taken inside the loop.
  if (!ended || !line.empty()) take();
  std::fclose(file);
  return entries;
}
