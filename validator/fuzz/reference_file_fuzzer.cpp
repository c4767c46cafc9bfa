// The reference-file grammar on any text: it either yields triples or
// raises its one error with what is wrong, which names a line of the text
// when it names one; a parsed file parses again to the same triples.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "validator/reference_file.h"

namespace {

// The lines of the text, each ended by CR LF, LF or CR (the last one
// perhaps by nothing).
std::size_t Lines(const std::string& text) {
  std::size_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const std::vector<RGBTriple> first = ParseReference(text);
    if (ParseReference(text) != first) std::abort();
  } catch (const InvalidReferenceFile& e) {
    const std::string& reason = e.Reason();
    if (std::string(e.GetStandardMessage()) != "Invalid reference file" || reason.empty()) std::abort();
    const std::size_t line = reason.find("line ");
    if (line != std::string::npos && reason.compare(line, 9, "line END_") != 0 &&
        reason.compare(line, 10, "line BEGIN") != 0) {
      const unsigned long named = std::strtoul(reason.c_str() + line + 5, nullptr, 10);
      if (named < 1 || named > Lines(text)) std::abort();
    }
  }
  return 0;
}
