/*
 * Cuts the text completely at construction, jumping from each token's first character to the next
 * separator, so "/a//b/" gives "a" and "b"; Next then walks the stored tokens.
 */
#include "metrics/utilities/split_string.h"

namespace Norvane {
namespace Utilities {
namespace Tools {

SplitString::SplitString(const std::string& text, char separator) {
  std::string::size_type start = text.find_first_not_of(separator);
  while (start != std::string::npos) {
    const std::string::size_type end = text.find(separator, start);
    tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? end : text.find_first_not_of(separator, end);
  }
}

bool SplitString::Next(std::string& token) {
  // At the end the caller's token keeps its old value.
  if (position >= tokens.size()) return false;
  token = tokens[position++];
  return true;
}

}  // namespace Tools
}  // namespace Utilities
}  // namespace Norvane
