#pragma once
// TIFF files as whole images: reading the first image into a pixmap (whole,
// reduced, or only its size), and writing an 8-bit pixmap as an
// uncompressed single-strip file through a tag list.
#include <cstdint>

#include "imaging/formats/pixmap.h"
#include "imaging/formats/tiff_file.h"

struct QsaTiffTagNode {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint8_t inlineValue[4];  // the value itself when it takes up to 4 bytes
  uint8_t* data;           // a copy of longer values
  uint32_t length;         // byte length
  QsaTiffTagNode* next;
};

// The tags of a directory to write, in ascending tag order.
struct QsaTiffTagList {
  uint16_t byteOrder;  // the host's mark
  uint16_t magic;      // 42
  uint32_t firstDirectory;
  uint16_t count;
  QsaTiffTagNode* first;
};

void QsaTiffInitDirectory(QsaTiffTagList* list);
// data holds count values of the type in host order; an existing node of
// the tag is replaced.
QsaStatus QsaTiffSetTag(QsaTiffTagList* list, uint16_t tag, uint16_t type, uint32_t count, const void* data);
void QsaTiffFreeTags(QsaTiffTagList* list);
QsaStatus QsaTiffWriteDirectory(SpecialFile* stream, const QsaTiffTagList* list);
// The directory of an uncompressed single-strip image; list (or null)
// receives the tags.  20505 for a colour space that cannot be written.
QsaStatus QsaTiffWriteHeader(SpecialFile* stream, uint32_t width, uint32_t height, const uint32_t* xResolution,
                             const uint32_t* yResolution, icColorSpaceSignature space, int32_t extraChannels,
                             int32_t resolutionUnit, int32_t bitsPerSample, QsaTiffTagList* list,
                             const uint8_t* profile = nullptr, uint32_t profileSize = 0);
QsaStatus QsaTiffWriteImageHeader(QsaTiffFile* file, uint32_t width, uint32_t height,
                                  const uint32_t* xResolution, const uint32_t* yResolution,
                                  icColorSpaceSignature space, int32_t extraChannels, int32_t resolutionUnit,
                                  int32_t bitsPerSample);

// The colour space of the pixmap for a file's code.
icColorSpaceSignature QsaTiffPixmapSpace(icColorSpaceSignature fileSpace);

QsaStatus QsaReadTiffFile(QsaPixmap** inOut, const char* path, QsaProgressProc progress, void* userData);
// The same from a stream open for reading.
QsaStatus QsaReadTiffStream(SpecialFile* stream, QsaPixmap** inOut, QsaProgressProc progress, void* userData);
// Reads the image reduced into the size preset in the pixmap, whatever
// its own size: the rows go by one at a time.
QsaStatus QsaReadTiffScaled(QsaPixmap* pixmap, const char* path, QsaProgressProc progress, void* userData);
// The same from a stream open for reading.
QsaStatus QsaReadTiffScaledStream(SpecialFile* stream, QsaPixmap* pixmap, QsaProgressProc progress,
                                  void* userData);
QsaStatus QsaReadTiffInfo(icColorSpaceSignature* space, const char* path, int32_t* width, int32_t* height);
// A profile given is embedded (tag 34675).
QsaStatus QsaWriteTiffFile(QsaPixmap* pixmap, const char* path, QsaProgressProc progress, void* userData,
                           const uint8_t* profile = nullptr, uint32_t profileSize = 0);
