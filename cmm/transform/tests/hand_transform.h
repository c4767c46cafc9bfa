#pragma once
// A transform made by hand for the tests: every channel of a space to half
// its value, through a grid filled without a colour world.
#include <new>

#include "cmm/transform/color_transform.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/memory.h"

inline QsaStatus HalveEveryChannel(const void* source, void* destination, const QsaColorWorld*, int16_t) {
  const auto* in = static_cast<const uint16_t*>(source);
  auto* out = static_cast<uint16_t*>(destination);
  for (int c = 0; c < 16; ++c) out[c] = uint16_t(in[c] / 2);
  return kQsaOk;
}

// Disposed with QsaICCDisposeTransform.
inline QsaTransform* NewHalvingTransform(uint32_t space, uint16_t bytesPerChannel) {
  auto* t = new (QsaAllocMemory(sizeof(QsaTransform))) QsaTransform{};
  t->inputSpace = t->outputSpace = space;
  const int16_t n = QsaColorSpaceChannels(space);
  if (QsaLutTransformNew(n, n, bytesPerChannel, 17, &t->lut) == kQsaOk)
    QsaLutBuild(t->lut, nullptr, HalveEveryChannel, nullptr, nullptr);
  return t;
}
