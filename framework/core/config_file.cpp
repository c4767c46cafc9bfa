/*
 * Reads key=value lines and answers questions about the first one that matches, and derives the
 * Vxcheck path from such a value. Read picks the file, and each reading ends in
 * ReadEntriesFromStream, where lines are joined, cut and split. GetValue takes the first entry,
 * and the other value queries build on it, so a missing file, a missing key and an empty value
 * look the same to them.
 */
#include "framework/core/config_file.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"

namespace {
constexpr size_t kMaxLineLength = 1000;


std::string ProgramFolderFile(const char* name) {
  char folder[1024];
  QsaGetProgramFolder(folder);
  return std::string(folder) + QsaGetPathSeparator() + name;
}

}  // namespace

TVxConfigFile::Entries TVxConfigFile::ReadEntries(const char* keyText) {
  return ReadEntriesFrom(ProgramFolderFile("Config").c_str(), keyText);
}

TVxConfigFile::Entries TVxConfigFile::ReadEntriesFrom(const char* path, const char* keyText) {
  FILE* file = path ? std::fopen(path, "r") : nullptr;
  if (!file) return Entries();
  Entries entries = ReadEntriesFromStream(file, keyText);
  std::fclose(file);
  return entries;
}

TVxConfigFile::Entries TVxConfigFile::ReadEntriesFromStream(FILE* file, const char* keyText) {
  Entries entries;
  std::string line;
  bool ended = true;
  char chunk[256];
  auto take = [&]() {
    // The cut comes before the search, so a key text or '=' beyond the limit is not seen.
    if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
    size_t equals = line.find('=');
    // In "VxcheckPath=a.exe=x" the signs stand at 11 and 17, so the value has 17 - 11 - 1 = 5
    // characters, "a.exe". Without a second '=' the count is huge and substr stops at the end of
    // the line.
    if (equals != std::string::npos && line.find(keyText ? keyText : "") != std::string::npos)
      entries.emplace_back(line.substr(0, equals), line.substr(equals + 1, line.find('=', equals + 1) - equals - 1));
    line.clear();
  };
  while (std::fgets(chunk, sizeof chunk, file)) {
    size_t length = std::strlen(chunk);
    // fgets hands over a long line in pieces of up to 255 characters; only a piece ending in '\n'
    // completes it.
    ended = length > 0 && chunk[length - 1] == '\n';
    if (ended) chunk[--length] = '\0';
    if (length > 0 && chunk[length - 1] == '\r') chunk[--length] = '\0';
    // One piece may go past the limit before appending stops, so the buffer holds at most 1255
    // characters however long the line is.
    if (line.size() <= kMaxLineLength) line.append(chunk, length);
    if (ended) take();
  }
  // Takes a last line that has no line end; an empty file leaves ended true and adds nothing.
  if (!ended || !line.empty()) take();
  return entries;
}

TVxConfigFile::Entries TVxConfigFile::Read(const char* keyText) const {
  return path_.empty() ? ReadEntries(keyText) : ReadEntriesFrom(path_.c_str(), keyText);
}

std::string TVxConfigFile::GetValue(const char* keyText) const {
  Entries entries = Read(keyText);
  return entries.empty() ? std::string() : entries.front().second;
}

bool TVxConfigFile::ValueContains(const char* keyText, const char* text) const {
  return text && GetValue(keyText).find(text) != std::string::npos;
}

bool TVxConfigFile::ListContains(const char* keyText, const char* item) const {
  if (!item) return false;
  std::string value = GetValue(keyText);
  size_t start = 0;
  while (true) {
    size_t comma = value.find(',', start);
    std::string part = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // A part of blanks only gives npos, which substr would answer with an exception; min turns it
    // into the part's size and so an empty text. Trailing blanks stay, so "a, b ,c" does not
    // contain "b".
    if (part == item || part.substr(std::min(part.find_first_not_of(' '), part.size())) == item) return true;
    if (comma == std::string::npos) return false;
    start = comma + 1;
  }
}

bool VxIsPlainRelativePath(const std::string& value) {
  if (value.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t end = value.find_first_of("\\/", start);
    // An empty part also gives npos here, so "/bin", "bin/" and "a//b" are refused by the same
    // test as "..".
    std::string part = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Dots and blanks alone could name a parent folder once the system trims them.
    if (part.find_first_not_of(". ") == std::string::npos || part.find(':') != std::string::npos) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

QsaStatus VxGetVxcheckPath(const TVxConfigFile& config, std::string* path) {
  if (!path) return kQsaBadArgument;
  path->clear();
  std::string value = config.GetValue("VxcheckPath");
  if (value.empty()) value = "Vxcheck.exe";
  // Checked before the program folder is put in front, since the joined path would no longer show
  // whether the value was relative. The path was cleared above, so a refusal leaves it empty.
  if (!VxIsPlainRelativePath(value)) return kQsaBadArgument;
  for (char& c : value)
    if (c == '/' || c == '\\') c = QsaGetPathSeparator()[0];
  *path = ProgramFolderFile(value.c_str());
  return kQsaOk;
}
