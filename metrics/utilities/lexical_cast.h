// Conversion of a text into a number through a text stream: leading white
// space is skipped and extraction stops at the first character that cannot
// belong to the number ("12abc" gives 12).  A failed extraction throws
// std::invalid_argument naming the text and both types.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Utilities {
namespace Tools {

template <class Target, class Source>
Target lexical_cast(const Source& source) {
  std::stringstream stream;
  stream << source;
  Target target{};
  stream >> target;
  if (stream.fail() || stream.bad()) {
    throw std::invalid_argument("lexical_cast(): fail to convert '" + stream.str() + "' from " +
                                Exceptions::ReadableTypeName(typeid(Source)) + " to " +
                                Exceptions::ReadableTypeName(typeid(Target)));
  }
  return target;
}

}  // namespace Tools
}  // namespace Utilities
}  // namespace Norvane
