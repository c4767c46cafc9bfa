#pragma once
// The standard message of the RuntimeException that an action throws, for
// tests that check how a failure is told.
#include <string>

#include "metrics/utilities/exceptions.h"

// "none" when the action throws nothing.
template <class F>
std::string ThrownMessage(F action) {
  try {
    action();
  } catch (const Norvane::Utilities::Exceptions::RuntimeException& e) {
    return e.GetStandardMessage();
  }
  return "none";
}
