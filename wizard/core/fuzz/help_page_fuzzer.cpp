// The names of the help pane's text pages: any name is either a page
// "Step<n>.txt" with n from 1 to 65535 (any case of "Step" and ".txt") or
// not counted; a counted name must read so by an independent check.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wizard/core/vx_help_files.h"

namespace {

bool LooksLikePage(const std::string& name) {
  if (name.size() < 9) return false;
  std::string lower;
  for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
  if (lower.compare(0, 4, "step") != 0 || lower.compare(lower.size() - 4, 4, ".txt") != 0) return false;
  const std::string digits = name.substr(4, name.find('.') - 4);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::string trimmed = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  return !trimmed.empty() && trimmed.size() <= 5 && std::strtoul(trimmed.c_str(), nullptr, 10) <= 65535;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  if (VxIsHelpPageName(name.c_str()) != LooksLikePage(name)) std::abort();
  return 0;
}
