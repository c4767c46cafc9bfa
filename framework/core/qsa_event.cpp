/*
 * Fills and reads the event record that carries messages, commands and drops to the objects. One
 * parameter word serves several kinds, as flags, a drop handle or the address of a data record,
 * and the drop readers do not check the kind, so callers must. The data-drop readers build on each
 * other: a block is made from an entry, whose index is checked against the count.
 */
#include "framework/core/qsa_event.h"

#include <cstring>

#include "framework/platform/cursors.h"

TQsaEvent::TQsaEvent() { Reset(); }

TQsaEvent::~TQsaEvent() {
  // Only this kind holds a drop handle in the parameter; for other kinds it is left alone.
  if (kind_ == kQsaEventDropFiles && parameter_) QsaFinishDrop(reinterpret_cast<void*>(parameter_));
}

void TQsaEvent::Reset() {
  kind_ = kQsaEventTimer;
  target_ = nullptr;
  item_ = 0;
  menu_ = 0;
  key_ = 0;
  parameter_ = 0;
  command_ = 0;
  extra_ = 0;
  time_ = QsaTickCount();
}

void TQsaEvent::SetMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
  message_ = message;
  wParam_ = wParam;
  lParam_ = lParam;
}

void TQsaEvent::SetCommandEvent(void* target, int32_t command, uintptr_t parameter) {
  kind_ = kQsaEventCommand;
  target_ = target;
  command_ = command;
  parameter_ = parameter;
}

uint32_t TQsaEvent::GetDroppedFileCount() const {
  return parameter_ ? QsaDropFileCount(reinterpret_cast<void*>(parameter_)) : 0;
}

QsaStatus TQsaEvent::GetDroppedFile(uint32_t index, char* buffer) const {
  if (!parameter_ || !buffer) return kQsaOleFailed;
  return QsaDropFilePath(reinterpret_cast<void*>(parameter_), index, buffer);
}

QsaPoint TQsaEvent::GetMousePosition() const {
  QsaPoint point;
  QsaGetMousePosition(&point);
  return point;
}

int32_t TQsaEvent::GetDropDataCount() const {
  if (!parameter_) return 0;
  int32_t count = 0;
  std::memcpy(&count, reinterpret_cast<const char*>(parameter_) + 4, sizeof count);
  return count;
}

QsaStatus TQsaEvent::GetDropDataEntry(int32_t index, uint32_t* out) const {
  if (!out) return kQsaBadArgument;
  if (index < 0 || index >= GetDropDataCount()) return kQsaBadArgument;
  // Entries of 12 bytes follow an 8-byte head: index 2 starts at 8 + 24 = 32.
  std::memcpy(out, reinterpret_cast<const char*>(parameter_) + 8 + 12 * static_cast<size_t>(index), 12);
  return kQsaOk;
}

QsaStatus TQsaEvent::GetDropDataBlock(int32_t index, QsaDropDataBlock* out) const {
  uint32_t words[3];
  if (!out) return kQsaBadArgument;
  const QsaStatus status = GetDropDataEntry(index, words);
  if (status != kQsaOk) return status;
  // Words 0x1000 and 1 give the address 0x100001000.
  out->data = reinterpret_cast<const void*>(static_cast<uintptr_t>((uint64_t{words[1]} << 32) | words[0]));
  out->size = words[2];
  return kQsaOk;
}
