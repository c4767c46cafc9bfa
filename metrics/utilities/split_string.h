// Cuts a text into tokens at a separator character.  Consecutive
// separators give no empty tokens; separators at either end are ignored.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Norvane {
namespace Utilities {
namespace Tools {

class SplitString {
 public:
  SplitString(const std::string& text, char separator);

  const std::vector<std::string>& GetTokens() const { return tokens; }
  std::size_t GetCount() const { return tokens.size(); }
  // The token at the read position, which then moves on; false at the end.
  bool Next(std::string& token);

 private:
  std::vector<std::string> tokens;
  std::size_t position = 0;
};

}  // namespace Tools
}  // namespace Utilities
}  // namespace Norvane
