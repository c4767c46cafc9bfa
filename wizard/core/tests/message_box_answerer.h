#pragma once
// The wizard tests' name for the framework tests' message box answerer.
#include "framework/core/tests/message_box_answerer.h"

namespace wizard_test {
using test_boxes::BoxAnswerer;
using test_boxes::kReturnKey;
}  // namespace wizard_test
