#pragma once
// The process-wide list of attached screens: their rectangles in
// virtual-screen coordinates, positions and device names.  The first
// handler of the process enumerates the monitors; the list is never
// refreshed.
#include <cstdint>

#include "framework/platform/geometry.h"
#include "framework/platform/kesa_string.h"

#ifdef _WIN32
struct HDC__;  // what a Win32 HDC points to; screen_dc_win32.h brings the Win32 API
#endif

struct QsaScreenInfo {
  QsaRect bounds;  // the monitor's rectangle, not its work area
  int32_t number;        // position in the enumeration, 0 first
  int32_t primary;       // 1 for the primary monitor
  KesaString::Utilities::String deviceName;
};

// Appends a screen to the process-wide list (growing it by 5 entries when full).
void QsaAddScreenInfo(const QsaScreenInfo& info);
int32_t QsaGetScreenCount();
// The entry at index n; null outside the list.
const QsaScreenInfo* QsaGetScreenInfo(int32_t n);

class TMultiScreenHandler {
 public:
  TMultiScreenHandler();
  virtual ~TMultiScreenHandler();

  void GetScreenRect(QsaRect* rect, int32_t n) const;  // all zero outside the list
  int32_t GetScreenNumber(int32_t n) const;                  // 0 outside the list
  void GetScreenName(KesaString::Utilities::String* name, int32_t n) const;
  // Index of the first entry with the name or number; 0 when none has it.
  int32_t FindScreenByName(const KesaString::Utilities::String& name) const;
  int32_t FindScreenByName(const char* name) const;
  int32_t FindScreenByNumber(int32_t number) const;
#ifdef _WIN32
  // A new device context for the entry's device; null outside the list.
  HDC__* CreateScreenDC(int32_t n) const;
#endif
};
