#pragma once
// Colour conversion of pixmaps: through the colour library's conversions
// between colour-space codes, or through a transform of the colour-matching
// engine.  The engine sits above this library: it hands its pixel-loop
// functions in at start-up (QsaSetPixmapColorServices), and until it has
// done so the conversions through a transform answer 20005.
#include <cstdint>

#include "imaging/formats/pixmap.h"

// What the pixmap code needs of the colour-matching engine.  Transforms
// and image transforms are the engine's handles, passed through unread.
struct QsaPixmapColorServices {
  icColorSpaceSignature (*transformInputSpace)(const void* transform);
  icColorSpaceSignature (*transformOutputSpace)(const void* transform);
  icColorSpaceSignature (*imageTransformInputSpace)(const void* imageTransform);
  icColorSpaceSignature (*imageTransformOutputSpace)(const void* imageTransform);
  // count pixels from source to destination, skipping the given extra
  // bytes after each pixel on either side.
  QsaStatus (*applyTransform)(const void* transform, int32_t count, const uint8_t* source,
                              uint8_t* destination, int32_t sourceExtra, int32_t destinationExtra);
  QsaStatus (*convertPixels)(const void* imageTransform, int32_t count, const uint8_t* source,
                             uint8_t* destination, int32_t sourceExtra, int32_t destinationExtra);
  // Bytes per sample the transform was built for (1 for 8-bit samples).
  int32_t (*transformSampleBytes)(const void* transform);
};

// Null withdraws the services.  The table is kept by address.
void QsaSetPixmapColorServices(const QsaPixmapColorServices* services);

// The bytes per sample a transform was built for; 0 when unknown (no
// services, or services without the answer).
int32_t QsaPixmapTransformSampleBytes(const void* transform);
// The space a transform takes and the one it gives; 0 when unknown (no
// transform or services).
icColorSpaceSignature QsaPixmapTransformInputSpace(const void* transform);
icColorSpaceSignature QsaPixmapTransformOutputSpace(const void* transform);

// Every pixel of source into destination through the colour library; the
// same space and pixel size copy the bytes unchanged.  20003 for null
// pixmaps or missing data, 21502 for different sizes, -1 for a depth
// above 16 bits.
QsaStatus QsaConvertPixmapColors(const QsaPixmap* source, QsaPixmap* destination, QsaProgressProc progress,
                                 void* userData);
// A new 8-bit pixmap of the space replaces *out on success.
QsaStatus QsaConvertPixmapToSpace(const QsaPixmap* pixmap, QsaPixmap** out, icColorSpaceSignature space,
                                  QsaProgressProc progress, void* userData);
// Through the image transform when given, else the transform, whose rows
// are split over threads for large images (QsaRunRowBands).  20003 when
// both are null or a pixmap is null, 20704 when the transform's input
// space differs from the source's.  Progress follows each row, in row
// order on the calling thread; a non-zero answer stops.
QsaStatus QsaConvertPixmapInto(const QsaPixmap* source, QsaPixmap* destination, const void* transform,
                               const void* imageTransform, QsaProgressProc progress, void* userData);
// A new pixmap in the transform's output space; *out is left unchanged on
// any failure.
QsaStatus QsaConvertPixmap(const QsaPixmap* source, QsaPixmap** out, const void* transform,
                           const void* imageTransform, QsaProgressProc progress, void* userData);
