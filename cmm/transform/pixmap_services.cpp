/*
 * Lets the pixmap code and the colour views below the engine call it through two tables of
 * function pointers that know its objects only as void pointers. The adapters cast a pointer back
 * to the engine's type and forward the call; Apply and Convert also turn the pixmap's extra bytes
 * into extra channel values, by the depth asked of the transform or the descriptor. Both tables
 * are constants of static storage, so the addresses handed over at start-up stay valid while the
 * program runs.
 */
#include "cmm/transform/pixmap_services.h"

#include "cmm/transform/color_transform.h"
#include "cmm/transform/image_transform.h"
#include "imaging/formats/color_world_services.h"
#include "imaging/formats/pixmap_color.h"

namespace {

const QsaTransform* AsTransform(const void* transform) { return static_cast<const QsaTransform*>(transform); }
QsaHandle AsDescriptor(const void* descriptor) { return const_cast<void*>(descriptor); }

icColorSpaceSignature TransformInput(const void* t) { return QsaICCGetTransformInputSpace(AsTransform(t)); }
icColorSpaceSignature TransformOutput(const void* t) { return QsaICCGetTransformOutputSpace(AsTransform(t)); }
icColorSpaceSignature DescriptorInput(const void* d) { return QsaICCImageTransformInputSpace(AsDescriptor(d)); }
icColorSpaceSignature DescriptorOutput(const void* d) { return QsaICCImageTransformOutputSpace(AsDescriptor(d)); }

// The pixmap counts extra bytes, the engine extra channel values.
int16_t Values(int32_t extraBytes, int32_t bytesPerValue) {
  // At 2 bytes a value 4 extra bytes are 2 values, and an odd byte is dropped (3 / 2 = 1). A depth
  // of 0 or less passes the count on unchanged, which also avoids a division by zero.
  return int16_t(bytesPerValue > 0 ? extraBytes / bytesPerValue : extraBytes);
}

int32_t SampleBytes(const void* t) { return int32_t(QsaLutTransformDepth(QsaICCGetTransformLut(AsTransform(t)))); }

QsaStatus Apply(const void* t, int32_t count, const uint8_t* source, uint8_t* destination, int32_t sourceExtra,
                int32_t destinationExtra) {
  const int32_t bytes = SampleBytes(t);
  return QsaICCApplyTransform(AsTransform(t), count, source, destination, Values(sourceExtra, bytes),
                              Values(destinationExtra, bytes), nullptr);
}

QsaStatus Convert(const void* d, int32_t count, const uint8_t* source, uint8_t* destination, int32_t sourceExtra,
                  int32_t destinationExtra) {
  const int32_t bytes = QsaICCImageTransformBytes(AsDescriptor(d));
  return QsaICCConvertPixels(AsDescriptor(d), count, source, destination, Values(sourceExtra, bytes),
                             Values(destinationExtra, bytes), nullptr);
}

// Filled by position: the four space queries share one signature, so two of them swapped would
// still compile and report the wrong spaces.
const QsaPixmapColorServices kServices = {TransformInput, TransformOutput, DescriptorInput, DescriptorOutput,
                                          Apply,          Convert,         SampleBytes};

QsaColorWorld* AsWorld(const void* world) { return static_cast<QsaColorWorld*>(const_cast<void*>(world)); }

QsaStatus NewWorld(icColorSpaceSignature in, icColorSpaceSignature out, int16_t count,
                   const QsaProfileLocation* locations, const int16_t* intents, void** world) {
  QsaColorWorld* made = QsaICCNewColorWorld();
  if (!made) return kQsaOutOfMemory;
  // Until the set-up succeeds the world belongs to this function: a failure disposes of it and
  // leaves *world unwritten. On success the caller owns it and gives it back through DisposeWorld.
  if (QsaStatus s = QsaICCInitColorWorldFromLocations(made, in, out, count, locations, intents)) {
    QsaICCDisposeColorWorld(made);
    return s;
  }
  *world = made;
  return kQsaOk;
}

QsaStatus DisposeWorld(void* world) { return QsaICCDisposeColorWorld(AsWorld(world)); }
icColorSpaceSignature WorldInput(const void* world) { return QsaICCGetWorldInputSpace(AsWorld(world)); }
icColorSpaceSignature WorldOutput(const void* world) { return QsaICCGetWorldOutputSpace(AsWorld(world)); }

QsaStatus SingleMatch(const void* source, void* destination, const void* world, int16_t bytesPerChannel) {
  return QsaICCSingleMatchProc(source, destination, AsWorld(world), bytesPerChannel);
}

QsaStatus CreateTransform(const void* world, uint32_t format, void** transform) {
  // Starts as null because *transform is written whatever the status: a failure that sets nothing
  // hands the caller null, not a stray pointer.
  QsaTransform* made = nullptr;
  const QsaStatus s = QsaICCCreateTransformDefault(AsWorld(world), format, &made);
  *transform = made;
  return s;
}

QsaStatus DisposeTransform(void* transform) { return QsaICCDisposeTransform(static_cast<QsaTransform*>(transform)); }

const QsaColorWorldServices kWorldServices = {NewWorld,    DisposeWorld,    WorldInput,      WorldOutput,
                                              SingleMatch, CreateTransform, DisposeTransform};

}  // namespace

void QsaICCInstallPixmapServices() {
  QsaSetPixmapColorServices(&kServices);
  QsaSetColorWorldServices(&kWorldServices);
}
