// The reference-file grammar on any text: it either yields triples or
// raises its one error; a parsed file parses again to the same triples.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "metrics/utilities/exceptions.h"
#include "validator/reference_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const std::vector<RGBTriple> first = ParseReference(text);
    if (ParseReference(text) != first) std::abort();
  } catch (const Norvane::Utilities::Exceptions::RuntimeException& e) {
    if (std::string(e.GetStandardMessage()) != "Invalid reference file") std::abort();
  }
  return 0;
}
