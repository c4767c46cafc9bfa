#pragma once
// Small system services of the framework: the rule that turns a failed
// system call into a status, OLE start and stop, the platform code with
// its line-break and path-separator texts, byte-order helpers, the
// date-time record and a sleep.
#include <cstdint>

#include "framework/core/status.h"

// A failed system call becomes -e for the thread's last error e in
// 1..32766, and 21001 when there is no usable code.  0 when ok is true.
QsaStatus QsaLastErrorStatus(bool ok);

QsaStatus QsaOleInitialize();
QsaStatus QsaOleUninitialize();

// High 16 bits: platform family (2 Windows); low 16 bits: the line in it
// (1 NT, 2 95/98/Me, 3 Win32s, 0 other).
uint32_t QsaGetOSKind();
const char* QsaGetNewline();
const char* QsaGetPathSeparator();

bool QsaIsLittleEndianHost();
void* QsaSwap16InPlace(void* p);
void* QsaSwap32InPlace(void* p);
uint32_t QsaSwap32If(uint32_t value, int flag);
uint16_t QsaSwap16If(uint16_t value, int flag);

struct QsaDateTime {
  int32_t year;    // full year, e.g. 2006
  int32_t month;   // 1-12
  int32_t day;     // 1-31
  int32_t hour;    // 0-23
  int32_t minute;
  int32_t second;
};

void QsaGetCurrentDateTime(QsaDateTime* record);
QsaDateTime* QsaSetDateTime(QsaDateTime* record, int year, int month, int day, int hour, int minute,
                            int second);
// a - b in seconds; 0 when either is null.
double QsaDiffDateTime(const QsaDateTime* a, const QsaDateTime* b);
// The date part in the user's short date format (at most 255 characters).
void QsaFormatDate(const QsaDateTime* record, char* buffer);
QsaStatus QsaSleep(uint32_t milliseconds);

// Family code of the platform this tree is built for.
constexpr uint32_t kQsaOSFamilyWindows = 2;
constexpr uint32_t kQsaOSFamilyColonPaths = 3;
