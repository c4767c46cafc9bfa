// PNG files through the codec library.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "framework/core/memory.h"
#include "imaging/formats/byte_order.h"
#include "imaging/formats/image_readers.h"
#include "imaging/formats/pixmap.h"

struct TPngReader::State {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop endInfo = nullptr;
  uint8_t* rows = nullptr;  // one row, or the whole image of an interlaced file read whole
  size_t rowBytes = 0;      // as the library delivers a row
  uint32_t rowsHeld = 0;
  uint32_t nextRow = 0;     // of the held rows
  uint32_t rowsDelivered = 0;
  bool interlaced = false;
  bool headerRead = false;  // the header was read whole and taken
  bool failed = false;
  bool ranDry = false;  // the file ended before the library had what it read
  int channels = 0;
  TFile* stream = nullptr;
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
  auto* state = static_cast<TPngReader::State*>(png_get_io_ptr(png));
  uint32_t got = 0;
  state->stream->Read(uint32_t(length), &got, data);
  if (got == length) return;
  state->ranDry = true;
  png_error(png, "the file ends early");
}

// The status of a failed read: a file that ends before its picture does
// is cut off, anything else does not read.
QsaStatus Failure(const TPngReader::State& s) { return s.ranDry ? kQsaImageCutOff : kQsaUnreadableText; }

// Whether the file ends before its last chunk (IEND) does, walked chunk
// by chunk on their lengths from the signature on.
bool EndsBeforeItsLastChunk(SpecialFile* stream, uint32_t fileSize) {
  for (uint64_t at = 8;;) {
    uint8_t head[8];
    uint32_t got = 0;
    if (at + 8 > fileSize || stream->Seek(int32_t(uint32_t(at)), kQsaFromStart) != kQsaOk ||
        stream->Read(8, &got, head) != kQsaOk || got != 8)
      return true;
    const uint64_t end = at + 12 + QsaLoad32(head, false);
    if (std::memcmp(head + 4, "IEND", 4) == 0) return end > fileSize;
    at = end;
  }
}

icColorSpaceSignature SpaceOfColorType(int colorType) {
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) return kQsaSigGray;
  if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA) return kQsaSigRGB;
  return 0;
}

// What the header tells before the transformations.
struct StoredLayout {
  bool interlaced;
  uint64_t bytes;  // the rows as the file stores them, each with its filter byte, not interlaced
};

// The header and the transformations; false on a library error.  An
// interlaced file's passes are delivered as they are stored, each row of a
// pass holding the pass's pixels of one image row, and placed by the reader.
bool ReadInfo(png_structp png, png_infop info, StoredLayout* stored) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
  stored->interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  stored->bytes = (uint64_t(png_get_rowbytes(png, info)) + 1) * png_get_image_height(png, info);
  if ((type == PNG_COLOR_TYPE_PALETTE && depth <= 8) || (type == PNG_COLOR_TYPE_GRAY && depth < 8))
    png_set_expand(png);
  if (depth == 16) png_set_strip_16(png);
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

// Grey is stored as ink: the grey sample of every pixel inverted, an alpha
// kept.
void GreyToInk(uint8_t* pixels, size_t bytes, int channels) {
  for (size_t i = 0; i < bytes; i += size_t(channels)) pixels[i] = uint8_t(~pixels[i]);
}

// Of the kept columns, those a pass holds: where each goes in an output
// row and where it stands in a row of the pass.
struct PassColumn {
  uint32_t output;
  uint32_t inPass;
};

std::vector<PassColumn> PassColumns(const QsaKeptPixels& kept, int pass, uint32_t width) {
  std::vector<PassColumn> columns;
  for (uint32_t k = 0; k < kept.columnCount; ++k) {
    const uint32_t c = kept.columns[k];
    if (c < width && PNG_COL_IN_INTERLACE_PASS(c, pass)) columns.push_back({k, c >> PNG_PASS_COL_SHIFT(pass)});
  }
  return columns;
}

// The rows of every pass in the file: what a read of all of them counts.
uint64_t PassRows(uint32_t width, uint32_t height) {
  uint64_t rows = 0;
  for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass)
    if (PNG_PASS_COLS(width, pass) > 0) rows += PNG_PASS_ROWS(height, pass);
  return rows;
}

// Where a read of passes stands, for the progress callback.
struct PassProgress {
  QsaProgressProc proc;
  void* userData;
  uint64_t done;
  uint64_t all;

  QsaStatus Row() { return proc ? proc(userData, uint32_t(++done * 65535 / all)) : QsaStatus{kQsaOk}; }
};

// Reads the rows of one pass into row, placing the pixels of the kept rows
// and columns into out (rows of kept.columnCount pixels).
QsaStatus PlacePass(TPngReader::State& s, int pass, const QsaKeptPixels& kept, uint8_t* out, uint8_t* row,
                    PassProgress& progress) {
  const uint32_t width = png_get_image_width(s.png, s.info), height = png_get_image_height(s.png, s.info);
  if (PNG_PASS_COLS(width, pass) == 0) return kQsaOk;  // the library skips a pass without pixels
  const std::vector<PassColumn> columns = PassColumns(kept, pass, width);
  const size_t pixelBytes = size_t(s.channels), outRowBytes = size_t(kept.columnCount) * pixelBytes;
  uint32_t k = 0;  // the first kept row not above the pass row
  for (uint32_t i = 0; i < PNG_PASS_ROWS(height, pass); ++i) {
    if (!ReadRow(s.png, row)) {
      s.failed = true;
      return Failure(s);
    }
    const uint32_t y = PNG_ROW_FROM_PASS_ROW(i, pass);
    while (k < kept.rowCount && kept.rows[k] < y) ++k;
    for (size_t c = 0; k < kept.rowCount && kept.rows[k] == y && c < columns.size(); ++c)
      std::memcpy(out + k * outRowBytes + columns[c].output * pixelBytes, row + columns[c].inPass * pixelBytes,
                  pixelBytes);
    const QsaStatus status = progress.Row();
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

// Every pass of an interlaced file read, each row as it comes, its kept
// pixels placed into out: memory follows out, not the picture.
QsaStatus PlacePasses(TPngReader::State& s, const QsaKeptPixels& kept, uint8_t* out, PassProgress progress) {
  auto* row = static_cast<uint8_t*>(QsaAllocMemory(s.rowBytes));
  if (!row) return kQsaOutOfMemory;
  QsaStatus status = kQsaOk;
  for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES && status == kQsaOk; ++pass)
    status = PlacePass(s, pass, kept, out, row, progress);
  QsaFreeMemory(row);
  return status;
}

// All rows and columns of a picture, for reading it whole.
std::vector<uint32_t> Positions(uint32_t count) {
  std::vector<uint32_t> all(count);
  for (uint32_t i = 0; i < count; ++i) all[i] = i;
  return all;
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
  state_->stream = stream;
  png_set_read_fn(state_->png, state_, ReadFromStream);
  if (out) *out = QsaImageKindInfo{-1, nullptr};
  return kQsaOk;
}

QsaStatus TPngReader::ReadHeader(QsaImageInfo* info) {
  StartHeader(info);
  if (!state_) return kQsaBadArgument;
  State& s = *state_;
  s.headerRead = false;
  StoredLayout stored{};
  if (stream_->Seek(0, kQsaFromStart) != kQsaOk || !ReadInfo(s.png, s.info, &stored)) {
    s.failed = true;
    return Failure(s);
  }
  QsaStatus status = CopyProfile(s.png, s.info, info);
  if (status != kQsaOk) return status;
  // What the library delivers after its transformations: a transparency
  // chunk may have added an alpha channel.
  icColorSpaceSignature space = SpaceOfColorType(png_get_color_type(s.png, s.info));
  if (space == 0) return kQsaUnreadableText;
  s.channels = png_get_channels(s.png, s.info);
  s.rowBytes = png_get_rowbytes(s.png, s.info);
  s.interlaced = stored.interlaced;
  uint32_t width = png_get_image_width(s.png, s.info), height = png_get_image_height(s.png, s.info);
  uint32_t fileSize = 0;
  stream_->GetSize(&fileSize);
  if (s.rowBytes != size_t(width) * size_t(s.channels)) return kQsaUnreadableText;
  // Deflate's largest ratio bounds the rows as stored (palette indices and
  // grey of fewer bits packed in their bytes), not the samples they expand to.
  // Too few bytes for the rows: a file cut off, or one whose header lies.
  if (stored.bytes > uint64_t(fileSize) * kMaxInflation + stored.bytes / height)
    return EndsBeforeItsLastChunk(stream_, fileSize) ? kQsaImageCutOff : kQsaUnreadableText;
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
  for (uint32_t r = 0; r < rows; ++r, buffer += s.rowBytes) {
    if (s.nextRow >= s.rowsHeld) {
      QsaStatus status = FillRows();
      if (status != kQsaOk) return status;
    }
    std::memcpy(buffer, s.rows + size_t(s.nextRow++) * s.rowBytes, s.rowBytes);
    ++s.rowsDelivered;
    if (info_->colorSpace == kQsaSigGray) GreyToInk(buffer, s.rowBytes, s.channels);
  }
  return kQsaOk;
}

// The row buffer comes with the first row, so that reading the header
// alone costs no more than the header: one row, or the whole image of an
// interlaced file read whole, into which its passes are placed (a picture
// larger than a pixmap may be is too big for that, as for every kind; read
// reduced, it places its passes into the smaller pixmap instead).
QsaStatus TPngReader::FillRows() {
  State& s = *state_;
  if (s.failed) return Failure(s);
  if (s.interlaced && s.rowsHeld > 0) return kQsaUnreadableText;  // the whole image was read already
  const uint32_t height = info_->height;
  if (s.interlaced && uint64_t(s.rowBytes) * height > kQsaMaxPixmapBytes) return kQsaOutOfMemory;
  if (!s.rows) s.rows = static_cast<uint8_t*>(QsaAllocMemory(s.rowBytes * (s.interlaced ? height : 1)));
  if (!s.rows) return kQsaOutOfMemory;
  s.nextRow = 0;
  if (s.interlaced) {
    const std::vector<uint32_t> rows = Positions(height), columns = Positions(info_->width);
    s.rowsHeld = height;
    return PlacePasses(s, {rows.data(), height, columns.data(), info_->width}, s.rows, {nullptr, nullptr, 0, 1});
  }
  s.rowsHeld = 1;
  s.failed = !ReadRow(s.png, s.rows);
  return s.failed ? Failure(s) : kQsaOk;
}

bool TPngReader::DeliversPasses() const { return state_ && state_->headerRead && state_->interlaced; }

QsaStatus TPngReader::ReadKept(const QsaKeptPixels& kept, uint8_t* out, QsaProgressProc progress, void* userData) {
  if (!out || !DeliversPasses()) return kQsaBadArgument;
  State& s = *state_;
  if (s.failed) return Failure(s);
  if (s.rowsHeld > 0 || s.rowsDelivered > 0) return kQsaUnreadableText;  // read already
  const uint64_t all = PassRows(info_->width, info_->height);
  QsaStatus status = PlacePasses(s, kept, out, {progress, userData, 0, all});
  if (status != kQsaOk) return status;
  if (info_->colorSpace == kQsaSigGray)
    GreyToInk(out, size_t(kept.rowCount) * kept.columnCount * size_t(s.channels), s.channels);
  s.rowsDelivered = info_->height;  // every pass read: Finish reads the chunks after the image
  return kQsaOk;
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
