#pragma once
// An engine handle that the test owns: TSMExit releases it.
#include <memory>

#include "engine/api/tsmcore.h"

struct HandleDeleter {
  void operator()(TsmHandle* handle) const { TSMExit(handle); }
};
using Handle = std::unique_ptr<TsmHandle, HandleDeleter>;
