#pragma once
// Chart files for the printer wizard tests, made from the characterisation
// data of another program: read whole, one patch fewer, another row length.
#include <filesystem>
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

// The chart text cut off in the middle of the data row that the share of
// its length reaches, as a file copied or saved only in part.
inline std::string CutInsideARow(const std::string& text, double share) {
  const size_t at = text.rfind('\n', size_t(double(text.size()) * share));
  const size_t next = text.find('\n', at + 1);
  return text.substr(0, at + 1 + (next - at - 1) / 2);
}

// The chart text laid out in rows of the length.
inline std::string WithRowLength(const std::string& text, int length) {
  const size_t sets = text.find("NUMBER_OF_SETS");
  return text.substr(0, sets) + "QSAROWLENGTH " + std::to_string(length) + "\n" + text.substr(sets);
}

// The program folder's printer chart folders ("Reference Files\\Printer",
// "Testcharts\\Printer") set aside while a test writes charts of its own
// there, and put back as they were afterwards: the shipped references stay.
class ChartFoldersSetAside {
 public:
  explicit ChartFoldersSetAside(const std::filesystem::path& programFolder)
      : folders_{programFolder / "Reference Files" / "Printer", programFolder / "Testcharts" / "Printer"} {
    for (const std::filesystem::path& folder : folders_) {
      std::error_code ignored;
      std::filesystem::remove_all(Aside(folder), ignored);
      if (std::filesystem::exists(folder)) std::filesystem::rename(folder, Aside(folder));
      std::filesystem::create_directories(folder);
    }
  }
  ~ChartFoldersSetAside() {
    for (const std::filesystem::path& folder : folders_) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
      if (std::filesystem::exists(Aside(folder))) std::filesystem::rename(Aside(folder), folder, ignored);
    }
  }
  ChartFoldersSetAside(const ChartFoldersSetAside&) = delete;
  ChartFoldersSetAside& operator=(const ChartFoldersSetAside&) = delete;

 private:
  static std::filesystem::path Aside(const std::filesystem::path& folder) { return folder.string() + " (set aside)"; }
  std::filesystem::path folders_[2];
};

}  // namespace printer_test
