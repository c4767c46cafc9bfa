// DCS images: the header's plate table and the plates.
#include "imaging/formats/dcs_files.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/platform/paths.h"
#include "framework/platform/stream_filters.h"
#include "framework/platform/text_utils.h"
#include "imaging/formats/pixmap_lock.h"

namespace {

// The %511s widths in the sscanf calls are this size less the terminator; change them together.
constexpr uint32_t kLineSize = 512;
enum : int32_t { kBinaryData = 1, kHexData = 2 };

// A plate lies in the DCS file itself (offset and length) or, named in
// the header, in a file of the same folder (the whole file).
struct Plate {
  int32_t offset;
  int32_t length;
  // An empty name marks a plate inside the DCS file; ReadPlates chooses by the first character.
  char file[kLineSize];
};

struct PlateTable {
  int count = 0;
  Plate plates[kQsaMaxDcsPlates];
};

// Builds the signature from one hexadecimal digit and "CLR": 4 plates give '4CLR', 10 give 'ACLR'.
// The count must not exceed 15, the last digit in the table.
icColorSpaceSignature NColorSpace(int plates) {
  static const char digits[] = "0123456789ABCDEF";
  return icColorSpaceSignature(uint32_t(uint8_t(digits[plates])) << 24 | uint32_t('C') << 16 |
                               uint32_t('L') << 8 | uint32_t('R'));
}

// Positions the stream just after "%!PS-Adobe"; 20207 when it is missing.
QsaStatus FindPostScript(SpecialFile* stream) {
  static const char kMagic[] = "%!PS-Adobe";
  size_t matched = 0;
  while (matched < sizeof kMagic - 1) {
    int byte = stream->ReadByte();
    if (byte < 0) return kQsaEndOfData;  // a byte 255 (in a binary header) does not end the search
    if (byte == kMagic[matched]) {
      ++matched;
    } else if (matched > 0) {
      // The byte that breaks a match may itself begin the next one: in "%%!PS-Adobe" the second
      // percent sign restarts with one character matched. Since '%' occurs only at the start of
      // the pattern, no longer overlap has to be considered.
      matched = byte == kMagic[0] ? 1 : 0;
    }
  }
  return kQsaOk;
}

// "#offset length" in the file itself, or "Local name" for a file beside it
// (a plain file name only, so never one in another folder).
QsaStatus AddPlate(const char* comment, PlateTable* table) {
  const char* hash = std::strchr(comment, '#');
  const char* local = std::strstr(comment, " Local ");
  // A comment with neither form is passed over without adding a plate. If both appear, the offset
  // form wins.
  if (!hash && !local) return kQsaOk;
  if (table->count == kQsaMaxDcsPlates) return kQsaListFull;
  // The entry is filled in place but counts only after the increment at the end, so a malformed
  // comment never adds a plate.
  Plate& plate = table->plates[table->count];
  plate = Plate{0, 0, {}};
  if (hash) {
    if (std::sscanf(hash, "#%d %d", &plate.offset, &plate.length) != 2) return kQsaUnreadableText;
    // Negative numbers are refused here because ReadPlates converts both to unsigned.
    if (plate.offset < 0 || plate.length < 0) return kQsaUnreadableText;
  } else if (std::sscanf(local, " Local %511s", plate.file) != 1 || !QsaIsPlainFileName(plate.file)) {
    return kQsaUnreadableText;
  }
  ++table->count;
  return kQsaOk;
}

// Collects plates until a line that is exactly %%EndSetup. Running out of data before it makes the
// header unreadable, as do fewer than two plates.
QsaStatus ReadHeader(SpecialFile* stream, PlateTable* table) {
  char line[kLineSize];
  for (;;) {
    uint32_t length = 0;
    QsaStatus status = stream->ReadLine(line, sizeof line, &length);
    if (status == kQsaEndOfData || (status == kQsaOk && length == 0)) return kQsaUnreadableText;
    if (status != kQsaOk && status != kQsaLongerThanBuffer) return status;
    if (std::strcmp(line, "%%EndSetup") == 0) return table->count < 2 ? kQsaUnreadableText : kQsaOk;
    const char* comment = std::strstr(line, "%%PlateFile:");
    if (comment) status = AddPlate(comment, table);
    if (status != kQsaOk) return status;
  }
}

struct ImageData {
  int32_t width, height, bits, format;
  char marker[kLineSize];
};

// The seven numbers of an %ImageData comment and the data marker after the first double quote.
QsaStatus ParseImageData(const char* comment, QsaPixmap* pixmap, ImageData* data) {
  int32_t unused[3];
  // In the format, %% stands for a single percent sign, which is why the caller searches for
  // "%ImageData:" and passes the text from there.
  if (std::sscanf(comment, "%%ImageData: %d %d %d %d %d %d %d", &data->width, &data->height, &data->bits,
                  &unused[0], &unused[1], &unused[2], &data->format) != 7)
    return kQsaUnreadableText;
  if (data->width <= 0 || data->height <= 0) return kQsaUnreadableText;
  // An empty pixmap takes its size from the first plate. Later plates find it allocated and must
  // match that size in the check below.
  if (pixmap->height == 0 && pixmap->width == 0 && !pixmap->lockedData) {
    QsaStatus status = QsaAllocPixmap(&pixmap, data->height, data->width, pixmap->extraChannels,
                                      pixmap->colorSpace, 8);
    if (status != kQsaOk) return status;
  }
  if (data->width != pixmap->width || data->height != pixmap->height || data->bits != 8 ||
      (data->format != kBinaryData && data->format != kHexData))
    return kQsaUnreadableText;
  data->marker[0] = 0;
  if (const char* quote = std::strchr(comment, '"')) {
    // Reads up to white space and then cuts at the closing quote, so "beginimage" in quotes
    // becomes beginimage. Without a quote the marker stays empty, and the caller never matches an
    // empty marker.
    std::sscanf(quote + 1, "%511s", data->marker);
    if (char* end = std::strchr(data->marker, '"')) *end = 0;
  }
  return kQsaOk;
}

// Checks that the whole plate fits before reading any of it: at position 1000 with end 5000, a
// count of 4000 passes and 4001 fails. Testing position > end first keeps the subtraction from
// wrapping.
QsaStatus ReadBinarySamples(SpecialFile* stream, uint8_t* out, uint32_t step, uint32_t count, uint32_t end) {
  uint32_t position = 0;
  stream->GetPosition(&position);
  if (position > end || end - position < count) return kQsaDecodeFailed;
  // Each sample is stored inverted, 0 as 255 and 255 as 0. The step skips the other plates'
  // channels in the interleaved pixels.
  for (uint32_t i = 0; i < count; ++i, out += step) {
    int byte = stream->ReadByte();
    if (byte < 0) return kQsaDecodeFailed;
    *out = uint8_t(255 - byte);
  }
  return kQsaOk;
}

QsaStatus ReadHexSamples(SpecialFile* stream, uint8_t* out, uint32_t step, uint32_t count) {
  auto* filter = new (std::nothrow) ASCIIHexDecode(stream, 1);
  if (!filter) return kQsaOutOfMemory;
  filter->SetBuffer(nullptr, 0);
  QsaStatus status = kQsaOk;
  for (uint32_t i = 0; i < count && status == kQsaOk; ++i, out += step) {
    uint8_t byte = 0;
    uint32_t got = 0;
    status = filter->Read(1, &got, &byte);
    if (status == kQsaOk && got != 1) status = kQsaEndOfData;
    *out = uint8_t(255 - byte);
  }
  // Errors leave the loop through its condition rather than by returning, so the filter is
  // released on every path after its allocation.
  filter->Release();
  return status;
}

// Writes one plate as one channel of interleaved pixels: with a pixel size of 4, channel 2 fills
// bytes 2, 6, 10 and so on. The lock object lives until the sample reader returns, which covers
// the whole time out is in use.
QsaStatus ReadSamples(SpecialFile* stream, QsaPixmap* pixmap, int32_t channel, const ImageData& data,
                      uint32_t end) {
  QsaPixmapDataLock lock(pixmap);
  uint8_t* out = lock.get() + channel;
  uint32_t step = uint32_t(QsaGetPixmapPixelSize(pixmap));
  uint32_t count = uint32_t(data.width) * uint32_t(data.height);
  if (data.format == kBinaryData) return ReadBinarySamples(stream, out, step, count, end);
  return ReadHexSamples(stream, out, step, count);
}

}  // namespace

// Scans line by line for the image data comment and then for the marker line it announced; the
// samples start right after that line. The comment must come first, since until then the marker is
// empty and cannot match.
QsaStatus QsaReadDcsPlate(SpecialFile* stream, QsaPixmap** pixmap, int32_t channel, uint32_t endOffset) {
  if (!stream || !pixmap || !*pixmap) return kQsaBadArgument;
  ImageData data{0, 0, 0, 0, {}};
  char line[kLineSize];
  for (;;) {
    uint32_t length = 0, position = 0;
    QsaStatus status = stream->ReadLine(line, sizeof line, &length);
    if (status == kQsaEndOfData || (status == kQsaOk && length == 0)) return kQsaUnreadableText;
    if (status != kQsaOk && status != kQsaLongerThanBuffer) return status;
    if (std::strstr(line, "%%BeginBinary:")) continue;
    if (const char* comment = std::strstr(line, "%ImageData:")) {
      status = ParseImageData(comment, *pixmap, &data);
      if (status != kQsaOk) return status;
      // The channel can be checked only now, because an empty pixmap has no pixel size until
      // ParseImageData has allocated it.
      if (channel < 0 || channel >= QsaGetPixmapPixelSize(*pixmap)) return kQsaBadArgument;
    } else if (data.marker[0] && std::strcmp(line, data.marker) == 0) {
      return ReadSamples(stream, *pixmap, channel, data, endOffset);
    }
    stream->GetPosition(&position);
    // Keeps the search from running on into whatever follows this plate in the same file.
    if (position > endOffset) return kQsaDecodeFailed;
  }
}

namespace {

// A plate in a file of its own: the file named, in the DCS file's folder.
QsaStatus ReadPlateFile(const char* dcsPath, const Plate& plate, QsaPixmap** pixmap, int32_t channel) {
  char path[kQsaPathSize];
  std::snprintf(path, sizeof path, "%s", dcsPath);
  // The path starts as the DCS file's own, so replacing just the name keeps the folder.
  QsaReplaceFileName(path, plate.file);
  SpecialQsaFile stream;
  stream.Init(path);
  QsaStatus status = stream.SetBuffer(nullptr, 65536);
  if (status == kQsaOk) status = QsaOpenSpecialFile(&stream, kQsaStreamRead);
  uint32_t size = 0;
  if (status == kQsaOk) status = stream.GetSize(&size);
  // The plate fills its file, so the file size serves as the end offset.
  if (status == kQsaOk) status = QsaReadDcsPlate(&stream, pixmap, channel, size);
  QsaCloseSpecialFile(&stream);
  return status;
}

// The order of plates in the header decides the channel: plate k goes to channel k. The first
// failure ends the loop, and so does any status but kQsaOk from the progress callback.
QsaStatus ReadPlates(SpecialFile* stream, const char* path, const PlateTable& table, QsaPixmap** pixmap,
                     QsaProgressProc progress, void* userData) {
  for (int k = 0; k < table.count; ++k) {
    const Plate& plate = table.plates[k];
    QsaStatus status = kQsaOk;
    if (plate.file[0]) {
      status = ReadPlateFile(path, plate, pixmap, k);
    } else {
      status = stream->Seek(plate.offset, kQsaFromStart);
      // Both values are between 0 and 2^31 - 1, so their unsigned sum is at most 2^32 - 2 and
      // cannot wrap.
      uint32_t end = uint32_t(plate.offset) + uint32_t(plate.length);
      if (status == kQsaOk) status = QsaReadDcsPlate(stream, pixmap, k, end);
    }
    // Progress runs up to 65535: four plates report 16383, 32767, 49151 and 65535.
    if (status == kQsaOk && progress) status = progress(userData, uint32_t(uint64_t(k + 1) * 65535 / table.count));
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

// The header is read first because the plate count decides the colour space. That and the extra
// channel count must be in the pixmap before the plates are read, as the first plate allocates the
// samples from them.
QsaStatus ReadDcs(SpecialFile* stream, const char* path, QsaPixmap** pixmap, QsaProgressProc progress,
                  void* userData) {
  QsaStatus status = stream->Seek(0, kQsaFromStart);
  if (status == kQsaOk) status = FindPostScript(stream);
  PlateTable table;
  if (status == kQsaOk) status = ReadHeader(stream, &table);
  if (status != kQsaOk) return status;
  (*pixmap)->colorSpace = NColorSpace(table.count);
  (*pixmap)->extraChannels = 0;
  return ReadPlates(stream, path, table, pixmap, progress, userData);
}

}  // namespace

// Creates a pixmap when *inOut is null, otherwise fills the one given. On failure either one is
// disposed of and *inOut set to null, so a caller must not keep another pointer to the pixmap it
// passed in.
QsaStatus QsaReadEpsFile(QsaPixmap** inOut, const char* path, QsaProgressProc progress, void* userData) {
  if (!inOut) return kQsaBadArgument;
  if (!*inOut) *inOut = QsaNewPixmap();
  if (!*inOut) return kQsaOutOfMemory;
  SpecialQsaFile stream;
  stream.Init(path);
  QsaStatus status = path ? stream.SetBuffer(nullptr, 65536) : QsaStatus{kQsaNullPath};
  if (status == kQsaOk) status = QsaOpenSpecialFile(&stream, kQsaStreamRead);
  if (status == kQsaOk) status = ReadDcs(&stream, path, inOut, progress, userData);
  QsaCloseSpecialFile(&stream);
  if (status != kQsaOk) {
    QsaDisposePixmap(*inOut);
    *inOut = nullptr;
  }
  return status;
}
