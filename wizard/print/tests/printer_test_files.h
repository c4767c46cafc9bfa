#pragma once
// Chart files for the printer wizard tests, made from the characterisation
// data of another program: read whole, one patch fewer, another row length.
#include <fstream>
#include <sstream>
#include <string>

namespace printer_test {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The chart text with its last patch left out (either line ending).
inline std::string OnePatchFewer(const std::string& text) {
  std::string out = text;
  const size_t sets = out.find("NUMBER_OF_SETS");
  const size_t end = out.find_first_of("\r\n", sets);
  const int count = std::stoi(out.substr(sets + 14, end - sets - 14));
  out.replace(sets, end - sets, "NUMBER_OF_SETS " + std::to_string(count - 1));
  const size_t endData = out.rfind("END_DATA");
  const size_t lastLine = out.rfind('\n', endData - 2) + 1;
  out.erase(lastLine, endData - lastLine);
  return out;
}

// The chart text laid out in rows of the length.
inline std::string WithRowLength(const std::string& text, int length) {
  const size_t sets = text.find("NUMBER_OF_SETS");
  return text.substr(0, sets) + "QSAROWLENGTH " + std::to_string(length) + "\n" + text.substr(sets);
}

}  // namespace printer_test
