/*
 * Answers small platform questions, swaps byte order and handles date records. The high half of
 * the OS kind selects the newline and path separator. The local clock is split into a QsaDateTime,
 * and two such records are compared by turning both back into time values.
 */
#include "framework/core/platform_services.h"

#include <cstring>
#include <ctime>

namespace {

uint32_t OSFamily() { return QsaGetOSKind() >> 16; }

std::time_t ToStandardTime(const QsaDateTime& d) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0: May 2024 becomes 124 and 4.
  t.tm_year = d.year - 1900;
  t.tm_mon = d.month - 1;
  t.tm_mday = d.day;
  t.tm_hour = d.hour;
  t.tm_min = d.minute;
  t.tm_sec = d.second;
  t.tm_isdst = 0;  // standard time, whatever the season
  return std::mktime(&t);
}

}  // namespace

const char* QsaGetNewline() {
  switch (OSFamily()) {
    case kQsaOSFamilyWindows: return "\r\n";
    case kQsaOSFamilyColonPaths: return "\r";
    default: return "\n";
  }
}

const char* QsaGetPathSeparator() {
  switch (OSFamily()) {
    case kQsaOSFamilyWindows: return "\\";
    case kQsaOSFamilyColonPaths: return ":";
    default: return "/";
  }
}

bool QsaIsLittleEndianHost() {
  const uint32_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

void* QsaSwap16InPlace(void* p) {
  auto* b = static_cast<unsigned char*>(p);
  unsigned char t = b[0];
  b[0] = b[1];
  b[1] = t;
  return p;
}

void* QsaSwap32InPlace(void* p) {
  auto* b = static_cast<unsigned char*>(p);
  unsigned char t0 = b[0], t1 = b[1];
  b[0] = b[3];
  b[1] = b[2];
  b[2] = t1;
  b[3] = t0;
  return p;
}

uint32_t QsaSwap32If(uint32_t v, int flag) {
  if (!flag) return v;
  // Each shift moves one byte to its mirrored place: 0x11223344 becomes 0x44332211.
  return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

uint16_t QsaSwap16If(uint16_t v, int flag) {
  if (!flag) return v;
  return static_cast<uint16_t>((v >> 8) | (v << 8));
}

void QsaGetCurrentDateTime(QsaDateTime* record) {
  if (!record) return;
  std::time_t now = std::time(nullptr);
  std::tm t{};
  const std::tm* parts = std::localtime(&now);
  // Falls back to UTC when the local conversion fails; if that fails too, the zeroed parts give
  // year 1900, month 1, day 0.
  if (!parts) parts = std::gmtime(&now);
  if (parts) t = *parts;
  QsaSetDateTime(record, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

QsaDateTime* QsaSetDateTime(QsaDateTime* r, int year, int month, int day, int hour, int minute,
                            int second) {
  if (!r) return nullptr;
  *r = QsaDateTime{year, month, day, hour, minute, second};
  return r;
}

// Seconds from b to a, negative when a is the earlier. Since both are read as standard time, noon
// to the next noon is 86400 even across a clock change.
double QsaDiffDateTime(const QsaDateTime* a, const QsaDateTime* b) {
  if (!a || !b) return 0.0;
  return std::difftime(ToStandardTime(*a), ToStandardTime(*b));
}
