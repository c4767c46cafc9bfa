/*
 * Turns a status into message text, settles the caption and leaves the box itself to the platform
 * function. An error goes from QsaShowError through QsaFormatErrorMessage, whose false answer ends
 * it without a box, and on to QsaMessageBox.
 */
#include "framework/core/messages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"

namespace {
std::string gCaption;
// Tells a caption set to an empty text from none set: only the latter falls through to the
// application caption.
bool gHasCaption = false;
}  // namespace

void QsaSetMessageCaption(const char* text) {
  gHasCaption = text != nullptr;
  gCaption = text ? text : "";
}

const char* QsaGetMessageCaption() { return gHasCaption ? gCaption.c_str() : nullptr; }

QsaStatus QsaMessageBox(const char* text, int32_t type, const char* caption, void* owner,
                        int32_t defaultButton) {
  if (!caption) caption = QsaGetMessageCaption();
  if (!caption) caption = QsaGetApplicationCaption();
  return QsaShowPlatformMessageBox(text ? text : "", caption, type, defaultButton, owner);
}

bool QsaFormatErrorMessage(QsaStatus status, char* buffer, size_t size) {
  if (status == kQsaOk || status == kQsaCancelled) return false;
  if (status < 0) {
    std::snprintf(buffer, size, "System error: %hd", status);
    return true;
  }
  const char* text = QsaFindString(status);
  if (!text) {
    std::snprintf(buffer, size, "Unknown error: %hd", status);
    return true;
  }
  // A long text is cut so that the code still shows.
  char suffix[24];
  int suffixLength = std::snprintf(suffix, sizeof suffix, " (Error %d)", status);
  // One byte is kept for the terminator: with a size of 256 and the 13 characters of " (Error
  // 2001)", 242 bytes of text fit.
  size_t room = size > static_cast<size_t>(suffixLength) ? size - 1 - suffixLength : 0;
  size_t length = std::min(std::strlen(text), room);
  std::memcpy(buffer, text, length);
  std::memcpy(buffer + length, suffix, suffixLength + 1);
  return true;
}

QsaStatus QsaShowError(QsaStatus status, void* owner) {
  char message[256];
  if (!QsaFormatErrorMessage(status, message, sizeof message)) return kQsaOk;
  return QsaMessageBox(message, kQsaBoxError, nullptr, owner, 0);
}
