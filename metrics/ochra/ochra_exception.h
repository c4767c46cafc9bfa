// The exception raised by the colour-metrics classes.
#pragma once

#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Ochra {

class OchraException : public Utilities::Exceptions::RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

}  // namespace Ochra
}  // namespace Norvane
