#pragma once
// Image transform descriptors: one call converts a run of pixels whatever
// converts them (a colour transform, the system's colour management or a
// colour world), with inverted grey around the system's colour management
// and a pass that keeps the black of dark pixels from CMYK to CMYK.
#include <cstdint>

#include "cmm/transform/lut_transform.h"
#include "framework/core/memory.h"

inline constexpr int32_t kQsaImageTransformTable = 1;   // a QsaTransform
inline constexpr int32_t kQsaImageTransformSystem = 3;  // a system colour transform
inline constexpr int32_t kQsaImageTransformWorld = 4;   // a QsaColorWorld

// The fields of a descriptor; it lives in a movable block, locked around
// each use.
struct QsaImageTransform {
  int32_t mode;
  int32_t depth;  // 0 eight bits per channel, 1 sixteen
  uint32_t inputSpace;
  uint32_t outputSpace;
  int16_t inputChannels;
  int16_t outputChannels;
  int32_t keepBlack;
  int16_t blackMode;  // 1 no pass; 2 the pass, in place through a copy; else distinct buffers only
  double blackThreshold;  // K in percent from which a pixel keeps its black
  void* converter;        // by mode; not owned
};

// A new descriptor holding a copy of fields; null when memory runs out.
QsaHandle QsaICCNewImageTransform(const QsaImageTransform& fields);
void QsaICCDisposeImageTransform(QsaHandle descriptor);  // the converter is not freed

// count pixels of inputChannels + sourceExtra values to outputChannels +
// destinationExtra values.  20003 for no descriptor or an unknown mode,
// 20001 when the system's colour management fails, 20005 for the black
// pass asked for on one buffer without blackMode 2.  The caller's source
// is never written.
QsaStatus QsaICCConvertPixels(QsaHandle descriptor, int32_t count, const void* source, void* destination,
                              int16_t sourceExtra, int16_t destinationExtra, QsaLutProgressProc progress);
uint32_t QsaICCImageTransformInputSpace(QsaHandle descriptor);   // 0 for none
uint32_t QsaICCImageTransformOutputSpace(QsaHandle descriptor);  // 0 for none
int32_t QsaICCImageTransformBytes(QsaHandle descriptor);         // 1 or 2; 0 for none
