/*
 * Turns the codec library's fatal errors into a jump back to the caller: the message goes to the
 * caller's callback, then control returns to the recovery point set last with setjmp. Callers must
 * therefore set that point in a function that is still running before they call the library.
 * Memory comes from the caller's callbacks or, without them, from QsaAllocMemory and
 * QsaFreeMemory.
 */
#include "imaging/formats/jpeg_library.h"

#include <cstdarg>

#include "framework/core/memory.h"

namespace {

void SendMessage(QsaJpegErrors* errors, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  errors->messageProc(errors->messageUserData, format, arguments);
  va_end(arguments);
}

void OutputMessage(j_common_ptr info) {
  // The cast holds only while the library's manager is the first member of QsaJpegErrors.
  auto* errors = reinterpret_cast<QsaJpegErrors*>(info->err);
  if (!errors->messageProc) return;
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  SendMessage(errors, "%s\n", text);
}

// The library requires that its error exit does not return, hence the jump.
[[noreturn]] void ErrorExit(j_common_ptr info) {
  info->err->output_message(info);
  std::longjmp(reinterpret_cast<QsaJpegErrors*>(info->err)->recovery, 1);
}

}  // namespace

jpeg_error_mgr* QsaJpegInitErrors(QsaJpegErrors* errors, QsaMessageProc proc, void* userData) {
  jpeg_std_error(&errors->library);
  errors->library.error_exit = ErrorExit;
  errors->library.output_message = OutputMessage;
  errors->library.trace_level = 0;
  errors->messageProc = proc;
  errors->messageUserData = userData;
  return &errors->library;
}

void* QsaJpegAlloc(const QsaJpegMemory& memory, size_t size) {
  // Allocation and release each test their own callback, so both must be given or neither;
  // otherwise a block is released by the wrong side.
  if (memory.allocProc) return memory.allocProc(memory.userData, size);
  return QsaAllocMemory(size);
}

void QsaJpegRelease(const QsaJpegMemory& memory, void* block) {
  if (!block) return;
  if (memory.releaseProc) {
    memory.releaseProc(memory.userData, block);
  } else {
    QsaFreeMemory(block);
  }
}
