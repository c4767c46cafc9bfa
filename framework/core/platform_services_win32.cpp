/*
 * Carries out the platform services through Win32 calls and turns their outcomes into the
 * framework's status values. QsaLastErrorStatus reads the calling thread's last error, so it must
 * follow the failed call before another call changes it. OLE start and stop also work per thread
 * and must be paired there.
 */
#include <windows.h>
#include <objbase.h>
#include <ole2.h>

#include <cstdio>

#include "framework/core/platform_services.h"

QsaStatus QsaLastErrorStatus(bool ok) {
  if (ok) return kQsaOk;
  DWORD e = GetLastError();
  if (e > 0 && e < 32767) return static_cast<QsaStatus>(-static_cast<int>(e));
  return kQsaSystemError;
}

QsaStatus QsaOleInitialize() {
  HRESULT r = OleInitialize(nullptr);
  // S_FALSE means OLE already ran on this thread; it still counts as a start and needs its own
  // QsaOleUninitialize.
  return (r == S_OK || r == S_FALSE) ? kQsaOk : kQsaOleFailed;
}

QsaStatus QsaOleUninitialize() {
  OleUninitialize();
  return kQsaOk;
}

uint32_t QsaGetOSKind() {
  OSVERSIONINFOA info{};
  // Windows checks the size field first, so it must be set before the call.
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&info)) return 0x20000;
#pragma GCC diagnostic pop
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32_NT: return 0x20001;
    case VER_PLATFORM_WIN32_WINDOWS: return 0x20002;
    case VER_PLATFORM_WIN32s: return 0x20003;
    default: return 0x20000;
  }
}

void QsaFormatDate(const QsaDateTime* record, char* buffer) {
  if (!record || !buffer) return;
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(record->year);
  st.wMonth = static_cast<WORD>(record->month);
  st.wDay = static_cast<WORD>(record->day);
  st.wHour = static_cast<WORD>(record->hour);
  st.wMinute = static_cast<WORD>(record->minute);
  st.wSecond = static_cast<WORD>(record->second);
  if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, 256) == 0) buffer[0] = '\0';
}

QsaStatus QsaSleep(uint32_t milliseconds) {
  Sleep(milliseconds);
  return kQsaOk;
}
