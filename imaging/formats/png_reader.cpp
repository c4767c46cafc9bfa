// PNG files through the codec library.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/core/memory.h"
#include "imaging/formats/image_readers.h"
#include "imaging/formats/pixmap.h"

struct TPngReader::State {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop endInfo = nullptr;
  uint8_t* rows = nullptr;  // one row, or the whole image when interlaced
  size_t rowBytes = 0;      // as the library delivers a row
  uint32_t rowsHeld = 0;
  uint32_t nextRow = 0;     // of the held rows
  uint32_t rowsDelivered = 0;
  bool interlaced = false;
  bool headerRead = false;  // the header was read whole and taken
  bool failed = false;
  int channels = 0;
};

namespace {

// Deflate packs at most 1032 bytes into one.
constexpr uint64_t kMaxInflation = 1032;
// The largest block the library may allocate (a row, a chunk, a profile):
// a file whose chunk announces more is refused instead of allocated.
constexpr png_alloc_size_t kMaxLibraryBlock = 32u << 20;

png_voidp LimitedMalloc(png_structp, png_alloc_size_t size) {
  return size <= kMaxLibraryBlock ? std::malloc(size) : nullptr;
}

void LibraryFree(png_structp, png_voidp block) { std::free(block); }

void ErrorHandler(png_structp png, png_const_charp text) {
  static_cast<TImageReader*>(png_get_error_ptr(png))->Message("PNG-Library ERROR: %s\r", text);
  png_longjmp(png, 1);
}

void WarningHandler(png_structp png, png_const_charp text) {
  static_cast<TImageReader*>(png_get_error_ptr(png))->Message("PNG-Library WARNING: %s\r", text);
}

void ReadFromStream(png_structp png, png_bytep data, size_t length) {
  auto* stream = static_cast<TFile*>(png_get_io_ptr(png));
  uint32_t got = 0;
  stream->Read(uint32_t(length), &got, data);
  if (got != length) png_error(png, "the file ends early");
}

icColorSpaceSignature SpaceOfColorType(int colorType) {
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) return kQsaSigGray;
  if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA) return kQsaSigRGB;
  return 0;
}

// The header and the transformations; false on a library error.
bool ReadInfo(png_structp png, png_infop info, int* passes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
  if ((type == PNG_COLOR_TYPE_PALETTE && depth <= 8) || (type == PNG_COLOR_TYPE_GRAY && depth < 8))
    png_set_expand(png);
  if (depth == 16) png_set_strip_16(png);
  *passes = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7 ? png_set_interlace_handling(png) : 1;
  png_read_update_info(png, info);
  return true;
}

// An iCCP profile copied into a new block of the header record.
QsaStatus CopyProfile(png_structp png, png_infop info, QsaImageInfo* out) {
  png_charp name = nullptr;
  png_bytep profile = nullptr;
  png_uint_32 size = 0;
  int compression = 0;
  if (!png_get_iCCP(png, info, &name, &compression, &profile, &size) || size == 0) return kQsaOk;
  out->profileData = static_cast<uint8_t*>(QsaAllocMemory(size));
  if (!out->profileData) return kQsaOutOfMemory;
  std::memcpy(out->profileData, profile, size);
  out->profileSize = size;
  return kQsaOk;
}

// Pixels per millimetre from a pHYs chunk in pixels per metre, else 0.
void ReadResolution(png_structp png, png_infop info, QsaImageInfo* out) {
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  png_get_pHYs(png, info, &x, &y, &unit);
  bool metre = unit == PNG_RESOLUTION_METER;
  out->resolutionUnit = kQsaPerMillimetre;
  out->xResolution = metre ? x * 0.001 : 0.0;
  out->yResolution = metre ? y * 0.001 : 0.0;
}

bool ReadImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

bool ReadRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool ReadEnd(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_end(png, info);
  return true;
}

}  // namespace

TPngReader::~TPngReader() { Close(); }

QsaStatus TPngReader::Open(SpecialFile* stream, QsaImageKindInfo* out) {
  Close();
  stream_ = stream;
  state_ = new (std::nothrow) State;
  if (!state_) return kQsaOutOfMemory;
  state_->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, this, ErrorHandler, WarningHandler, nullptr,
                                         LimitedMalloc, LibraryFree);
  if (state_->png) state_->info = png_create_info_struct(state_->png);
  if (state_->png) state_->endInfo = png_create_info_struct(state_->png);
  if (!state_->png || !state_->info || !state_->endInfo) {
    Close();
    return kQsaOutOfMemory;
  }
  png_set_read_fn(state_->png, stream, ReadFromStream);
  if (out) *out = QsaImageKindInfo{-1, nullptr};
  return kQsaOk;
}

QsaStatus TPngReader::ReadHeader(QsaImageInfo* info) {
  StartHeader(info);
  if (!state_) return kQsaBadArgument;
  State& s = *state_;
  s.headerRead = false;
  int passes = 1;
  if (stream_->Seek(0, kQsaFromStart) != kQsaOk || !ReadInfo(s.png, s.info, &passes)) {
    s.failed = true;
    return kQsaUnreadableText;
  }
  QsaStatus status = CopyProfile(s.png, s.info, info);
  if (status != kQsaOk) return status;
  // What the library delivers after its transformations: a transparency
  // chunk may have added an alpha channel.
  icColorSpaceSignature space = SpaceOfColorType(png_get_color_type(s.png, s.info));
  if (space == 0) return kQsaUnreadableText;
  s.channels = png_get_channels(s.png, s.info);
  s.rowBytes = png_get_rowbytes(s.png, s.info);
  s.interlaced = passes > 1;
  uint32_t width = png_get_image_width(s.png, s.info), height = png_get_image_height(s.png, s.info);
  uint32_t fileSize = 0;
  stream_->GetSize(&fileSize);
  uint64_t imageBytes = uint64_t(s.rowBytes) * height;
  if (s.rowBytes < size_t(width) * size_t(s.channels)) return kQsaUnreadableText;
  if (imageBytes > kQsaMaxPixmapBytes) return kQsaOutOfMemory;  // too big, as for every kind
  if (imageBytes > uint64_t(fileSize) * kMaxInflation + s.rowBytes) return kQsaUnreadableText;
  info->colorSpace = space;
  info->width = width;
  info->height = height;
  info->channels = s.channels;
  info->bitsPerSample = 8;
  ReadResolution(s.png, s.info, info);
  s.rowsHeld = s.nextRow = s.rowsDelivered = 0;
  s.headerRead = true;
  return kQsaOk;
}

QsaStatus TPngReader::ReadRows(uint8_t* buffer, uint32_t rows) {
  if (!buffer || !state_ || !state_->headerRead) return kQsaBadArgument;
  State& s = *state_;
  size_t copy = size_t(info_->width) * size_t(s.channels);
  for (uint32_t r = 0; r < rows; ++r, buffer += copy) {
    if (s.nextRow >= s.rowsHeld) {
      QsaStatus status = FillRows();
      if (status != kQsaOk) return status;
    }
    const uint8_t* row = s.rows + size_t(s.nextRow++) * s.rowBytes;
    ++s.rowsDelivered;
    std::memcpy(buffer, row, copy);
    // Grey is stored as ink: the grey sample inverted, an alpha kept.
    if (info_->colorSpace == kQsaSigGray)
      for (size_t i = 0; i < copy; i += size_t(s.channels)) buffer[i] = uint8_t(~buffer[i]);
  }
  return kQsaOk;
}

// The row buffer comes with the first row, so that reading the header
// alone costs no more than the header: one row, or the whole image of an
// interlaced file, whose passes each fill all of it.
QsaStatus TPngReader::FillRows() {
  State& s = *state_;
  if (s.failed) return kQsaUnreadableText;
  if (!s.rows) s.rows = static_cast<uint8_t*>(QsaAllocMemory(s.rowBytes * (s.interlaced ? info_->height : 1)));
  if (!s.rows) return kQsaOutOfMemory;
  bool ok;
  if (s.interlaced) {
    if (s.rowsHeld > 0) return kQsaUnreadableText;  // the whole image was read already
    uint32_t height = info_->height;
    auto** pointers = static_cast<png_bytep*>(QsaAllocMemory(sizeof(png_bytep) * height));
    if (!pointers) return kQsaOutOfMemory;
    for (uint32_t i = 0; i < height; ++i) pointers[i] = s.rows + size_t(i) * s.rowBytes;
    ok = ReadImage(s.png, pointers);
    QsaFreeMemory(pointers);
    s.rowsHeld = height;
  } else {
    ok = ReadRow(s.png, s.rows);
    s.rowsHeld = 1;
  }
  s.nextRow = 0;
  s.failed = !ok;
  return ok ? kQsaOk : kQsaUnreadableText;
}

QsaStatus TPngReader::Finish() {
  if (!state_) return kQsaOk;
  if (info_) {
    QsaFreeMemory(info_->profileData);
    info_->profileData = nullptr;
    info_->profileSize = 0;
  }
  // The chunks after the image only once every row was delivered: reading
  // them earlier would inflate the rest of the image (a header read for
  // the size alone, a reduced read that has its last row).
  State& s = *state_;
  if (!s.failed && s.headerRead && s.rowsDelivered == info_->height && !ReadEnd(s.png, s.endInfo)) s.failed = true;
  return kQsaOk;
}

QsaStatus TPngReader::Close() {
  if (!state_) return kQsaOk;
  png_destroy_read_struct(state_->png ? &state_->png : nullptr, &state_->info, &state_->endInfo);
  QsaFreeMemory(state_->rows);
  delete state_;
  state_ = nullptr;
  return kQsaOk;
}
