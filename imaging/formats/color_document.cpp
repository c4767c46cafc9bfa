/*
 * Gives image files a document interface: colours are read and written by index, and the whole is
 * loaded from and saved to a path. The base class keeps the path and answers most operations with
 * kQsaNotImplemented, while the picture class overrides them on top of a pixmap it owns. Loading
 * detects the file kind, picks a reader and then fetches the embedded profile; saving passes the
 * same pixmap and profile to the TIFF or JPEG writer. Size limits take effect only when set before
 * loading. Changes to pixels or colour space raise the modified flag, and a successful load or
 * write clears it.
 */
#include "imaging/formats/color_document.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "colorlib/spaces/pixel_encodings.h"
#include "framework/core/string_tables.h"
#include "framework/platform/file_dialogs.h"
#include "framework/platform/file_filters.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/file_system.h"
#include "imaging/formats/dcs_files.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/jpeg_files.h"
#include "imaging/formats/tiff_files.h"

namespace {

constexpr int32_t kNewDocumentName = 1103;
// Room for the widest pixel: fifteen channels and extra channels of 16 bits.
constexpr size_t kPixelBytes = 256;

// The picture reduced to fit the size (where one is given), else whole.
// A picture that fails reduced is read whole as well; where it is only too
// large for that, the reduced read's failure is what is wrong with it (a
// file cut off, say).
QsaStatus ReadPicture(const char* path, int32_t maxWidth, int32_t maxHeight, QsaPixmap** out) {
  // Both limits must be at least 1; a document whose limits were never set has 0 for both and is
  // read whole.
  const bool reduced = maxWidth >= 1 && maxHeight >= 1;
  QsaStatus status = reduced ? QsaReadPixmapFileScaled(path, out, maxWidth, maxHeight, nullptr, nullptr)
                             : QsaStatus(kQsaUnreadableText);
  if (status == kQsaOk) return status;
  const QsaStatus whole = QsaReadPixmapFile(path, out, nullptr, nullptr);
  return whole == kQsaOutOfMemory && reduced ? status : whole;
}

}  // namespace

// The whole buffer is zeroed, not just terminated, because GetPath copies all of path_ whatever
// the length of the string. Until SetPath is called, the path holds a name from the string table.
THandleColor::THandleColor() {
  std::memset(path_, 0, sizeof path_);
  std::snprintf(path_, sizeof path_, "%s", QsaGetString(kNewDocumentName));
}

THandleColor* THandleColor::NewInstance() { return new (std::nothrow) THandleColor; }
QsaStatus THandleColor::Create(int32_t, int32_t, int32_t, icColorSpaceSignature) { return kQsaNotImplemented; }

QsaStatus THandleColor::SetColorSpace(icColorSpaceSignature space) {
  return space == GetColorSpace() ? kQsaOk : kQsaNoConversion;
}

QsaStatus THandleColor::GetColor(int32_t, double*) { return kQsaNotImplemented; }
QsaStatus THandleColor::SetColor(int32_t, const double*) { return kQsaNotImplemented; }

// Goes through the virtual PositionFromIndex, so a picture formats its own grid position. The
// longest result, "(-32768/-32768)", needs 16 bytes in text with its terminator.
void THandleColor::FormatPosition(int32_t index, char* text) {
  QsaColorPosition position = PositionFromIndex(index);
  std::sprintf(text, "(%hd/%hd)", position.x, position.y);
}

int32_t THandleColor::IndexFromPosition(QsaColorPosition) { return 0; }
QsaColorPosition THandleColor::PositionFromIndex(int32_t) { return QsaColorPosition{0, 0}; }

// The buffer must have room for kQsaPathSize bytes even when the path is short.
void THandleColor::GetPath(char* buffer) const { std::memcpy(buffer, path_, sizeof path_); }

// The path must not be null. One that does not fit is cut, and the last byte is set because
// strncpy leaves a cut string unterminated.
void THandleColor::SetPath(const char* path) {
  std::strncpy(path_, path, sizeof path_ - 1);
  path_[sizeof path_ - 1] = 0;
}

// The new path stays in place even when loading fails, so Reload tries the same file again.
QsaStatus THandleColor::Open(const char* path) {
  SetPath(path);
  return Load();
}

QsaStatus THandleColor::Load() { return kQsaNotImplemented; }
QsaStatus THandleColor::LoadWithDialog() { return kQsaNotImplemented; }
QsaStatus THandleColor::Save() { return kQsaNotImplemented; }
QsaStatus THandleColor::SaveAs(const char*) { return kQsaNotImplemented; }
QsaStatus THandleColor::SaveAsKind(int32_t, const char*) { return kQsaNotImplemented; }
QsaStatus THandleColor::SetPixmap(QsaPixmap*) { return kQsaNotImplemented; }

// Takes the nearest source cell without blending: from 100 columns to 10, target column 3 reads
// source column 30. The values are passed on without conversion between the two colour spaces. An
// error stops the loop and leaves the cells already written in the target.
QsaStatus THandleColor::CopyColorsTo(THandleColor* target) {
  int32_t width = GetWidth(), height = GetHeight(), w = target->GetWidth(), h = target->GetHeight();
  if (w <= 0 || h <= 0) return kQsaOk;
  double values[kQsaColorValues] = {};
  for (int32_t i = 0, count = target->GetColorCount(); i < count; ++i) {
    QsaColorPosition at = target->PositionFromIndex(i);
    // Multiplying before dividing keeps the fraction; x / w on its own would be 0 for every column
    // inside the target.
    QsaColorPosition from{int16_t(at.x * width / w), int16_t(at.y * height / h)};
    QsaStatus status = GetColor(IndexFromPosition(from), values);
    if (status == kQsaOk) status = target->SetColor(i, values);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

THandlePict::~THandlePict() { QsaDisposePixmap(pixmap_); }

THandleColor* THandlePict::NewInstance() { return new (std::nothrow) THandlePict; }

// The clone owns a duplicate of the pixmap, so edits to one document do not reach the other. Path
// and profile are copied as well, but the size limits and the modified flag start at their
// defaults.
THandleColor* THandlePict::Clone() {
  if (!pixmap_) return nullptr;
  QsaPixmap* copy = QsaDuplicatePixmap(pixmap_);
  auto* clone = copy ? new (std::nothrow) THandlePict : nullptr;
  // Also reached when the duplicate exists but the document could not be allocated; the copy has
  // no owner then and must be disposed of here.
  if (!clone) {
    QsaDisposePixmap(copy);
    return nullptr;
  }
  clone->SetPixmap(copy);
  clone->SetPath(path_);
  clone->profile_ = profile_;
  return clone;
}

// The allocator takes the height before the width. The old pixmap is replaced only after the new
// one exists, so a failure leaves the document as it was.
QsaStatus THandlePict::Create(int32_t width, int32_t height, int32_t, icColorSpaceSignature space) {
  QsaPixmap* pixmap = nullptr;
  QsaStatus status = QsaAllocPixmap(&pixmap, height, width, 0, space, 8);
  if (status != kQsaOk) return status;
  return SetPixmap(pixmap);
}

icColorSpaceSignature THandlePict::GetColorSpace() { return pixmap_ ? pixmap_->colorSpace : 0; }

// Only relabels the pixmap; no sample is converted. The channel counts must therefore agree, or
// the pixel layout would no longer fit the space.
QsaStatus THandlePict::SetColorSpace(icColorSpaceSignature space) {
  if (!pixmap_) return kQsaBadArgument;
  if (QsaColorSpaceChannels(space) != QsaColorSpaceChannels(pixmap_->colorSpace)) return kQsaNoConversion;
  pixmap_->colorSpace = space;
  modified_ = true;
  return kQsaOk;
}

int32_t THandlePict::GetWidth() { return pixmap_ ? pixmap_->width : 0; }
int32_t THandlePict::GetHeight() { return pixmap_ ? pixmap_->height : 0; }

// Splits the index into row and column: with width 10, index 23 is row 2, column 3.
QsaStatus THandlePict::GetColor(int32_t index, double* values) {
  if (!pixmap_ || pixmap_->width <= 0) return kQsaBadArgument;
  uint8_t pixel[kPixelBytes] = {};
  QsaStatus status = QsaGetPixel(pixmap_, index / pixmap_->width, index % pixmap_->width, pixel);
  if (status != kQsaOk) return status;
  if (pixmap_->bitsPerChannel <= 8) return QsaColorFromBytes(pixmap_->colorSpace, pixel, values);
  uint16_t words[kPixelBytes / 2];
  // Samples wider than 8 bits are joined low byte first, so the bytes 0x34 0x12 become 0x1234.
  // SetColor splits them in the same order.
  for (size_t i = 0; i < kPixelBytes / 2; ++i) words[i] = uint16_t(pixel[2 * i] | pixel[2 * i + 1] << 8);
  return QsaColorFromPixelWords(pixmap_->colorSpace, words, values);
}

// Reads the pixel, replaces its colour channels and writes it back. The modified flag is raised
// only once the write has succeeded.
QsaStatus THandlePict::SetColor(int32_t index, const double* values) {
  if (!pixmap_ || pixmap_->width <= 0) return kQsaBadArgument;
  uint8_t pixel[kPixelBytes] = {};
  QsaStatus status = QsaGetPixel(pixmap_, index / pixmap_->width, index % pixmap_->width, pixel);  // keeps extras
  if (status == kQsaOk && pixmap_->bitsPerChannel <= 8) {
    status = QsaColorToBytes(pixmap_->colorSpace, values, pixel);
  } else if (status == kQsaOk) {
    uint16_t words[kQsaColorValues + 5] = {};
    status = QsaColorToPixelWords(pixmap_->colorSpace, values, words);
    // The loop stops at the channels of the colour space, so the bytes of extra channels behind
    // them go back as they were read.
    for (int c = 0; c < QsaColorSpaceChannels(pixmap_->colorSpace); ++c) {
      pixel[2 * c] = uint8_t(words[c]);
      pixel[2 * c + 1] = uint8_t(words[c] >> 8);
    }
  }
  if (status == kQsaOk) status = QsaSetPixel(pixmap_, index / pixmap_->width, index % pixmap_->width, pixel);
  if (status == kQsaOk) modified_ = true;
  return status;
}

// Answers -1 without a pixmap, for a negative coordinate and for an index past the last pixel. The
// product is formed in 64 bits so that the range test sees the true value before it is narrowed.
int32_t THandlePict::IndexFromPosition(QsaColorPosition position) {
  if (!pixmap_) return -1;
  int64_t index = int64_t(position.y) * pixmap_->width + position.x;
  bool inside = position.x >= 0 && position.y >= 0 && index < int64_t(pixmap_->width) * pixmap_->height;
  return inside ? int32_t(index) : -1;
}

// The reverse of IndexFromPosition: with width 10, index 23 gives x 3, y 2. A negative index gives
// the same (0, 0) as the first pixel.
QsaColorPosition THandlePict::PositionFromIndex(int32_t index) {
  if (!pixmap_ || pixmap_->width <= 0 || index < 0) return QsaColorPosition{0, 0};
  return QsaColorPosition{int16_t(index % pixmap_->width), int16_t(index / pixmap_->width)};
}

// Drops the old picture and profile before looking at the file, so a failed load leaves no earlier
// picture behind. The pointer must be null before the EPS reader gets it, since that reader would
// otherwise reuse the pixmap it points to.
QsaStatus THandlePict::Load() {
  QsaDisposePixmap(pixmap_);
  pixmap_ = nullptr;
  data_ = nullptr;
  profile_.clear();
  QsaFileKind kind = kQsaKindNone;
  QsaStatus status = QsaDetectFileKind(path_, &kind);
  if (status != kQsaOk) return status;
  if (kind == kQsaKindEps) {
    status = QsaReadEpsFile(&pixmap_, path_, nullptr, nullptr);
  } else if (kind == kQsaKindTiff || kind == kQsaKindJpeg || kind == kQsaKindScitexCT || kind == kQsaKindPng) {
    status = ReadPicture(path_, maxWidth_, maxHeight_, &pixmap_);
    if (status == kQsaOk) data_ = pixmap_;
  } else {
    return kQsaUnreadableText;
  }
  if (status != kQsaOk) return status;
  QsaMemFile profile{};
  // A file without a readable profile still loads; profile_ then stays empty. The bytes are
  // copied, so the buffer is freed here.
  if (QsaReadImageProfile(path_, &profile) == kQsaOk) {
    profile_.assign(profile.data, profile.data + profile.size);
    QsaFreeMemory(profile.data);
  }
  modified_ = false;
  return kQsaOk;
}

// Any status other than kQsaOk returns before Load, which would discard the current picture.
QsaStatus THandlePict::LoadWithDialog() {
  QsaStatus status = QsaAskOpenFile(path_, kQsaFilterRasterImages, nullptr, nullptr, nullptr);
  return status == kQsaOk ? Load() : status;
}

// The file at the path is replaced only by a whole new one.
QsaStatus THandlePict::Write(int32_t format) {
  if (!pixmap_) return kQsaCancelled;
  const uint8_t* profile = profile_.empty() ? nullptr : profile_.data();
  auto size = uint32_t(profile_.size());
  // The writers get the name in fresh, not path_. A format other than kQsaWriteJpeg is written as
  // TIFF.
  const QsaStatus status = QsaSaveFileWholeAt(path_, [&](const char* fresh) {
    return format == kQsaWriteJpeg ? QsaWriteJpegFile(pixmap_, fresh, nullptr, nullptr, profile, size)
                                   : QsaWriteTiffFile(pixmap_, fresh, nullptr, nullptr, profile, size);
  });
  // After a failed write the flag keeps its value, so unsaved changes stay marked.
  if (status == kQsaOk) modified_ = false;
  return status;
}

// Writes TIFF whatever kind of file was loaded; JPEG is reached only through SaveAsKind.
QsaStatus THandlePict::Save() { return Write(kQsaWriteTiff); }

QsaStatus THandlePict::SaveAs(const char* path) { return SaveAsKind(kQsaWriteTiff, path); }

// A given path becomes the document's path even if the write then fails. With a null path the
// dialog asks first, and its refusal is returned without writing.
QsaStatus THandlePict::SaveAsKind(int32_t format, const char* path) {
  if (path) SetPath(path);
  if (!pixmap_) return kQsaCancelled;
  if (!path) {
    int32_t kind = format == kQsaWriteJpeg ? kQsaKindJpeg : kQsaKindTiff;
    QsaStatus status = QsaAskSaveFile(path_, "", kind, nullptr, nullptr);
    if (status != kQsaOk) return status;
  }
  return Write(format);
}

// Takes ownership of the pixmap, which the destructor or the next replacement disposes of. Passing
// the pixmap already held is allowed: the comparison keeps it from being freed while still in use.
// The modified flag is left alone.
QsaStatus THandlePict::SetPixmap(QsaPixmap* pixmap) {
  if (pixmap_ != pixmap) QsaDisposePixmap(pixmap_);
  pixmap_ = pixmap;
  data_ = pixmap;
  return kQsaOk;
}

void THandlePict::SetMaxSize(int32_t width, int32_t height) {
  maxWidth_ = width;
  maxHeight_ = height;
}

// The status is set ahead of each step that can fail, so an early return already carries its
// reason. The limits must be set before Load, which reads them. The caller owns the returned
// document.
THandlePict* QsaOpenPictureHandle(const char* path, int32_t maxWidth, int32_t maxHeight, QsaStatus* status) {
  QsaStatus ignored = kQsaOk;
  if (!status) status = &ignored;
  *status = kQsaBadArgument;
  if (!path) return nullptr;
  *status = kQsaOutOfMemory;
  auto* document = new (std::nothrow) THandlePict;
  if (!document) return nullptr;
  document->SetMaxSize(maxWidth, maxHeight);
  document->SetPath(path);
  *status = document->Load();
  if (*status == kQsaOk) return document;
  QsaDisposeObject(document);
  return nullptr;
}
