/*
 * Implements the lifetime, command and routing parts of the user-interface objects. A command
 * given directly is wrapped in an event built on the stack and reaches the same HandleCommand as a
 * command event routed by HandleEvent. Handlers return their status to the caller unchanged. The
 * wrapped event lives only for the call, so a handler must not keep its address.
 */
#include "framework/core/qsa_object.h"

#include <cstring>

#include "framework/core/memory.h"
#include "framework/core/object_list.h"

int32_t TBasicObject::Release() {
  if (refCount_ == 1) {
    refCount_ = 0;
    delete this;
    return 0;
  }
  if (refCount_ > 1) return --refCount_;
  return 0;
}

bool TCommandObject::CanDoCommand(int32_t command) {
  TQsaEvent event;
  event.SetCommand(command);
  return IsCommandEnabled(&event);
}

QsaStatus TCommandObject::DoCommand(int32_t command, uintptr_t parameter) {
  TQsaEvent event;
  event.SetCommand(command);
  // The kind stays 0, so the event's destructor does not take this parameter for a drop handle.
  event.SetParam(parameter);
  return HandleCommand(&event, command);
}

TQsaElement::~TQsaElement() { QsaFreeMemory(name_); }

void TQsaElement::SetName(const char* text) {
  char* copy = nullptr;
  if (text) {
    size_t length = std::strlen(text);
    copy = static_cast<char*>(QsaAllocMemory(length + 1));
    if (copy) std::memcpy(copy, text, length + 1);
  }
  // The old name is freed only after the copy is made, so the text may be the current name itself.
  // When memory runs out the name becomes null.
  QsaFreeMemory(name_);
  name_ = copy;
}

QsaStatus TQsaElement::HandleEvent(TQsaEvent* event) {
  if (!event) return kQsaOk;
  switch (event->GetKind()) {
    case kQsaEventTimer: return OnTimer(event);
    case kQsaEventMouseDown: return OnMouseDown(event);
    case kQsaEventMouseUp: return OnMouseUp(event);
    case kQsaEventKeyDown:
    case kQsaEventAutoKey: return OnKeyDown(event);
    case kQsaEventKeyUp: return OnKeyUp(event);
    case kQsaEventDraw: return OnDraw(event);
    case kQsaEventActivate: return OnActivate(event);
    case kQsaEventDeactivate: return OnDeactivate(event);
    case kQsaEventKind23: return OnEventKind23(event);
    case kQsaEventAppActivate: return OnAppActivate(event);
    case kQsaEventAppDeactivate: return OnAppDeactivate(event);
    case kQsaEventCommand: return HandleCommand(event, event->GetCommand());
    case kQsaEventMenu: return OnMenuCommand(event);
    case kQsaEventScroll: return OnScroll(event);
    case kQsaEventKind29: return OnEventKind29(event);
    case kQsaEventInit: return OnInit(event);
    case kQsaEventDropFiles: return OnDropFiles(event);
    case kQsaEventMouseMove: return OnMouseMove(event);
    // An unknown kind counts as handled without error.
    default: return kQsaOk;
  }
}
