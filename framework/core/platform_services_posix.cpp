// POSIX form of the platform services for the native tree: errno plays
// the part of the thread's last error, and the platform family is one
// whose lines end in LF and whose paths use '/'.
#include <cerrno>
#include <ctime>

#include "framework/core/platform_services.h"

QsaStatus QsaLastErrorStatus(bool ok) {
  if (ok) return kQsaOk;
  int e = errno;
  if (e > 0 && e < 32767) return static_cast<QsaStatus>(-e);
  return kQsaSystemError;
}

QsaStatus QsaOleInitialize() { return kQsaOk; }
QsaStatus QsaOleUninitialize() { return kQsaOk; }

uint32_t QsaGetOSKind() { return 0x40000; }

void QsaFormatDate(const QsaDateTime* record, char* buffer) {
  if (!record || !buffer) return;
  std::tm t{};
  t.tm_year = record->year - 1900;
  t.tm_mon = record->month - 1;
  t.tm_mday = record->day;
  t.tm_hour = record->hour;
  t.tm_min = record->minute;
  t.tm_sec = record->second;
  if (std::strftime(buffer, 256, "%x", &t) == 0) buffer[0] = '\0';
}

QsaStatus QsaSleep(uint32_t milliseconds) {
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
  return kQsaOk;
}
