/*
 * Forwards colour world and transform calls to a table of functions held in one shared pointer.
 * Handle checks that need no engine come first; then a missing table yields kQsaNotImplemented, or
 * 0 where a colour space is asked for. The table has to be set before any world can be made.
 */
#include "imaging/formats/color_world_services.h"

namespace {

const QsaColorWorldServices* gServices = nullptr;

}  // namespace

// Only the pointer is stored, so the table must outlive its use here.
void QsaSetColorWorldServices(const QsaColorWorldServices* services) { gServices = services; }

QsaStatus QsaServiceNewColorWorld(icColorSpaceSignature inputSpace, icColorSpaceSignature outputSpace, int16_t count,
                                  const QsaProfileLocation* locations, const int16_t* intents, void** world) {
  if (!world) return kQsaBadArgument;
  *world = nullptr;
  // The output is already null at this point, so a caller never sees a stale handle.
  if (!gServices) return kQsaNotImplemented;
  return gServices->newWorld(inputSpace, outputSpace, count, locations, intents, world);
}

QsaStatus QsaServiceDisposeColorWorld(void* world) {
  if (!world) return kQsaNullRecord;
  return gServices ? gServices->disposeWorld(world) : QsaStatus(kQsaNotImplemented);
}

icColorSpaceSignature QsaServiceWorldInputSpace(const void* world) {
  return world && gServices ? gServices->worldInputSpace(world) : icColorSpaceSignature(0);
}

icColorSpaceSignature QsaServiceWorldOutputSpace(const void* world) {
  return world && gServices ? gServices->worldOutputSpace(world) : icColorSpaceSignature(0);
}

QsaStatus QsaServiceSingleMatch(const void* source, void* destination, const void* world, int16_t bytesPerChannel) {
  return gServices ? gServices->singleMatch(source, destination, world, bytesPerChannel) : QsaStatus(kQsaNotImplemented);
}

QsaStatus QsaServiceCreateTransform(const void* world, uint32_t format, void** transform) {
  if (!transform) return kQsaBadArgument;
  *transform = nullptr;
  return gServices ? gServices->createTransform(world, format, transform) : QsaStatus(kQsaNotImplemented);
}

// A null transform succeeds even without services, unlike a null world, which gives
// kQsaNullRecord.
QsaStatus QsaServiceDisposeTransform(void* transform) {
  if (!transform) return kQsaOk;
  return gServices ? gServices->disposeTransform(transform) : QsaStatus(kQsaNotImplemented);
}
