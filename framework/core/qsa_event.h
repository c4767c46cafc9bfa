#pragma once
// The event record offered to the objects of the object list: made from a
// window message, a menu choice or a program command.
#include <cstdint>

#include "framework/core/status.h"
#include "framework/platform/geometry.h"

// Event kinds that the framework produces and routes.
enum : int32_t {
  kQsaEventTimer = 0,  // timer tick, idle pass, every reset event
  kQsaEventMouseDown = 1,
  kQsaEventMouseUp = 2,
  kQsaEventKeyDown = 3,
  kQsaEventKeyUp = 4,
  kQsaEventAutoKey = 5,
  kQsaEventDraw = 6,
  kQsaEventActivate = 8,
  kQsaEventDeactivate = 9,
  kQsaEventKind23 = 23,
  kQsaEventAppActivate = 24,
  kQsaEventAppDeactivate = 25,
  kQsaEventCommand = 26,
  kQsaEventMenu = 27,
  kQsaEventScroll = 28,
  kQsaEventKind29 = 29,
  kQsaEventInit = 30,
  kQsaEventDropFiles = 31,
  kQsaEventMouseMove = 32,
  // Data blocks dropped on a dialog; made outside the framework, only
  // dialogs route it (to TDialog::OnDropData).
  kQsaEventDropData = 34,
};

// One dropped data block: its bytes and their count.
struct QsaDropDataBlock {
  const void* data;
  uint32_t size;
};

class TQsaEvent {
 public:
  TQsaEvent();
  TQsaEvent(const TQsaEvent&) = delete;
  TQsaEvent& operator=(const TQsaEvent&) = delete;
  // A files-dropped event (kind 31) owns its drop handle and finishes it.
  virtual ~TQsaEvent();

  // Kind 0, no target; item, menu, key, parameter, command and extra 0; a
  // new time.  The message and its parameters stay.
  void Reset();

  int32_t GetKind() const { return kind_; }
  void* GetTarget() const { return target_; }
  int16_t GetItem() const { return item_; }
  int16_t GetMenu() const { return menu_; }
  uint8_t GetKey() const { return key_; }
  uintptr_t GetParam() const { return parameter_; }
  int32_t GetCommand() const { return command_; }
  uint32_t GetTime() const { return time_; }
  int32_t GetNotification() const { return extra_; }
  uint32_t GetMessage() const { return message_; }
  int32_t GetLParam() const { return lParam_; }
  uint32_t GetWParam() const { return wParam_; }

  void SetKind(int32_t kind) { kind_ = kind; }
  void SetTarget(void* target) { target_ = target; }
  void SetItem(int16_t item) { item_ = item; }
  void SetMenu(int16_t menu) { menu_ = menu; }
  void SetKey(uint8_t key) { key_ = key; }
  void SetParam(uintptr_t parameter) { parameter_ = parameter; }
  void SetCommand(int32_t command) { command_ = command; }
  void SetMessage(uint32_t message, uint32_t wParam, int32_t lParam);
  void SetDoubleClick(bool flag) { SetBit(0x1, flag); }
  void SetRightClick(bool flag) { SetBit(0x2, flag); }
  // A three-bit spin state of up-down controls into bits 1 to 3.
  void SetSpinState(uint32_t state) { parameter_ = (parameter_ & ~uintptr_t{0xE}) | ((state & 7u) << 1); }
  void SetNotification(int32_t extra) { extra_ = extra; }
  // A command event: kind 26 with target, command and parameter.
  void SetCommandEvent(void* target, int32_t command, uintptr_t parameter);

  // The current mouse position in screen coordinates (not kept in the event).
  QsaPoint GetMousePosition() const;

  // Files dropped on a window (kind 31, parameter = drop handle).
  uint32_t GetDroppedFileCount() const;
  // The file's path into a buffer of 1024 bytes; 21201 when it cannot be read.
  QsaStatus GetDroppedFile(uint32_t index, char* buffer1024) const;
  // Data drops: the parameter points to a record {int32, int32 count,
  // count entries of three 32-bit words}.
  int32_t GetDropDataCount() const;
  QsaStatus GetDropDataEntry(int32_t index, uint32_t* outThreeWords) const;
  // An entry as a block: words 0 and 1 the address (low half first), word 2
  // the byte count.  20003 for an index outside the record or a null output.
  QsaStatus GetDropDataBlock(int32_t index, QsaDropDataBlock* out) const;

 private:
  void SetBit(uintptr_t bit, bool flag) { parameter_ = flag ? (parameter_ | bit) : (parameter_ & ~bit); }

  uint32_t message_ = 0;
  int32_t lParam_ = 0;
  uint32_t wParam_ = 0;
  int32_t kind_ = 0;
  void* target_ = nullptr;
  int16_t item_ = 0;
  int16_t menu_ = 0;
  uint8_t key_ = 0;
  // Wide enough for the addresses that some kinds carry (drop handle, drop
  // data, the path of command 201, the command line of command 1512).
  uintptr_t parameter_ = 0;
  int32_t command_ = 0;
  uint32_t time_ = 0;
  int32_t extra_ = 0;
};

// The system's millisecond tick count.
uint32_t QsaTickCount();
// Platform side of file drops: count, one path, and the release.
uint32_t QsaDropFileCount(void* dropHandle);
QsaStatus QsaDropFilePath(void* dropHandle, uint32_t index, char* buffer1024);
void QsaFinishDrop(void* dropHandle);
