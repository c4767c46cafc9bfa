// Reading the first image of a TIFF file into a pixmap: whole, reduced,
// or only its colour space and size.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "framework/core/memory.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/pixmap_lock.h"
#include "imaging/formats/read_stream.h"
#include "imaging/formats/tiff_files.h"

namespace {

// The first image of an open stream, freed again on every path.
class OpenTiff {
 public:
  // A status of kQsaOk guarantees that image() is not null; the callers rely on this and test only
  // the status.
  explicit OpenTiff(SpecialFile* stream) {
    status_ = QsaTiffOpen(stream, 1, &file_);
    if (status_ == kQsaOk) image_ = QsaTiffOpenImage(file_, nullptr);
    if (status_ == kQsaOk && !image_) status_ = kQsaNotATiff;
  }
  ~OpenTiff() {
    QsaTiffFreeImage(image_);
    QsaTiffClose(file_);
  }
  // A copy would free the same image and file a second time.
  OpenTiff(const OpenTiff&) = delete;
  OpenTiff& operator=(const OpenTiff&) = delete;

  QsaStatus status() const { return status_; }
  QsaTiffImage* image() const { return image_; }

 private:
  QsaTiffFile* file_ = nullptr;
  QsaTiffImage* image_ = nullptr;
  QsaStatus status_ = kQsaOk;
};

// Samples beyond the colours become extra channels: RGB with 4 samples has 1, while RGB with 2
// samples is refused. The size is the stored one; turning the picture comes after decoding.
QsaStatus AllocFor(QsaPixmap** pixmap, const QsaTiffImage* image) {
  if (image->colorSpace == 0) return kQsaTiffUnsupportedSpace;
  int32_t extra = image->samplesPerPixel - QsaColorSpaceChannels(image->colorSpace);
  if (extra < 0) return kQsaTiffUnsupportedSpace;
  return QsaAllocPixmap(pixmap, int32_t(image->height), int32_t(image->width), extra,
                        QsaTiffPixmapSpace(image->colorSpace), image->bitsPerSample);
}

// Decodes every strip into the pixel block, converting as it goes.
QsaStatus DecodeInto(QsaTiffImage* image, uint8_t* pixels, uint64_t size, QsaProgressProc progress,
                     void* userData) {
  // The pixels are written as one run of bytes, with no gap between rows or strips. Strips are
  // driven directly here, without the read position that QsaTiffReadByte uses, so the two ways
  // must not be mixed on one image.
  uint32_t pixelBytes = uint32_t(QsaTiffPixelBytes(image));
  uint64_t at = 0;
  // Progress is optional; an answer other than kQsaOk stops the reading and is returned as the
  // status.
  QsaStatus answer = progress ? progress(userData, 0) : QsaStatus{kQsaOk};
  if (answer != kQsaOk) return answer;
  // Strips beyond the size of the pixmap are left unread.
  for (uint32_t s = 0; s < image->stripCount && at < size; ++s) {
    image->stripBytesLeft = image->stripByteCounts[s];
    QsaStatus status = QsaTiffStartStrip(image, image->stripOffsets[s], image->stripBytesLeft);
    if (status != kQsaOk) return status;
    uint32_t produced = 0;
    while (image->stripBytesLeft > 0 && at < size &&
           QsaTiffDecodeStep(image, image->buffer, kTiffBufferSize, &produced)) {
      // The last piece may hold more than the pixmap has room for; this bound keeps the copy
      // inside it.
      uint32_t take = uint32_t(std::min<uint64_t>(produced, size - at));
      // Conversion takes whole pixels only: of 100 bytes at 3 per pixel, 99 are used.
      take -= take % pixelBytes;
      std::memcpy(pixels + at, image->buffer, take);
      QsaTiffConvertPixels(image, pixels + at, take / pixelBytes);
      at += take;
      // Progress runs from 0 to 65535, so halfway is 32767. The product is formed in 64 bits and
      // does not overflow for large pictures.
      answer = progress ? progress(userData, uint32_t(at * 65535 / size)) : QsaStatus{kQsaOk};
      if (answer != kQsaOk) return answer;
    }
  }
  return kQsaOk;
}

// The decoded strips as whole rows, one held at a time, or byte by byte
// where a row is wider than any picture's (a header that lies about the
// width).
constexpr uint64_t kLargestHeldRow = 32u << 20;

// The context handed to NextByte and NextRow. An empty row means that the image is read byte by
// byte.
struct StripRows {
  QsaTiffImage* image;
  std::vector<uint8_t> row;
};

uint8_t NextByte(void* context) { return QsaTiffReadByte(static_cast<StripRows*>(context)->image); }

// The returned row is valid only until the next call, which overwrites it.
const uint8_t* NextRow(void* context) {
  auto* rows = static_cast<StripRows*>(context);
  QsaTiffReadBytes(rows->image, rows->row.data(), rows->row.size());
  return rows->row.data();
}

}  // namespace

// Names the space that pixels have after QsaTiffConvertPixels, which is why inverted gray and
// signed Lab map to their plain forms.
icColorSpaceSignature QsaTiffPixmapSpace(icColorSpaceSignature fileSpace) {
  if (fileSpace == kQsaSigGrayInverted) return kQsaSigGray;
  if (fileSpace == kQsaSigLabSigned) return kQsaSigLab;
  return fileSpace;
}

QsaStatus QsaReadTiffFile(QsaPixmap** inOut, const char* path, QsaProgressProc progress, void* userData) {
  if (!inOut) return kQsaBadArgument;
  QsaReadStream stream(path);
  QsaStatus status = stream.status();
  if (status == kQsaOk) return QsaReadTiffStream(stream.get(), inOut, progress, userData);
  // A failure gives up the caller's pixmap and sets the pointer to null, here as in
  // QsaReadTiffStream.
  QsaDisposePixmap(*inOut);
  *inOut = nullptr;
  return status;
}

QsaStatus QsaReadTiffStream(SpecialFile* stream, QsaPixmap** inOut, QsaProgressProc progress, void* userData) {
  OpenTiff tiff(stream);
  QsaStatus status = tiff.status();
  // Runs before AllocFor, so a size that the strips cannot fill is refused before memory is taken
  // for it.
  if (status == kQsaOk) status = QsaTiffStartStrips(tiff.image());
  if (status == kQsaOk) status = AllocFor(inOut, tiff.image());
  if (status == kQsaOk) {
    // The lock ends with this block, before QsaOrientPixmap works on the pixmap.
    QsaPixmapDataLock lock(*inOut);
    status = DecodeInto(tiff.image(), lock.get(), QsaGetPixmapDataSize(*inOut), progress, userData);
  }
  if (status == kQsaOk) status = QsaOrientPixmap(*inOut, QsaTiffOrientationFlags(tiff.image()));
  // Only the horizontal resolution is kept, and only when its denominator is not 0.
  if (status == kQsaOk && tiff.image()->xResolution[1] != 0) {
    (*inOut)->resolutionNumerator = int32_t(tiff.image()->xResolution[0]);
    (*inOut)->resolutionDenominator = int32_t(tiff.image()->xResolution[1]);
  }
  if (status != kQsaOk) {
    QsaDisposePixmap(*inOut);
    *inOut = nullptr;
  }
  return status;
}

// Reads tags only and starts no strips, so a compression that cannot be decoded does not matter
// here. Each output may be null, and none is written on failure. Failures to open the file are
// also answered with kQsaNotATiff.
QsaStatus QsaReadTiffInfo(icColorSpaceSignature* space, const char* path, int32_t* width, int32_t* height) {
  QsaReadStream stream(path);
  if (stream.status() != kQsaOk) return kQsaNotATiff;
  OpenTiff tiff(stream.get());
  if (tiff.status() != kQsaOk) return kQsaNotATiff;
  const QsaTiffImage* image = tiff.image();
  const bool turns = QsaTiffOrientationTurns(image);  // the size as the picture shows
  if (space) *space = image->colorSpace == kQsaSigGrayInverted ? kQsaSigGray : image->colorSpace;
  if (width) *width = int32_t(turns ? image->height : image->width);
  if (height) *height = int32_t(turns ? image->width : image->height);
  return kQsaOk;
}

QsaStatus QsaReadTiffScaled(QsaPixmap* pixmap, const char* path, QsaProgressProc progress, void* userData) {
  if (!pixmap) return kQsaOutOfMemory;
  QsaReadStream stream(path);
  if (stream.status() != kQsaOk) return stream.status();
  return QsaReadTiffScaledStream(stream.get(), pixmap, progress, userData);
}

QsaStatus QsaReadTiffScaledStream(SpecialFile* stream, QsaPixmap* pixmap, QsaProgressProc progress,
                                  void* userData) {
  OpenTiff tiff(stream);
  QsaStatus status = tiff.status();
  if (status == kQsaOk) status = QsaTiffStartStrips(tiff.image());
  if (status != kQsaOk) return status;
  QsaTiffImage* image = tiff.image();
  if (image->colorSpace == 0) return kQsaTiffUnsupportedSpace;
  const uint32_t pixelBytes = uint32_t(QsaTiffPixelBytes(image));
  StripRows rows{image, std::vector<uint8_t>()};
  const uint64_t rowBytes = uint64_t(image->width) * pixelBytes;
  // A row of 10000 pixels at 3 bytes is held whole; one of 20000000 pixels would take 60000000
  // bytes, above the limit of 33554432, so the vector stays empty.
  if (rowBytes <= kLargestHeldRow) rows.row.resize(size_t(rowBytes));
  // The source points to the local rows, so it must not be used after this function returns. A
  // null row function leaves NextByte as the way to read.
  QsaReducedSource source{image->width, image->height, pixelBytes, NextByte, &rows,
                          rows.row.empty() ? nullptr : NextRow};
  int32_t extra = image->samplesPerPixel - QsaColorSpaceChannels(image->colorSpace);
  if (extra < 0) return kQsaTiffUnsupportedSpace;
  // The size asked for is the picture's as it shows: read as it is stored.
  if (QsaTiffOrientationTurns(image)) std::swap(pixmap->width, pixmap->height);
  status = QsaReadReduced(&source, pixmap, QsaTiffPixmapSpace(image->colorSpace), extra, image->bitsPerSample,
                          progress, userData);
  if (status != kQsaOk) return status;
  {
    // Conversion follows the reduction and so touches only the pixels of the small picture, not
    // all those of the file. The lock is released before the pixmap is turned.
    QsaPixmapDataLock lock(pixmap);
    QsaTiffConvertPixels(image, lock.get(), uint64_t(pixmap->width) * uint64_t(pixmap->height));
  }
  // Turning restores the sides asked for: a request for 200 x 300 with orientation 6 is read as
  // 300 x 200 and turned back to 200 x 300.
  return QsaOrientPixmap(pixmap, QsaTiffOrientationFlags(image));
}
