#pragma once
// The wizard tests' name for the framework tests' file dialog answerer.
#include "framework/core/tests/file_dialog_answerer.h"

namespace wizard_test {
using test_boxes::FileDialogAnswerer;
}  // namespace wizard_test
