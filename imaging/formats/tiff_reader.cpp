// The reader interface over TIFF files.
#include <cstring>

#include "framework/core/memory.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/text_utils.h"
#include "imaging/formats/image_readers.h"
#include "imaging/formats/tiff_files.h"

namespace {

// Serves a TIFF image through calls made in the order Open, ReadHeader, ReadRows, Finish and
// Close. ReadHeader opens the image, fills in the caller's info, keeps a few tags for later
// writing and starts the strips. ReadRows continues where the call before it stopped, because the
// position lives in the image. Finish gives up the strips and the profile, and Close the rest;
// Open and the destructor run Close too.
void ReadResolution(const QsaTiffImage* image, QsaImageInfo* info) {
  double scale = 1.0;
  info->resolutionUnit = kQsaUnitUnknown;
  if (image->resolutionUnit == 2) info->resolutionUnit = kQsaPerInch;
  // Unit 3 is the centimetre, so the value is scaled to millimetres: 118 per centimetre becomes
  // 11.8.
  if (image->resolutionUnit == 3) {
    info->resolutionUnit = kQsaPerMillimetre;
    scale = 0.1;
  }
  if (image->xResolution[1] == 0) {
    info->xResolution = info->yResolution = 72;
    return;
  }
  info->xResolution = double(image->xResolution[0] / image->xResolution[1]) * scale;
  info->yResolution = image->yResolution[1] ? double(image->yResolution[0] / image->yResolution[1]) * scale : 0.0;
}

// Copies a tag's values into the list when the file has it.
QsaStatus KeepTag(const QsaTiffImage* image, QsaTiffTagList* list, uint16_t tag, bool swap) {
  void* values = nullptr;
  uint32_t count = 0;
  uint16_t type = 0;
  // A tag that cannot be fetched is passed over, so its absence does not fail the header.
  if (QsaTiffGetTagArray(image, tag, &values, nullptr, &count, &type, swap) != kQsaOk) return kQsaOk;
  QsaStatus status = QsaTiffSetTag(list, tag, type, count, values);
  QsaFreeMemory(values);
  return status;
}

}  // namespace

TTiffReader::~TTiffReader() { Close(); }

QsaStatus TTiffReader::Open(SpecialFile* stream, QsaImageKindInfo* out) {
  Close();
  stream_ = stream;
  keptTags_ = static_cast<QsaTiffTagList*>(QsaAllocMemory(sizeof(QsaTiffTagList)));
  if (!keptTags_) return kQsaOutOfMemory;
  QsaTiffInitDirectory(keptTags_);
  // The caller gets the reader's own list, still empty. KeepTags fills that same list later, and
  // Close frees it, so the pointer must not be used after Close.
  if (out) *out = QsaImageKindInfo{kQsaKindTiff, keptTags_};
  return QsaTiffOpen(stream, 1, &file_);
}

QsaStatus TTiffReader::ReadProfile() {
  uint16_t type = 0;
  uint32_t count = 0, offset = 0;
  // A file without a profile is an ordinary case and leaves the info as it was.
  if (QsaTiffFindTag(image_->directory, kTiffTagIccProfile, &type, &count, &offset) != kQsaOk || count == 0)
    return kQsaOk;
  void* bytes = nullptr;
  QsaStatus status = QsaTiffGetTagArray(image_, kTiffTagIccProfile, &bytes, nullptr, &count, nullptr, false);
  if (status != kQsaOk) return status;
  // The info holds the block from here on, until Finish frees it.
  info_->profileData = static_cast<uint8_t*>(bytes);
  // The tag counts values, not bytes, hence the factor for the size of its type.
  info_->profileSize = count * uint32_t(QsaTiffTypeSize(int16_t(type)));
  return kQsaOk;
}

QsaStatus TTiffReader::KeepTags() {
  // Emptied first, so that a repeated ReadHeader does not mix the tags of two reads.
  QsaTiffFreeTags(keptTags_);
  QsaTiffInitDirectory(keptTags_);
  QsaStatus status = KeepTag(image_, keptTags_, kTiffTagIptc, true);
  if (status == kQsaOk) status = KeepTag(image_, keptTags_, kTiffTagPhotoshop, false);
  if (status == kQsaOk) status = KeepTag(image_, keptTags_, kTiffTagImageDescription, false);
  return status;
}

QsaStatus TTiffReader::ReadHeader(QsaImageInfo* info) {
  StartHeader(info);
  if (!file_) return kQsaNotATiff;
  // ReadHeader may be called again: the former image goes before its pointer is overwritten.
  QsaTiffFreeImage(image_);
  image_ = QsaTiffOpenImage(file_, nullptr);
  if (!image_) return kQsaNotATiff;
  fileSpace_ = image_->colorSpace;
  QsaStatus status = QsaTiffCheckReadable(image_);
  if (status != kQsaOk) return status;
  info->colorSpace = QsaTiffPixmapSpace(fileSpace_);
  info->width = image_->width;
  info->height = image_->height;
  info->channels = image_->samplesPerPixel;
  info->bitsPerSample = image_->bitsPerSample;
  info->orientation = QsaTiffOrientationFlags(image_);
  ReadResolution(image_, info);
  status = ReadProfile();
  if (status == kQsaOk) status = KeepTags();
  // Comes last, as ReadRows depends on the buffer made here.
  if (status == kQsaOk) status = QsaTiffStartStrips(image_);
  return status;
}

// The buffer must hold width * rows whole pixels, extra samples included: 2 rows of 100 pixels at
// 4 bytes take 800 bytes.
QsaStatus TTiffReader::ReadRows(uint8_t* buffer, uint32_t rows) {
  // The image has a buffer only between a successful ReadHeader and Finish.
  if (!buffer || !image_ || !image_->buffer) return kQsaBadArgument;
  uint64_t pixels = uint64_t(image_->width) * rows;
  uint64_t bytes = pixels * uint64_t(QsaTiffPixelBytes(image_));
  // Reports no error of its own: rows beyond the end of the data arrive filled with 255 before
  // conversion.
  QsaTiffReadBytes(image_, buffer, bytes);
  return QsaTiffConvertPixels(image_, buffer, pixels);
}

QsaStatus TTiffReader::Finish() {
  if (image_) QsaTiffEndStrips(image_);
  if (info_) {
    QsaFreeMemory(info_->profileData);
    info_->profileData = nullptr;
    info_->profileSize = 0;
  }
  return kQsaOk;
}

QsaStatus TTiffReader::Close() {
  // The image points to the file, so it is freed before the file is closed.
  QsaTiffFreeImage(image_);
  QsaTiffClose(file_);
  if (keptTags_) QsaTiffFreeTags(keptTags_);
  QsaFreeMemory(keptTags_);
  // Cleared pointers let Close run again, as it does when the destructor follows an explicit call.
  image_ = nullptr;
  file_ = nullptr;
  keptTags_ = nullptr;
  return kQsaOk;
}
