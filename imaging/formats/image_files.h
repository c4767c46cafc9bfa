#pragma once
// Image files as pixmaps: reading a file of any readable kind (whole or
// reduced to a maximum size), its size and colour space, its embedded ICC
// profile, and writing a pixmap as TIFF.
#include <cstdint>

#include "framework/platform/mem_file.h"
#include "imaging/formats/image_reader.h"
#include "imaging/formats/pixmap.h"

// Formats of QsaWritePixmapFile.
enum : int32_t { kQsaWriteTiff = 0, kQsaWriteJpeg = 2 };

QsaStatus QsaReadPixmapFile(const char* path, QsaPixmap** out, QsaProgressProc progress, void* userData);
QsaStatus QsaReadPixmapWithReader(int32_t kind, QsaProgressProc progress, QsaPixmap** out, const char* path,
                                  void* userData);
// The same from a stream open for reading.
QsaStatus QsaReadPixmapFromStream(int32_t kind, SpecialFile* stream, QsaPixmap** out, QsaProgressProc progress,
                                  void* userData);
// TIFF, JPEG and PNG files are reduced while reading to fit maxWidth x
// maxHeight with their aspect ratio (never enlarged), so that the memory
// follows the reduced size; other files are read whole.
QsaStatus QsaReadPixmapFileScaled(const char* path, QsaPixmap** out, int32_t maxWidth, int32_t maxHeight,
                                  QsaProgressProc progress, void* userData);
// The size and colour space of a TIFF, JPEG or PNG file from its header,
// without decoding its pixels; 20203 for other kinds.
QsaStatus QsaReadImageInfo(const char* path, icColorSpaceSignature* space, int32_t* width, int32_t* height);
QsaStatus QsaReadReaderInfo(int32_t kind, icColorSpaceSignature* space, const char* path, int32_t* width,
                            int32_t* height);
// A new block (QsaAllocMemory, the caller's) described by out.  20706
// when the file carries no profile (or cannot be read), 20510 when the one
// it carries is cut off (a JPEG's chunks incomplete).
QsaStatus QsaReadImageProfile(const char* path, QsaMemFile* out);
// The file at the path is replaced only once the new one is written whole;
// any failure leaves it as it was and nothing new behind.
QsaStatus QsaWritePixmapFile(const char* path, QsaPixmap* pixmap, int32_t format, QsaProgressProc progress,
                             void* userData);
// Reads a TIFF, JPEG or PNG file reduced into the size preset in the
// pixmap; on failure the pixmap is disposed.
QsaStatus QsaReadPixmapScaledByKind(const char* path, QsaPixmap* pixmap, QsaProgressProc progress,
                                    void* userData);

// Reads through the reader of the kind, row by row, reduced into the size
// preset in the pixmap (see QsaReadReduced); the pixmap is the caller's
// to dispose of also on failure.
QsaStatus QsaReadPixmapReducedFromStream(int32_t kind, SpecialFile* stream, QsaPixmap* pixmap,
                                         QsaProgressProc progress, void* userData);

// A source of decoded bytes for reduced reading: the pixels of the whole
// image, row after row, byte by byte, or (readRow set) a whole row of
// width x pixelBytes bytes at a time.
struct QsaReducedSource {
  uint32_t width;
  uint32_t height;
  uint32_t pixelBytes;
  uint8_t (*readByte)(void* context);
  void* context;
  const uint8_t* (*readRow)(void* context);  // never null when set
};

// Keeps, of the source rows and columns, the first that reaches each
// target position; the target size is the smaller of the source's and
// the size preset in the pixmap, which is (re)allocated.
QsaStatus QsaReadReduced(QsaReducedSource* source, QsaPixmap* pixmap, icColorSpaceSignature space,
                         int32_t extraChannels, int32_t bitsPerSample, QsaProgressProc progress, void* userData);
