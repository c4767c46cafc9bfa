#pragma once
// An object of the tests that notes the cause of the close every object is
// offered before the program quits (command 404; 210 when quitting).
#include <cstdint>

#include "framework/core/main_object.h"
#include "framework/core/qsa_event.h"
#include "framework/core/qsa_object.h"

namespace test_quit {

class CloseRecorder : public TQsaObject {
 public:
  int32_t closeCause = 0;
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override {
    if (command == kQsaCommandClose) closeCause = static_cast<int32_t>(event->GetParam());
    return kQsaOk;
  }
};

}  // namespace test_quit
