// Writing TIFF directories and uncompressed single-strip images.
#include <cstring>
#include <vector>

#include "colorlib/spaces/pixel_encodings.h"
#include "framework/core/memory.h"
#include "framework/core/platform_services.h"
#include "framework/platform/text_utils.h"
#include "imaging/formats/pixmap_lock.h"
#include "imaging/formats/tiff_files.h"

namespace {

// A stream may report success and still have taken fewer bytes; that becomes kQsaShortWrite, so
// callers need to check the status alone.
QsaStatus WriteBytes(SpecialFile* stream, const void* data, uint32_t length) {
  uint32_t written = 0;
  QsaStatus status = stream->Write(length, &written, data);
  if (status == kQsaOk && written != length) status = kQsaShortWrite;
  return status;
}

// Values go out in the host's byte order, which is why QsaTiffInitDirectory marks the file with
// that same order.
template <typename T>
QsaStatus WriteValue(SpecialFile* stream, T value) {
  return WriteBytes(stream, &value, sizeof(value));
}

// Frees the node and its out-of-line data but does not unlink it; the caller must have taken what
// it needs from next.
void FreeNode(QsaTiffTagNode* node) {
  QsaFreeMemory(node->data);
  QsaFreeMemory(node);
}

// Samples and photometric interpretation of a colour space; false when
// it cannot be written.
bool SamplesOfSpace(icColorSpaceSignature space, uint16_t* samples, uint16_t* photometric) {
  int n = QsaColorSpaceChannels(space);
  // Photometric 5 is TIFF's separated model, used for CMYK and for 4 to 10 inks alike. The samples
  // count the inks here, without extra channels.
  if (QsaColorSpaceIsNColor(space) && n >= 4 && n <= 10) return (*samples = uint16_t(n), *photometric = 5, true);
  if (space == kQsaSigCMYK) return (*samples = 4, *photometric = 5, true);
  // Photometric 0 means that zero is white and 1 that zero is black, so both kinds of grey are
  // told apart by the tag and not by changing samples.
  if (space == kQsaSigGray) return (*samples = 1, *photometric = 0, true);
  if (space == kQsaSigGrayInverted) return (*samples = 1, *photometric = 1, true);
  if (space == kQsaSigLab) return (*samples = 3, *photometric = 8, true);
  if (space == kQsaSigRGB) return (*samples = 3, *photometric = 2, true);
  return false;
}

// The code whose encoding a pixmap row is written in.
icColorSpaceSignature FileEncoding(icColorSpaceSignature space) {
  // TIFF's CIELab model, photometric 8, stores a* and b* as signed numbers, so the rows need the
  // signed encoding.
  if (space == kQsaSigLab) return kQsaSigLabSigned;
  if (space == kQsaSigGrayInverted) return kQsaSigGray;  // its samples are stored as they are
  return space;
}

}  // namespace

// The mark is "II" or "MM" after the host's byte order, 42 is TIFF's magic number, and the
// directory starts at byte 8, right behind the header. Nodes already in the list are not freed, so
// a used list must go through QsaTiffFreeTags first.
void QsaTiffInitDirectory(QsaTiffTagList* list) {
  *list = QsaTiffTagList{uint16_t(QsaIsLittleEndianHost() ? 0x4949 : 0x4D4D), 42, 8, 0, nullptr};
}

// Copies the value into a new node and puts it in the list in rising tag order, as TIFF wants its
// entries. A tag already there is replaced.
QsaStatus QsaTiffSetTag(QsaTiffTagList* list, uint16_t tag, uint16_t type, uint32_t count, const void* data) {
  // Multiplied in 64 bits so that a large count cannot wrap round before the range test.
  uint64_t length = uint64_t(count) * uint64_t(QsaTiffTypeSize(int16_t(type)));
  if (length > UINT32_MAX) return kQsaBadArgument;
  auto* node = static_cast<QsaTiffTagNode*>(QsaAllocMemory(sizeof(QsaTiffTagNode)));
  if (!node) return kQsaOutOfMemory;
  *node = QsaTiffTagNode{tag, type, count, {0, 0, 0, 0}, nullptr, uint32_t(length), nullptr};
  // TIFF keeps values of up to 4 bytes in the entry itself: one short (2 bytes) stays inline,
  // three shorts (6 bytes) go out of line.
  if (length <= 4) {
    std::memcpy(node->inlineValue, data, size_t(length));
  } else {
    node->data = static_cast<uint8_t*>(QsaAllocMemory(size_t(length)));
    if (!node->data) {
      // The node is not linked yet, so after this failure the list is as it was.
      FreeNode(node);
      return kQsaOutOfMemory;
    }
    std::memcpy(node->data, data, size_t(length));
  }
  // Walking the links rather than the nodes lets the insertion below work the same at the head, in
  // the middle and at the end.
  QsaTiffTagNode** at = &list->first;
  while (*at && (*at)->tag < tag) at = &(*at)->next;
  // The replaced node's successor is taken over before the node is freed, and the count stays the
  // same.
  if (*at && (*at)->tag == tag) {
    node->next = (*at)->next;
    FreeNode(*at);
  } else {
    node->next = *at;
    ++list->count;
  }
  *at = node;
  return kQsaOk;
}

// The header fields are kept; just the nodes go and the count returns to 0.
void QsaTiffFreeTags(QsaTiffTagList* list) {
  while (list->first) {
    QsaTiffTagNode* next = list->first->next;
    FreeNode(list->first);
    list->first = next;
  }
  list->count = 0;
}

// Writes header, entries, then long values, with offsets counted from the start of the file. The
// stream must stand at its beginning, and the pixel data must follow at once.
QsaStatus QsaTiffWriteDirectory(SpecialFile* stream, const QsaTiffTagList* list) {
  if (!stream) return kQsaBadArgument;
  // 14 is 8 bytes of header, 2 of entry count and 4 of next-directory offset; an entry takes 12.
  // An 8-bit RGB image without profile has 13 tags, so long values start at 170; 6 bytes of sample
  // depths and two 8-byte resolutions put the pixels at 192.
  uint32_t outOfLine = 14 + 12 * uint32_t(list->count), imageData = outOfLine;
  for (const QsaTiffTagNode* n = list->first; n; n = n->next)
    if (n->length > 4) imageData += n->length + (n->length & 1);
  QsaStatus status = WriteValue(stream, list->byteOrder);
  if (status == kQsaOk) status = WriteValue(stream, list->magic);
  if (status == kQsaOk) status = WriteValue(stream, list->firstDirectory);
  if (status == kQsaOk) status = WriteValue(stream, list->count);
  for (const QsaTiffTagNode* n = list->first; n && status == kQsaOk; n = n->next) {
    status = WriteValue(stream, n->tag);
    if (status == kQsaOk) status = WriteValue(stream, n->type);
    if (status == kQsaOk) status = WriteValue(stream, n->count);
    if (status != kQsaOk) break;
    // The stored strip offset is a placeholder: the real one is known only now that the lengths of
    // the long values are summed.
    if (n->tag == kTiffTagStripOffsets) {
      status = WriteValue(stream, imageData);
    } else if (n->length > 4) {
      status = WriteValue(stream, outOfLine);
      // Odd lengths are rounded up because TIFF offsets must be even. The sum above and the
      // padding below follow the same rule; if one changes, the offsets no longer match.
      outOfLine += n->length + (n->length & 1);
    } else {
      status = WriteBytes(stream, n->inlineValue, 4);
    }
  }
  // A next-directory offset of 0 ends the chain: the file has one image.
  if (status == kQsaOk) status = WriteValue(stream, uint32_t{0});
  // The long values must come in the same list order in which their offsets were given out.
  for (const QsaTiffTagNode* n = list->first; n && status == kQsaOk; n = n->next) {
    if (n->length <= 4) continue;
    status = WriteBytes(stream, n->data, n->length);
    if (status == kQsaOk && (n->length & 1)) status = WriteValue(stream, uint8_t{0});
  }
  return status;
}

// Builds the tags and writes them. Without a list a temporary one is used and freed here; a list
// passed in is filled and stays the caller's to free, also after a failure.
QsaStatus QsaTiffWriteHeader(SpecialFile* stream, uint32_t width, uint32_t height, const uint32_t* xResolution,
                             const uint32_t* yResolution, icColorSpaceSignature space, int32_t extraChannels,
                             int32_t resolutionUnit, int32_t bitsPerSample, QsaTiffTagList* list,
                             const uint8_t* profile, uint32_t profileSize) {
  if (!stream) return kQsaBadArgument;
  uint16_t samples = 0, photometric = 0;
  if (!SamplesOfSpace(space, &samples, &photometric) || extraChannels < 0 || extraChannels > 16)
    return kQsaTiffBadPhotometric;
  // Inks beyond the four of CMYK are declared as extra samples, as TIFF
  // readers take them; one extra channel is an alpha the colours are not
  // multiplied by (the pixmap's colours are its own, as a PNG's are),
  // several are left unspecified.
  uint16_t extra = uint16_t(extraChannels + (photometric == 5 ? samples - 4 : 0));
  // Must follow the line for extra, which needs the bare ink count: 6 inks with one extra channel
  // give 3 extra samples and 7 samples in all.
  samples = uint16_t(samples + extraChannels);
  QsaTiffTagList own;
  if (!list) list = &own;
  QsaTiffInitDirectory(list);
  // The size of the single strip: 100 x 50 pixels of 8-bit RGB make 15000 bytes. The product is 32
  // bits wide, so the caller has to limit the image size beforehand.
  uint32_t zero = 0, byteCount = uint32_t(samples) * uint32_t(bitsPerSample > 8 ? 2 : 1) * width * height;
  uint16_t none = 1, unit = uint16_t(resolutionUnit), bits = uint16_t(bitsPerSample);
  std::vector<uint16_t> bitsPerSampleValues(samples, bits);
  constexpr uint16_t kUnassociatedAlpha = 2;
  // A fifth ink also makes one extra sample, but with no extra channel; the second test keeps it
  // from being declared as alpha.
  std::vector<uint16_t> extraValues(size_t(extra), extra == 1 && extraChannels == 1 ? kUnassociatedAlpha : 0);
  // The entries point at local variables and arguments; that is enough because QsaTiffSetTag
  // copies the values.
  struct Tag {
    uint16_t tag, type;
    uint32_t count;
    const void* values;
  } tags[] = {
      {kTiffTagNewSubfileType, kTiffLong, 1, &zero},
      {kTiffTagImageWidth, kTiffLong, 1, &width},
      {kTiffTagImageLength, kTiffLong, 1, &height},
      {kTiffTagBitsPerSample, kTiffShort, samples, bitsPerSampleValues.data()},
      {kTiffTagCompression, kTiffShort, 1, &none},
      {kTiffTagPhotometric, kTiffShort, 1, &photometric},
      {kTiffTagStripOffsets, kTiffLong, 1, &zero},
      {kTiffTagSamplesPerPixel, kTiffShort, 1, &samples},
      {kTiffTagRowsPerStrip, kTiffLong, 1, &height},
      {kTiffTagStripByteCounts, kTiffLong, 1, &byteCount},
      {kTiffTagXResolution, kTiffRational, 1, xResolution},
      {kTiffTagYResolution, kTiffRational, 1, yResolution},
      {kTiffTagResolutionUnit, kTiffShort, 1, &unit},
      {kTiffTagExtraSamples, kTiffShort, extra, extraValues.data()},
      {kTiffTagIccProfile, kTiffUndefined, profile ? profileSize : 0, profile},
  };
  QsaStatus status = kQsaOk;
  // A count of 0 leaves the tag out: ExtraSamples when there are none, the profile when it is null
  // or empty.
  for (const Tag& t : tags)
    if (status == kQsaOk && t.count > 0) status = QsaTiffSetTag(list, t.tag, t.type, t.count, t.values);
  if (status == kQsaOk) status = QsaTiffWriteDirectory(stream, list);
  if (list == &own) QsaTiffFreeTags(list);
  return status;
}

QsaStatus QsaTiffWriteImageHeader(QsaTiffFile* file, uint32_t width, uint32_t height, const uint32_t* xResolution,
                                  const uint32_t* yResolution, icColorSpaceSignature space, int32_t extraChannels,
                                  int32_t resolutionUnit, int32_t bitsPerSample) {
  // The tags are not kept and no profile is embedded.
  if (!file) return kQsaBadArgument;
  return QsaTiffWriteHeader(file->stream, width, height, xResolution, yResolution, space, extraChannels, resolutionUnit,
                            bitsPerSample, nullptr);
}

namespace {

QsaStatus WriteRows(SpecialFile* stream, QsaPixmap* pixmap, QsaProgressProc progress, void* userData) {
  // Rows are taken to lie in the pixmap without padding, since this size is also the step from row
  // to row.
  size_t rowBytes = size_t(QsaGetPixmapPixelSize(pixmap)) * size_t(pixmap->width);
  // Each row is converted in this copy, so the pixmap keeps its own encoding.
  std::vector<uint8_t> row(rowBytes);
  QsaPixmapDataLock lock(pixmap);
  uint64_t all = uint64_t(pixmap->width) * uint64_t(pixmap->height);
  icColorSpaceSignature encoding = FileEncoding(pixmap->colorSpace);
  for (int32_t r = 0; r < pixmap->height; ++r) {
    QsaPixelsConvertEncodingMulti8(encoding, pixmap->width, lock.get() + size_t(r) * rowBytes, row.data(),
                                   pixmap->extraChannels);
    QsaStatus status = WriteBytes(stream, row.data(), uint32_t(rowBytes));
    if (status != kQsaOk) return status;
    // Progress runs up to 65535 and is worked out in 64 bits: after the first of 4 rows it is
    // 16383, after the last exactly 65535.
    if (progress) progress(userData, uint32_t(uint64_t(r + 1) * uint64_t(pixmap->width) * 65535 / all));
  }
  return kQsaOk;
}

}  // namespace

QsaStatus QsaWriteTiffFile(QsaPixmap* pixmap, const char* path, QsaProgressProc progress, void* userData,
                           const uint8_t* profile, uint32_t profileSize) {
  if (!pixmap || !pixmap->data) return kQsaBadArgument;
  if (!path) return kQsaNullPath;
  if (pixmap->bitsPerChannel != 8) return kQsaNotImplemented;
  // TIFF offsets and byte counts have 32 bits; the pixels are held 4096 bytes below that limit to
  // leave space in front of them.
  if (QsaGetPixmapDataSize(pixmap) > UINT32_MAX - 4096) return kQsaBadSize;
  SpecialQsaFile stream;
  stream.Init(path);
  QsaStatus status = stream.SetBuffer(nullptr, kTiffBufferSize);
  if (status == kQsaOk) status = QsaOpenSpecialFile(&stream, kQsaStreamWrite);
  if (status != kQsaOk) return status;
  uint32_t xResolution[2] = {uint32_t(pixmap->resolutionNumerator), uint32_t(pixmap->resolutionDenominator)};
  // The resolution serves both axes, and unit 2 means per inch. WriteRows must come directly after
  // this call, since the strip offset points at the byte where the header ends.
  status = QsaTiffWriteHeader(&stream, uint32_t(pixmap->width), uint32_t(pixmap->height), xResolution, xResolution,
                              pixmap->colorSpace, pixmap->extraChannels, 2, 8, nullptr, profile, profileSize);
  if (status == kQsaOk) status = WriteRows(&stream, pixmap, progress, userData);
  // Closed after a failed write too. The first error is returned; otherwise the result of closing
  // counts, since buffered data may fail to reach the disk only then.
  QsaStatus closed = QsaCloseSpecialFile(&stream);
  return status != kQsaOk ? status : closed;
}
