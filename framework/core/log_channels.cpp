/*
 * Routes each message to its channel's receiver and to the catch-all through one table of
 * callbacks. The first message settles the table: copied from a registered component or registered
 * as the program's own.
 */
#include "framework/core/log_channels.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/core/components.h"

namespace {

QsaLogChannel gChannels[kQsaLogChannelCount];
bool gPrepared;

void* GetLogTable(const char*) { return gChannels; }

// On the first message: a table that a plug-in registered before is
// copied; otherwise the program registers its own for plug-ins to fill.
void PrepareTable() {
  if (gPrepared) return;
  gPrepared = true;
  if (auto* registered = static_cast<const QsaLogChannel*>(QsaFindComponent(kQsaLogComponentName))) {
    // The copy is made once, so later changes to the other table do not arrive here.
    if (registered != gChannels) std::memcpy(gChannels, registered, sizeof gChannels);
    return;
  }
  QsaRegisterComponent(kQsaLogComponentName, "Kesa framework log", &GetLogTable);
}

}  // namespace

void QsaLog(int32_t channel, const char* text) {
  PrepareTable();
  // Channel 10 cannot be written to directly; it only receives what another channel with a
  // receiver delivered.
  if (channel < 0 || channel >= kQsaLogCatchAll) return;
  const QsaLogChannel& own = gChannels[channel];
  if (!own.callback) return;
  own.callback(own.userData, text);
  const QsaLogChannel& all = gChannels[kQsaLogCatchAll];
  if (all.callback && (all.callback != own.callback || all.userData != own.userData))
    all.callback(all.userData, text);
}

void QsaLogPrintf(int32_t channel, const char* format, ...) {
  char message[4096];
  va_list arguments;
  va_start(arguments, format);
  // Cuts at 4095 characters and still terminates the text.
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  QsaLog(channel, message);
}
