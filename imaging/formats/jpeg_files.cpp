// JPEG files: the reader class, reduced reading and the writer.
#include "imaging/formats/jpeg_files.h"

#include <algorithm>
#include <cstring>

#include "colorlib/spaces/pixel_encodings.h"
#include "framework/core/memory.h"
#include "framework/platform/c_files.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/image_readers.h"
#include "framework/platform/file_kinds.h"
#include "imaging/formats/jpeg_codec.h"
#include "imaging/formats/pixmap_lock.h"

namespace {

// JFIF density units: per inch, per centimetre; any other unit is given as this.
enum : int32_t { kJfifPerInch = 1, kJfifPerCentimetre = 2, kUnitAsStored = 666 };

// Gives -1 for a read error as well as for the end of the stream, so the decoder treats both as
// the bytes having ended. The int result keeps a byte of 255 apart from -1.
int ReadStreamByte(void* stream) {
  uint8_t byte = 0;
  uint32_t got = 0;
  if (static_cast<SpecialFile*>(stream)->Read(1, &got, &byte) != kQsaOk || got != 1) return -1;
  return byte;
}

int ReadCFileByte(void* file) {
  uint8_t byte = 0;
  long got = 0;
  if (QsaReadFile(static_cast<FILE*>(file), 1, &got, &byte) != kQsaOk || got != 1) return -1;
  return byte;
}

// The sink stops writing at the first status other than kQsaOk returned here.
QsaStatus WriteCFileByte(void* file, uint8_t byte) {
  long put = 0;
  return QsaWriteFile(static_cast<FILE*>(file), 1, &put, &byte);
}

// True for each space but RGB, also for the 0 of an unknown space. Grey white is 255 in the file
// and 0 as an ink amount, hence 255 minus the sample in both directions.
bool StoredInverted(icColorSpaceSignature space) { return space != kQsaSigRGB; }

void SetResolution(const QsaJpegHeader& header, QsaImageInfo* info) {
  info->xResolution = header.xDensity;
  info->yResolution = header.yDensity;
  if (header.densityUnit == kJfifPerInch) {
    info->resolutionUnit = kQsaPerInch;
  } else if (header.densityUnit == kJfifPerCentimetre) {
    // Ten millimetres make a centimetre, so the densities are divided by ten: 120 per centimetre
    // becomes 12 per millimetre.
    info->resolutionUnit = kQsaPerMillimetre;
    info->xResolution = header.xDensity / 10;
    info->yResolution = header.yDensity / 10;
  } else {
    // With JFIF unit 0 the two densities give only the shape of a pixel, so they are passed on
    // unchanged under a unit of their own.
    info->resolutionUnit = kUnitAsStored;
  }
}

// A copy of length bytes in a new block, or null for none.
uint8_t* CopyBlock(const uint8_t* data, uint32_t length, QsaStatus* status) {
  // Nothing to copy is no failure, and status stays as it was. Because status is written only when
  // memory runs out, one variable can serve several copies without losing an earlier failure. The
  // caller owns the block.
  if (!data || length == 0) return nullptr;
  auto* block = static_cast<uint8_t*>(QsaAllocMemory(length));
  if (!block) *status = kQsaOutOfMemory;
  if (block) std::memcpy(block, data, length);
  return block;
}

// The result has no room for an error, so missing samples read as 0; ReadReducedFrom asks
// QsaJpegFailure afterwards whether that happened.
uint8_t ReducedByte(void* source) {
  int byte = QsaJpegReadByte(static_cast<QsaJpegSource*>(source));
  return byte < 0 ? 0 : uint8_t(byte);
}

// Decodes at the library's smallest scale that covers the preset size, and
// keeps of that the rows and columns of the reduced size.
QsaStatus ReadReducedFrom(QsaJpegSource* source, QsaPixmap* pixmap, QsaProgressProc progress, void* userData) {
  // Must come before the header is fetched, since it reads the markers and changes the size that
  // QsaJpegGetHeader reports. A negative preset counts as 0; cast directly it would become a huge
  // size that no scale covers.
  QsaStatus status =
      QsaJpegReduceTo(source, uint32_t(std::max(pixmap->width, 0)), uint32_t(std::max(pixmap->height, 0)));
  if (status != kQsaOk) return status;
  QsaJpegHeader header = QsaJpegGetHeader(source);
  icColorSpaceSignature space = QsaJpegColorSpace(header.libraryColorSpace);
  if (space == 0) return kQsaUnsupportedColorSpace;
  // Components beyond those of the colour space are carried as extra channels; four components in
  // CMYK leave 0.
  int32_t extra = header.components - QsaColorSpaceChannels(space);
  QsaReducedSource reduced{header.width, header.height, uint32_t(header.components), ReducedByte, source, nullptr};
  status = QsaReadReduced(&reduced, pixmap, space, extra, 8, progress, userData);
  // The cancelled mark has to be set before the caller closes the source, because closing would
  // otherwise run the library's finish step on a half-read picture.
  if (status == kQsaCancelled) QsaJpegCancel(source);
  if (status == kQsaOk) status = QsaJpegFailure(source);  // rows missing: no picture
  if (status != kQsaOk || !StoredInverted(space)) return status;
  QsaPixmapDataLock lock(pixmap);
  // Inverts in place, after the reduction, so only the kept pixels are converted.
  return QsaPixelsInvert8(space, pixmap->width * pixmap->height, lock.get(), lock.get(), extra);
}

// Feeds the sink one sample at a time. The sink encodes a row whenever its buffer fills and
// completes the file with the last one, so no closing call follows the loops.
QsaStatus WritePixels(QsaPixmap* pixmap, QsaJpegSink* sink, QsaProgressProc progress, void* userData) {
  QsaPixmapDataLock lock(pixmap);
  const uint8_t* pixel = lock.get();
  // The pointer advances by the whole pixel size while only the colour channels are sent, which is
  // how extra channels are left out.
  int32_t channels = QsaColorSpaceChannels(pixmap->colorSpace), size = QsaGetPixmapPixelSize(pixmap);
  bool invert = StoredInverted(pixmap->colorSpace);
  uint64_t all = uint64_t(pixmap->width) * uint64_t(pixmap->height), written = 0;
  for (int32_t r = 0; r < pixmap->height; ++r) {
    for (int32_t c = 0; c < pixmap->width; ++c, pixel += size, ++written) {
      for (int32_t k = 0; k < channels; ++k) {
        QsaStatus status = QsaJpegPutByte(sink, invert ? uint8_t(255 - pixel[k]) : pixel[k]);
        if (status != kQsaOk) return status;
      }
    }
    // Progress runs up to 65535 at the last row: 50 rows of a 100 x 200 pixmap give 5000 * 65535 /
    // 20000 = 16383. The 64-bit counts keep the product from overflowing.
    if (progress) progress(userData, uint32_t(written * 65535 / all));
  }
  return kQsaOk;
}

}  // namespace

TJFIFReader::~TJFIFReader() { Close(); }

// Closes an earlier source first, so a reader can be opened again. The kind info points at the
// app13_ member itself, which stays empty until ReadHeader fills it and is emptied again by Close.
QsaStatus TJFIFReader::Open(SpecialFile* stream, QsaImageKindInfo* out) {
  Close();
  stream_ = stream;
  QsaStatus status = QsaJpegOpen(&source_, ReadStreamByte, stream, nullptr, nullptr, nullptr, messageProc_,
                                 messageData_);
  if (out) *out = QsaImageKindInfo{kQsaKindJpeg, &app13_};
  return status;
}

QsaStatus TJFIFReader::ReadHeader(QsaImageInfo* info) {
  StartHeader(info);
  if (!source_) return kQsaBadArgument;
  // The decoder pulls its bytes from wherever the stream stands, so the stream must be at the
  // start of the file before the markers are read.
  QsaStatus status = stream_->Seek(0, kQsaFromStart);
  if (status == kQsaOk) status = QsaJpegReadHeader(source_);
  if (status != kQsaOk) return status;
  QsaJpegHeader header = QsaJpegGetHeader(source_);
  space_ = QsaJpegColorSpace(header.libraryColorSpace);
  width_ = header.width;
  channels_ = header.components;
  *info = QsaImageInfo{space_, header.width, header.height, header.components, 8, 0, 0, 0, 0, 0, nullptr, 0};
  SetResolution(header, info);
  return CopyMarkers();
}

// Copies are taken because the source frees its own blocks in QsaJpegFinish, which QsaJpegReadByte
// calls by itself once the rows end. The check for an incomplete profile has to be made before
// then too, as finishing clears its flags.
QsaStatus TJFIFReader::CopyMarkers() {
  QsaStatus status = kQsaOk;
  uint32_t size = 0;
  const uint8_t* profile = QsaJpegProfile(source_, &size);
  info_->profileData = CopyBlock(profile, size, &status);
  info_->profileSize = info_->profileData ? size : 0;
  info_->profileCutOff = QsaJpegProfileIncomplete(source_) ? 1 : 0;
  const uint8_t* app13 = QsaJpegApp13(source_, &size);
  // Drops the block of an earlier header reading before its pointer is overwritten.
  QsaFreeMemory(app13_.data);
  app13_.data = CopyBlock(app13, size, &status);
  app13_.length = app13_.data ? size : 0;
  return status;
}

QsaStatus TJFIFReader::ReadRows(uint8_t* buffer, uint32_t rows) {
  if (!source_) return kQsaBadArgument;
  // Counted in 64 bits, as rows * width * channels can exceed 32. Decoding goes on where the last
  // call stopped, so rows may be asked for in portions.
  uint64_t count = uint64_t(rows) * width_ * uint32_t(channels_);
  bool invert = StoredInverted(space_);
  for (uint64_t i = 0; i < count; ++i) {
    int byte = QsaJpegReadByte(source_);
    // If the picture has merely run out of rows the failure is 0: the call then returns kQsaOk and
    // leaves the rest of the buffer untouched.
    if (byte < 0) return QsaJpegFailure(source_);  // a file cut off or damaged in its rows
    buffer[i] = invert ? uint8_t(255 - byte) : uint8_t(byte);
  }
  return kQsaOk;
}

// Frees the profile copy held in the image info and ends the decoding. The APP13 copy remains
// until Close, since the kind info given out by Open points at it.
QsaStatus TJFIFReader::Finish() {
  if (info_) {
    QsaFreeMemory(info_->profileData);
    info_->profileData = nullptr;
    info_->profileSize = 0;
  }
  if (!source_) return kQsaOk;
  // Rows may still be unread, and the library's finish step raises an error in that case; the
  // cancelled mark makes QsaJpegFinish skip it.
  QsaJpegCancel(source_);
  QsaJpegFinish(source_);
  return kQsaOk;
}

// Also run by Open and the destructor, so it must bear repeated calls: the pointers are reset, and
// QsaJpegClose ignores null.
QsaStatus TJFIFReader::Close() {
  QsaJpegClose(source_);
  source_ = nullptr;
  QsaFreeMemory(app13_.data);
  app13_ = QsaJpegApp13Block{0, nullptr};
  return kQsaOk;
}

QsaStatus QsaReadJpegScaled(const char* path, QsaPixmap* pixmap, QsaProgressProc progress, void* userData) {
  if (!path || !pixmap) return kQsaBadArgument;
  FILE* file = nullptr;
  QsaStatus status = QsaOpenFile(path, kQsaFileRead, &file);
  if (status != kQsaOk) return status;
  QsaJpegSource* source = nullptr;
  status = QsaJpegOpen(&source, ReadCFileByte, file, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (status == kQsaOk) status = ReadReducedFrom(source, pixmap, progress, userData);
  // The source goes before the file, because finishing the decoder can still pull bytes through
  // ReadCFileByte. After a failed open the source is null and this does nothing.
  QsaJpegClose(source);
  QsaCloseFile(file);
  return status;
}

QsaStatus QsaWriteJpegFile(QsaPixmap* pixmap, const char* path, QsaProgressProc progress, void* userData,
                           const uint8_t* profile, uint32_t profileSize) {
  if (!pixmap || !path) return kQsaBadArgument;
  // Checked before the file is opened, so a pixmap that cannot be written leaves the path alone.
  if (QsaJpegColorCode(pixmap->colorSpace) == 0 || pixmap->bitsPerChannel != 8) return kQsaUnsupportedColorSpace;
  FILE* file = nullptr;
  QsaStatus status = QsaOpenFile(path, kQsaFileWrite, &file);
  if (status != kQsaOk) return status;
  QsaJpegSink* sink = nullptr;
  status = QsaJpegSinkOpen(&sink, WriteCFileByte, file, nullptr, nullptr, nullptr, nullptr, nullptr,
                           uint32_t(pixmap->width), uint32_t(pixmap->height), pixmap->colorSpace);
  if (status == kQsaOk) {
    // Must precede the first pixel: the profile is written when the first full row starts the
    // encoder.
    QsaJpegSinkSetProfile(sink, profile, profileSize);
    status = WritePixels(pixmap, sink, progress, userData);
  }
  // Reached on success and failure alike; QsaJpegSinkOpen sets the sink to null when it fails,
  // which this call accepts.
  QsaJpegSinkFree(sink);
  QsaCloseFile(file);
  return status;
}
