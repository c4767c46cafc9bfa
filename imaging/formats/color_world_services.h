#pragma once
// Colour worlds and transforms of the colour-matching engine for the
// colour views: a world from profile locations, one colour through it, a
// transform built from it.  The engine sits above this library: it hands
// its functions in at start-up (QsaSetColorWorldServices); until it has
// done so every call answers 20005.  Worlds and transforms are the
// engine's handles, passed through unread.
#include <cstdint>

#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/status.h"
#include "framework/platform/mem_file.h"

struct QsaColorWorldServices {
  // A new world built from the locations; *world is null after a failure.
  QsaStatus (*newWorld)(icColorSpaceSignature inputSpace, icColorSpaceSignature outputSpace, int16_t count,
                        const QsaProfileLocation* locations, const int16_t* intents, void** world);
  QsaStatus (*disposeWorld)(void* world);
  icColorSpaceSignature (*worldInputSpace)(const void* world);
  icColorSpaceSignature (*worldOutputSpace)(const void* world);
  // One colour of 16-bit words of the input space into words of the
  // output space (source and destination may be the same words).
  QsaStatus (*singleMatch)(const void* source, void* destination, const void* world, int16_t bytesPerChannel);
  QsaStatus (*createTransform)(const void* world, uint32_t format, void** transform);
  QsaStatus (*disposeTransform)(void* transform);
};

// Null withdraws the services.  The table is kept by address.
void QsaSetColorWorldServices(const QsaColorWorldServices* services);

QsaStatus QsaServiceNewColorWorld(icColorSpaceSignature inputSpace, icColorSpaceSignature outputSpace, int16_t count,
                                  const QsaProfileLocation* locations, const int16_t* intents, void** world);
QsaStatus QsaServiceDisposeColorWorld(void* world);  // 2001 for null
// 0 for a null world or without services.
icColorSpaceSignature QsaServiceWorldInputSpace(const void* world);
icColorSpaceSignature QsaServiceWorldOutputSpace(const void* world);
QsaStatus QsaServiceSingleMatch(const void* source, void* destination, const void* world, int16_t bytesPerChannel);
QsaStatus QsaServiceCreateTransform(const void* world, uint32_t format, void** transform);
QsaStatus QsaServiceDisposeTransform(void* transform);  // null is accepted
