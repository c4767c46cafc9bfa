#pragma once
// TIFF files at the level of their structure: the header, the first image
// directory converted to host order, its tags, the strips read as one
// continuous stream of interleaved pixels through the strip decoders, and
// the tag list that the writer lays out.  Every count and offset from a
// file is checked against the file's size before it is used.
#include <cstdint>
#include <string>

#include "colorlib/spaces/color_space_codes.h"
#include "framework/platform/special_file.h"
#include "imaging/formats/strip_decoders.h"

// Field types, tags and compressions the suite reads or writes, or looks
// at to refuse what it does not read.
enum : uint16_t {
  kTiffByte = 1, kTiffAscii = 2, kTiffShort = 3, kTiffLong = 4, kTiffRational = 5,
  kTiffSByte = 6, kTiffUndefined = 7, kTiffSShort = 8,
};
enum : uint16_t {
  kTiffTagNewSubfileType = 254, kTiffTagImageWidth = 256, kTiffTagImageLength = 257,
  kTiffTagBitsPerSample = 258, kTiffTagCompression = 259, kTiffTagPhotometric = 262,
  kTiffTagFillOrder = 266, kTiffTagImageDescription = 270, kTiffTagStripOffsets = 273,
  kTiffTagOrientation = 274, kTiffTagSamplesPerPixel = 277, kTiffTagRowsPerStrip = 278,
  kTiffTagStripByteCounts = 279, kTiffTagXResolution = 282, kTiffTagYResolution = 283,
  kTiffTagPlanarConfiguration = 284, kTiffTagResolutionUnit = 296, kTiffTagPredictor = 317,
  kTiffTagTileWidth = 322, kTiffTagTileOffsets = 324, kTiffTagInkSet = 332, kTiffTagNumberOfInks = 334,
  kTiffTagExtraSamples = 338, kTiffTagSampleFormat = 339, kTiffTagIptc = 33723, kTiffTagPhotoshop = 34377,
  kTiffTagIccProfile = 34675,
};
enum : int32_t {
  kTiffNoCompression = 1, kTiffLzw = 5, kTiffLzwPredictor = 4242, kTiffPackBits = 32773,
};
constexpr uint32_t kTiffBufferSize = 65536;
constexpr uint16_t kTiffBigMagic = 43;  // a BigTIFF's header, in place of 42

struct QsaTiffFile {
  int32_t littleEndian;  // 1 for 'II'
  SpecialFile* stream;
  uint32_t fileSize;
};

struct QsaTiffEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint32_t value;     // first value (inline) or offset, in host order
  uint8_t raw[4];     // the value field as the file holds it
};

struct QsaTiffDirectory {
  uint16_t count;
  QsaTiffEntry* entries;  // in the same block
  uint32_t next;
};

struct QsaTiffImage {
  QsaTiffFile* file;
  int32_t swap;  // the file's byte order differs from the host's
  uint32_t width;
  uint32_t height;
  int32_t compression;
  uint32_t xResolution[2];
  uint32_t yResolution[2];
  int32_t bitsPerSample;
  int32_t samplesPerPixel;
  icColorSpaceSignature colorSpace;
  QsaTiffDirectory* directory;
  int32_t resolutionUnit;
  int32_t orientation;  // the Orientation tag, 1 (rows from the top, columns from the left) to 8
  int32_t reverseBits;  // FillOrder 2: the lowest bit of each stored byte first
  int32_t associatedAlpha;  // the extra sample by which the colours are premultiplied, -1: none
  uint32_t* stripOffsets;     // as 32-bit values whatever the file's element size
  uint32_t* stripByteCounts;  // clamped to the file
  uint32_t stripCount;
  uint32_t currentStrip;  // the next strip to start
  uint32_t stripBytesLeft;
  uint8_t* buffer;
  uint32_t readPointer;
  uint32_t fill;
  QsaLzwDecoder* lzw;
  QsaPackBitsDecoder* packBits;
  int32_t failed;
};

// Low level.  Mode 1 reads the header (20501 when it is not a TIFF); any
// other mode prepares writing in the host's order.
QsaStatus QsaTiffOpen(SpecialFile* stream, int mode, QsaTiffFile** out);
void QsaTiffClose(QsaTiffFile* file);
QsaStatus QsaTiffReadAt(QsaTiffFile* file, uint32_t offset, uint32_t length, void* buffer);
QsaStatus QsaTiffReadShortAt(QsaTiffFile* file, uint32_t offset, uint16_t* value);
// The offset of the first directory; 0 when it cannot be read.
uint32_t QsaTiffLocateDirectory(QsaTiffFile* file);
// The first directory in host order, or null; freed with QsaFreeMemory.
QsaTiffDirectory* QsaTiffReadDirectory(QsaTiffFile* file);
// 20502 when the tag is missing (outputs 0).
QsaStatus QsaTiffFindTag(const QsaTiffDirectory* directory, uint16_t tag, uint16_t* type, uint32_t* count,
                         uint32_t* value);
QsaStatus QsaTiffGetTagValue(const QsaTiffDirectory* directory, uint16_t tag, uint32_t* value);
// A new block (QsaFreeMemory) of count x element size bytes; elements of
// two bytes and more in host order when swap is set.
QsaStatus QsaTiffGetTagArray(const QsaTiffImage* image, uint16_t tag, void** array, int32_t* elementSize,
                             uint32_t* count, uint16_t* type, bool swap);
// The tag's values as 32-bit numbers (BYTE, SHORT or LONG elements).
QsaStatus QsaTiffGetTagNumbers(const QsaTiffImage* image, uint16_t tag, uint32_t** numbers, uint32_t* count);
QsaStatus QsaTiffGetRational(QsaTiffFile* file, const QsaTiffDirectory* directory, uint16_t tag,
                             uint32_t* numeratorAndDenominator);
QsaStatus QsaTiffGetCompression(const QsaTiffDirectory* directory, int32_t* compression);
icColorSpaceSignature QsaTiffColorSpace(uint32_t photometric);
// Reads the first directory when none is given; null on failure.
QsaTiffImage* QsaTiffOpenImage(QsaTiffFile* file, QsaTiffDirectory* directory);
// The steps of QsaOrientPixmap that show the image as its Orientation
// says, and whether they exchange its width and height.
uint32_t QsaTiffOrientationFlags(const QsaTiffImage* image);
bool QsaTiffOrientationTurns(const QsaTiffImage* image);
void QsaTiffFreeImage(QsaTiffImage* image);
int32_t QsaTiffPixelBytes(const QsaTiffImage* image);
// Turns count decoded pixels into the pixmap's encoding, in place: colours
// premultiplied by an alpha divided by it again, then the samples from the
// file's encoding (QsaPixelsConvertEncoding8 or 16).
QsaStatus QsaTiffConvertPixels(const QsaTiffImage* image, uint8_t* pixels, uint64_t count);
// Refuses an image the reader does not read (QsaTiffCheckReadable), makes
// the decoder, loads the strip arrays (checked against the file: 20503 for
// strips that cannot hold the image) and the buffer.
QsaStatus QsaTiffStartStrips(QsaTiffImage* image);
void QsaTiffEndStrips(QsaTiffImage* image);
QsaStatus QsaTiffInitDecoder(QsaTiffImage* image);
void QsaTiffFreeDecoder(QsaTiffImage* image);
QsaStatus QsaTiffStartStrip(QsaTiffImage* image, uint32_t offset, uint32_t byteCount);
QsaStatus QsaTiffDecodeStrip(QsaTiffImage* image, uint32_t* consumed, uint32_t* produced, uint8_t* buffer);
// The next decoded byte across all strips; 255 once they are exhausted.
uint8_t QsaTiffReadByte(QsaTiffImage* image);
// count bytes as QsaTiffReadByte gives them, copied a buffer at a time.
void QsaTiffReadBytes(QsaTiffImage* image, uint8_t* out, uint64_t count);
// One step of decoding the current strip into the buffer: false when no
// bytes came.
bool QsaTiffDecodeStep(QsaTiffImage* image, uint8_t* buffer, uint32_t room, uint32_t* produced);

// What of a TIFF file the reader does not read, as the imaging string that
// names it (with "%1" the value it names, where it names one); text 0 for
// a file it reads.  Everything that changes the pixels is read as its tags
// say or refused so: samples of 8 or 16 bits, unsigned, interleaved, in
// strips, uncompressed or compressed with LZW (with or without horizontal
// differencing) or PackBits, either order of bits in a byte, every
// orientation, grey, RGB, CMYK or CIELab, with extra samples (colours
// premultiplied by an alpha among them divided by it again).
enum : int32_t {
  kQsaTextTiffNotRead = 93522,      // the picture "%1" is a TIFF file "%2" that is not read
  kQsaTextBigTiff = 93523,
  kQsaTextTiffCompression = 93524,  // "%1" the compression's name
  kQsaTextTiffCompressionNumber = 93525,
  kQsaTextTiffSampleBits = 93526,
  kQsaTextTiffMixedSampleBits = 93527,
  kQsaTextTiffFloatSamples = 93528,
  kQsaTextTiffSignedSamples = 93529,
  kQsaTextTiffTiles = 93530,
  kQsaTextTiffPlanes = 93531,
  kQsaTextTiffPalette = 93532,
  kQsaTextTiffColourModel = 93533,  // "%1" the model's name
  kQsaTextTiffColourModelNumber = 93534,
  kQsaTextTiffNoColourModel = 93535,
  kQsaTextTiffFewSamples = 93536,
  kQsaTextTiffPredictor = 93537,
  kQsaTextTiffInks = 93538,
};
struct QsaTiffUnread {
  int32_t text = 0;
  std::string value;
};
QsaTiffUnread QsaTiffFindUnread(const QsaTiffImage* image);
// The same of a file: a BigTIFF by its header, else its first image.
QsaTiffUnread QsaTiffFindUnreadInFile(const char* path);
// 0 for an image the reader reads, else the status of what it does not
// read: 20504 its compression or predictor, 20508 its colour model or inks,
// 20511 its samples or how they are laid out.
QsaStatus QsaTiffCheckReadable(const QsaTiffImage* image);
