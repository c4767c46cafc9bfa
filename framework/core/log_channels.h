#pragma once
// The program's log: channels 0 to 9 and a catch-all channel 10, kept in
// the component "theLogInfo" whose entries only plug-ins fill.  The
// program writes to the channels and never sets receivers itself.
#include <cstdint>

#include "framework/core/status.h"

using QsaLogCallback = void (*)(void* userData, const char* text);

struct QsaLogChannel {
  QsaLogCallback callback;
  void* userData;
};

constexpr int32_t kQsaLogChannelCount = 11;
constexpr int32_t kQsaLogCatchAll = 10;
constexpr const char* kQsaLogComponentName = "theLogInfo";

// Delivers the text to the channel's receiver and then to the catch-all
// receiver unless it is the same callback with the same user data.  A
// channel without receiver delivers nothing; channels outside 0 to 9
// deliver nothing.
void QsaLog(int32_t channel, const char* text);
// printf-formats into 4096 bytes (longer messages are cut) and logs.
void QsaLogPrintf(int32_t channel, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
