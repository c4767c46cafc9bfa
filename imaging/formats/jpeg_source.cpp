// JPEG decoding: the byte-pulling source manager, the APP2 and APP13
// marker processors and the row-by-row decoder.
#include <algorithm>
#include <climits>
#include <cstring>

#include "colorlib/icc/icc_signature.h"
#include "imaging/formats/jpeg_library.h"
#include "imaging/formats/pixmap.h"

struct QsaJpegSource {
  bool finished;
  uint32_t available;  // bytes of the row buffer
  uint32_t position;
  bool endOfData;
  QsaJpegByteReader reader;
  void* stream;
  QsaJpegMemory memory;
  uint8_t* row;
  uint32_t width, height;
  int32_t components;
  uint32_t rowSize;
  uint32_t rowsRead;
  jpeg_decompress_struct library;
  jpeg_source_mgr* sourceManager;
  uint8_t input[2];
  bool startOfFile;
  // profile collection: the chunks by their sequence number, joined once
  // the header is read
  bool profileChunkSeen;  // an APP2 chunk of an ICC profile, whole or not
  bool chunksBroken;      // a chunk numbered outside the count, twice, or with another count
  int32_t chunkTotal;
  uint8_t* chunks[256];
  uint32_t chunkSizes[256];
  uint32_t profileSize;
  uint8_t* profile;
  // APP13
  uint32_t app13Size;
  uint8_t* app13;
  QsaJpegErrors errors;
  bool started;        // the library's state exists
  bool decompressing;  // the library's decompression has started
  bool cancelled;
  bool ranDry;         // the bytes ended before the image's end marker
  bool headerRead;     // the image's header was read whole
  QsaStatus failure;  // why the rows ended before the last one; 0 while they did not
};

namespace {

// Identifier, sequence number and chunk count before a chunk's bytes.
constexpr uint32_t kChunkHeader = 14;

QsaJpegSource* StateOf(j_decompress_ptr info) { return static_cast<QsaJpegSource*>(info->client_data); }

void InitSource(j_decompress_ptr info) { StateOf(info)->startOfFile = true; }

boolean FillInput(j_decompress_ptr info) {
  QsaJpegSource* s = StateOf(info);
  size_t got = 0;
  for (; got < sizeof s->input; ++got) {
    int byte = s->reader(s->stream);
    if (byte < 0) break;
    s->input[got] = uint8_t(byte);
  }
  if (got == 0) {  // an end-of-image marker after the last byte: the file was cut off
    s->input[0] = 0xFF;
    s->input[1] = JPEG_EOI;
    got = 2;
    s->ranDry = true;
  }
  s->startOfFile = false;
  info->src->next_input_byte = s->input;
  info->src->bytes_in_buffer = got;
  return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
  jpeg_source_mgr* src = info->src;
  while (count > long(src->bytes_in_buffer)) {
    count -= long(src->bytes_in_buffer);
    FillInput(info);
  }
  if (count <= 0) return;
  src->next_input_byte += count;
  src->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

uint8_t NextByte(j_decompress_ptr info) {
  if (info->src->bytes_in_buffer == 0) FillInput(info);
  --info->src->bytes_in_buffer;
  return *info->src->next_input_byte++;
}

uint32_t MarkerDataLength(j_decompress_ptr info) {
  uint32_t high = NextByte(info);
  uint32_t length = (high << 8) | NextByte(info);
  return length > 2 ? length - 2 : 0;
}

bool ReadIdentifier(j_decompress_ptr info, uint32_t* left) {
  for (uint8_t expected : kQsaJpegIccIdentifier) {
    --*left;
    if (NextByte(info) != expected) return false;
  }
  return true;
}

// A chunk is kept while the chunks seen so far can still make one profile:
// numbered 1 to their common count, each number once.
bool ChunkFits(const QsaJpegSource* s, int32_t sequence, int32_t total) {
  if (s->chunksBroken || total < 1 || sequence < 1 || sequence > total) return false;
  return (s->chunkTotal == 0 || s->chunkTotal == total) && !s->chunks[sequence];
}

void KeepChunk(j_decompress_ptr info, QsaJpegSource* s, int32_t sequence, int32_t total, uint32_t* left) {
  auto* chunk = static_cast<uint8_t*>(QsaJpegAlloc(s->memory, std::max<uint32_t>(*left, 1)));
  if (!chunk) ERREXIT1(info, JERR_OUT_OF_MEMORY, 10);
  for (uint32_t i = 0; i < *left; ++i) chunk[i] = NextByte(info);
  s->chunks[sequence] = chunk;
  s->chunkSizes[sequence] = *left;
  s->chunkTotal = total;
  *left = 0;
}

void FreeChunks(QsaJpegSource* s) {
  for (int32_t i = 0; i < 256; ++i) {
    QsaJpegRelease(s->memory, s->chunks[i]);
    s->chunks[i] = nullptr;
    s->chunkSizes[i] = 0;
  }
  s->chunkTotal = 0;
}

// The chunks 1 to their count joined in the order of their numbers, as
// long as the size the profile gives (its first four bytes); anything else
// is no profile.
void JoinChunks(j_decompress_ptr info, QsaJpegSource* s) {
  uint64_t stored = 0;
  bool all = s->profileChunkSeen && !s->chunksBroken;
  for (int32_t i = 1; all && i <= s->chunkTotal; ++i) {
    all = s->chunks[i] != nullptr;
    stored += s->chunkSizes[i];
  }
  if (!all || s->chunkSizes[1] < 4) return;
  uint32_t size = QsaLoadBE32(s->chunks[1]);
  if (size < 4 || size > stored) return;
  s->profile = static_cast<uint8_t*>(QsaJpegAlloc(s->memory, size));
  if (!s->profile) ERREXIT1(info, JERR_OUT_OF_MEMORY, 10);
  uint32_t at = 0;
  for (int32_t i = 1; at < size; ++i) {
    uint32_t take = std::min(s->chunkSizes[i], size - at);
    std::memcpy(s->profile + at, s->chunks[i], take);
    at += take;
  }
  s->profileSize = size;
}

// Chunks after the header (between the scans of a progressive file) are
// not the image's profile.
boolean ReadIccMarker(j_decompress_ptr info) {
  QsaJpegSource* s = StateOf(info);
  uint32_t left = MarkerDataLength(info);
  if (!s->headerRead && left >= kChunkHeader && ReadIdentifier(info, &left)) {
    int32_t sequence = NextByte(info), total = NextByte(info);
    left -= 2;
    s->profileChunkSeen = true;
    if (ChunkFits(s, sequence, total)) {
      KeepChunk(info, s, sequence, total, &left);
    } else {
      s->chunksBroken = true;
    }
  }
  SkipInput(info, long(left));
  return TRUE;
}

boolean ReadApp13Marker(j_decompress_ptr info) {
  QsaJpegSource* s = StateOf(info);
  uint32_t length = MarkerDataLength(info);
  if (length == 0) return TRUE;
  auto* block = static_cast<uint8_t*>(QsaJpegAlloc(s->memory, length));
  if (!block) {
    SkipInput(info, long(length));
    return TRUE;
  }
  for (uint32_t i = 0; i < length; ++i) block[i] = NextByte(info);
  QsaJpegRelease(s->memory, s->app13);
  s->app13 = block;
  s->app13Size = length;
  return TRUE;
}

bool InstallSource(QsaJpegSource* s) {
  s->sourceManager = static_cast<jpeg_source_mgr*>(QsaJpegAlloc(s->memory, sizeof(jpeg_source_mgr)));
  if (!s->sourceManager) return false;
  *s->sourceManager = jpeg_source_mgr{};
  s->sourceManager->init_source = InitSource;
  s->sourceManager->fill_input_buffer = FillInput;
  s->sourceManager->skip_input_data = SkipInput;
  s->sourceManager->resync_to_restart = jpeg_resync_to_restart;
  s->sourceManager->term_source = TermSource;
  s->library.src = s->sourceManager;
  return true;
}

// A picture beyond what the library may allocate, or than a pixmap may
// hold, is too big: 21002.  A codec error once the header was read, after
// the bytes ended: the file was cut off in its scans.  Any other codec
// error is 20208.
QsaStatus CodecFailure(const QsaJpegSource* s) {
  switch (s->errors.library.msg_code) {
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW: return kQsaOutOfMemory;
    default: return s->ranDry && s->headerRead ? kQsaImageCutOff : kQsaDecodeFailed;
  }
}

void TakeOutputSize(QsaJpegSource* s) {
  s->width = s->library.output_width;
  s->height = s->library.output_height;
  s->components = s->library.output_components;
  s->rowSize = s->width * uint32_t(s->components);
}

// The markers up to the first scan and the picture's size; 21002 for a
// picture larger than a pixmap may be.  No object with a destructor lives
// here: the error exit jumps back.
QsaStatus ReadHeaderOnce(QsaJpegSource* s) {
  s->library.err = QsaJpegInitErrors(&s->errors, s->errors.messageProc, s->errors.messageUserData);
  if (setjmp(s->errors.recovery)) return CodecFailure(s);
  jpeg_create_decompress(&s->library);
  s->started = true;
  s->library.client_data = s;
  s->library.mem->max_memory_to_use = long(std::min<uint64_t>(kQsaMaxPixmapBytes, LONG_MAX));
  if (!InstallSource(s)) return kQsaOutOfMemory;
  jpeg_set_marker_processor(&s->library, JPEG_APP0 + 2, ReadIccMarker);
  jpeg_set_marker_processor(&s->library, JPEG_APP0 + 13, ReadApp13Marker);
  jpeg_read_header(&s->library, TRUE);
  JoinChunks(&s->library, s);
  FreeChunks(s);
  s->headerRead = true;
  jpeg_calc_output_dimensions(&s->library);
  TakeOutputSize(s);
  uint64_t bytes = uint64_t(s->rowSize) * s->height;
  return bytes > kQsaMaxPixmapBytes ? kQsaOutOfMemory : kQsaOk;
}

QsaStatus StartDecompress(QsaJpegSource* s) {
  if (setjmp(s->errors.recovery)) return CodecFailure(s);
  jpeg_start_decompress(&s->library);
  s->decompressing = true;
  TakeOutputSize(s);
  s->row = static_cast<uint8_t*>(QsaJpegAlloc(s->memory, std::max<uint32_t>(s->rowSize, 1)));
  return s->row ? kQsaOk : kQsaOutOfMemory;
}

// The smallest of the library's scales n/8 whose output covers the size.
QsaStatus ChooseScale(QsaJpegSource* s, uint32_t width, uint32_t height) {
  if (setjmp(s->errors.recovery)) return CodecFailure(s);
  for (unsigned int n = 1; n <= 8; ++n) {
    s->library.scale_num = n;
    s->library.scale_denom = 8;
    jpeg_calc_output_dimensions(&s->library);
    if (s->library.output_width >= width && s->library.output_height >= height) break;
  }
  TakeOutputSize(s);
  return kQsaOk;
}

// The reading ends: the rows are given up, nothing is left to finish.
QsaStatus Fail(QsaJpegSource* s, QsaStatus status) {
  s->finished = true;
  s->failure = status;
  s->cancelled = true;
  return status;
}

// A row decoded once the bytes have ended holds the codec's fill, not the
// picture: the file is cut off.
QsaStatus DecodeRow(QsaJpegSource* s) {
  if (setjmp(s->errors.recovery)) return CodecFailure(s);
  JSAMPROW rows[1] = {s->row};
  if (jpeg_read_scanlines(&s->library, rows, 1) != 1) return kQsaDecodeFailed;
  return s->ranDry ? kQsaImageCutOff : kQsaOk;
}

void FinishLibrary(QsaJpegSource* s) {
  if (!setjmp(s->errors.recovery) && s->decompressing && !s->cancelled) jpeg_finish_decompress(&s->library);
  if (!setjmp(s->errors.recovery)) jpeg_destroy_decompress(&s->library);
}

}  // namespace

icColorSpaceSignature QsaJpegColorSpace(int32_t libraryCode) {
  switch (libraryCode) {
    case JCS_GRAYSCALE: return kQsaSigGray;
    case JCS_RGB: return kQsaSigRGB;
    case JCS_CMYK: return kQsaSigCMYK;
    default: return 0;
  }
}

QsaStatus QsaJpegOpen(QsaJpegSource** out, QsaJpegByteReader reader, void* stream, QsaJpegAllocProc allocProc,
                      QsaJpegReleaseProc releaseProc, void* allocUserData, QsaMessageProc messageProc,
                      void* messageUserData) {
  QsaJpegMemory memory{allocProc, releaseProc, allocUserData};
  auto* s = static_cast<QsaJpegSource*>(QsaJpegAlloc(memory, sizeof(QsaJpegSource)));
  *out = s;
  if (!s) return kQsaOutOfMemory;
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  s->reader = reader;
  s->stream = stream;
  s->memory = memory;
  s->errors.messageProc = messageProc;
  s->errors.messageUserData = messageUserData;
  return kQsaOk;
}

QsaStatus QsaJpegReadHeader(QsaJpegSource* source) {
  if (source->failure != kQsaOk) return source->failure;
  if (source->headerRead) return kQsaOk;
  if (source->finished) return kQsaEndOfData;
  QsaStatus status = ReadHeaderOnce(source);
  return status == kQsaOk ? QsaStatus{kQsaOk} : Fail(source, status);
}

QsaStatus QsaJpegReduceTo(QsaJpegSource* source, uint32_t width, uint32_t height) {
  QsaStatus status = QsaJpegReadHeader(source);
  if (status != kQsaOk || source->decompressing) return status;
  status = ChooseScale(source, width, height);
  return status == kQsaOk ? QsaStatus{kQsaOk} : Fail(source, status);
}

QsaStatus QsaJpegNextRow(QsaJpegSource* source) {
  if (source->finished) return kQsaEndOfData;
  QsaStatus status = QsaJpegReadHeader(source);
  if (status == kQsaOk && !source->decompressing) status = StartDecompress(source);
  if (status == kQsaOk) status = DecodeRow(source);
  if (status != kQsaOk) return Fail(source, status);
  source->available = source->rowSize;
  source->position = 0;
  if (++source->rowsRead >= source->height) source->finished = true;
  return kQsaOk;
}

int QsaJpegReadByte(QsaJpegSource* source) {
  if (source->endOfData) return -1;
  if (source->position >= source->available) {
    source->available = 0;
    if (source->finished || QsaJpegNextRow(source) != kQsaOk) {
      source->endOfData = true;
      QsaJpegFinish(source);
      return -1;
    }
  }
  return source->row[source->position++];
}

void QsaJpegFinish(QsaJpegSource* source) {
  if (source->started) FinishLibrary(source);
  QsaJpegRelease(source->memory, source->sourceManager);
  QsaJpegRelease(source->memory, source->row);
  QsaJpegRelease(source->memory, source->profile);
  QsaJpegRelease(source->memory, source->app13);
  source->sourceManager = nullptr;
  source->row = nullptr;
  source->profile = nullptr;
  source->app13 = nullptr;
  FreeChunks(source);
  source->profileSize = source->app13Size = 0;
  source->profileChunkSeen = source->chunksBroken = false;
  source->available = source->position = 0;
  source->started = source->decompressing = false;
  source->finished = true;
  source->rowsRead = 0;
}

void QsaJpegClose(QsaJpegSource* source) {
  if (!source) return;
  QsaJpegFinish(source);
  QsaJpegMemory memory = source->memory;
  QsaJpegRelease(memory, source);
}

void QsaJpegCancel(QsaJpegSource* source) { source->cancelled = true; }

QsaStatus QsaJpegFailure(const QsaJpegSource* source) { return source->failure; }

QsaJpegHeader QsaJpegGetHeader(const QsaJpegSource* source) {
  const jpeg_decompress_struct& l = source->library;
  return QsaJpegHeader{source->width, source->height, source->components, int32_t(l.out_color_space),
                       l.density_unit, l.X_density, l.Y_density};
}

const uint8_t* QsaJpegProfile(const QsaJpegSource* source, uint32_t* size) {
  *size = source->profile ? source->profileSize : 0;
  return source->profile;
}

bool QsaJpegProfileIncomplete(const QsaJpegSource* source) { return source->profileChunkSeen && !source->profile; }

const uint8_t* QsaJpegApp13(const QsaJpegSource* source, uint32_t* size) {
  *size = source->app13Size;
  return source->app13;
}
