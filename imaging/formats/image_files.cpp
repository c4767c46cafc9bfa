/*
 * Reads image files whole or reduced, reports their size, colour space and embedded profile, and
 * writes pixmaps. Calls that take a path detect the file kind first; the pixels of TIFF, EPS and
 * scaled JPEG files come from their own modules, the others through a TImageReader in the order
 * Open, ReadHeader, pixels, Finish, with Close and Release left to a destructor. Reduced reads
 * keep chosen source pixels unchanged, without averaging, in a pixmap no larger than the source.
 */
#include "imaging/formats/image_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/memory.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/file_system.h"
#include "imaging/formats/dcs_files.h"
#include "imaging/formats/jpeg_files.h"
#include "imaging/formats/pixmap_lock.h"
#include "imaging/formats/read_stream.h"
#include "imaging/formats/tiff_files.h"

namespace {

// A reader over a stream, closed and released on every path.
class ReaderOn {
 public:
  // A stream that failed to open (streamStatus) is not read.
  ReaderOn(int32_t kind, SpecialFile* stream, QsaStatus streamStatus = kQsaOk) {
    status_ = QsaNewImageReader(kind, &reader_);
    // The factory answers ok with a null reader when memory runs out; without this step Open would
    // be called through a null pointer.
    if (status_ == kQsaOk && !reader_) status_ = kQsaOutOfMemory;
    // Taken over only after the reader is made, so a kind without reader is reported ahead of a
    // stream that failed to open.
    if (status_ == kQsaOk) status_ = streamStatus;
    if (status_ == kQsaOk) status_ = reader_->Open(stream, &kindInfo_);
  }
  ~ReaderOn() {
    // The reader is null when the factory made none. Otherwise Close runs even if Open failed or
    // was skipped, so a reader's Close has to cope with never having been opened.
    if (!reader_) return;
    reader_->Close();
    reader_->Release();
  }
  // A copy would close and release the same reader twice.
  ReaderOn(const ReaderOn&) = delete;
  ReaderOn& operator=(const ReaderOn&) = delete;

  QsaStatus status() const { return status_; }
  TImageReader* reader() const { return reader_; }

 private:
  TImageReader* reader_ = nullptr;
  QsaImageKindInfo kindInfo_{-1, nullptr};
  QsaStatus status_ = kQsaOk;
};

// A reader with its stream open on a path.
class OpenReader {
 public:
  OpenReader(int32_t kind, const char* path) : stream_(path), reader_(kind, stream_.get(), stream_.status()) {}
  QsaStatus status() const { return reader_.status(); }
  TImageReader* reader() const { return reader_.reader(); }

 private:
  // Must stay declared before reader_: members are destroyed in reverse order, so the reader is
  // closed while its stream still exists.
  QsaReadStream stream_;
  ReaderOn reader_;
};

// Decodes straight into the pixmap's own data, one row per call, so the pixmap must already be
// allocated with the size and channels of info. The first failure or non-zero progress answer ends
// the read and is returned.
QsaStatus ReadRowsInto(TImageReader* reader, const QsaImageInfo& info, QsaPixmap* pixmap, QsaProgressProc progress,
                       void* userData) {
  QsaPixmapDataLock lock(pixmap);
  size_t rowBytes = size_t(QsaGetPixmapPixelSize(pixmap)) * size_t(pixmap->width);
  uint8_t* row = lock.get();
  for (uint32_t r = 0; r < info.height; ++r, row += rowBytes) {
    QsaStatus status = reader->ReadRows(row, 1);
    // The product needs 64 bits: from 65538 rows on, the row count times 65535 no longer fits in
    // 32. The last row reports exactly 65535.
    if (status == kQsaOk && progress) status = progress(userData, uint32_t(uint64_t(r + 1) * 65535 / info.height));
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

// Fits W x H into maxWidth x maxHeight keeping the aspect ratio.
void FitSize(int32_t w, int32_t h, int32_t maxWidth, int32_t maxHeight, int32_t* width, int32_t* height) {
  *width = w;
  *height = h;
  // The width limit comes first, then the height limit on its result: 4000 x 3000 into 800 x 500
  // gives 800 x 600, then 666 x 500. The second step goes back to the original size, so the
  // rounding of the first is not carried on.
  if (maxWidth < w) {
    *width = maxWidth;
    *height = int32_t(int64_t(maxWidth) * h / w);
  }
  if (maxHeight < *height) {
    *width = int32_t(int64_t(maxHeight) * w / h);
    *height = maxHeight;
  }
}

// Of source positions (rows or columns), those kept: for each target
// position the first whose accumulated position (p x target / source,
// summed) reaches it.
std::vector<uint32_t> KeptPositions(uint32_t source, uint32_t target) {
  std::vector<uint32_t> kept;
  kept.reserve(target);
  double step = double(target) / source, at = 0.0;
  // Source 5 and target 2 give a step of 0.4 and the sums 0, 0.4, 0.8, 1.2, so positions 0 and 3
  // are kept. The target must not exceed the source: with a step above 1 the whole part could jump
  // past the next index, and nothing more would be kept.
  for (uint32_t p = 0; p < source && kept.size() < target; ++p, at += step)
    if (uint32_t(at) == kept.size()) kept.push_back(p);
  return kept;
}

// The pixmap (re)allocated at the smaller of the source's size and the
// size preset in it.
QsaStatus AllocReduced(uint32_t sourceWidth, uint32_t sourceHeight, QsaPixmap* pixmap, icColorSpaceSignature space,
                       int32_t extraChannels, int32_t bitsPerSample) {
  // Each axis is capped by itself, which gives KeptPositions the target no larger than the source
  // that it needs. A negative preset counts as 0 and leads to an empty picture.
  uint32_t width = std::min<uint32_t>(sourceWidth, uint32_t(std::max(pixmap->width, 0)));
  uint32_t height = std::min<uint32_t>(sourceHeight, uint32_t(std::max(pixmap->height, 0)));
  return QsaAllocPixmap(&pixmap, int32_t(height), int32_t(width), extraChannels, space, bitsPerSample);
}

// The rows of a reader as a source for reduced reading, one row held at a
// time; after a failure, which is kept, the rows are 0.
struct ReaderRows {
  TImageReader* reader;
  uint8_t* row;
  size_t rowBytes;
  QsaStatus status;
};

// The readRow callback cannot report an error and must not return null. QsaReadReduced therefore
// goes on over blank rows after a failure, and ReadRowsReduced picks up the kept status
// afterwards.
const uint8_t* ReaderRow(void* context) {
  auto* rows = static_cast<ReaderRows*>(context);
  if (rows->status == kQsaOk) rows->status = rows->reader->ReadRows(rows->row, 1);
  if (rows->status != kQsaOk) std::memset(rows->row, 0, rows->rowBytes);
  return rows->row;
}

// The reader's rows one after another through QsaReadReduced.
QsaStatus ReadRowsReduced(TImageReader* reader, const QsaImageInfo& info, int32_t extra, QsaPixmap* pixmap,
                          QsaProgressProc progress, void* userData) {
  ReaderRows rows{reader, nullptr, size_t(info.width) * size_t(info.channels), kQsaOk};
  rows.row = static_cast<uint8_t*>(QsaAllocMemory(rows.rowBytes));
  if (!rows.row) return kQsaOutOfMemory;
  QsaReducedSource source{info.width, info.height, uint32_t(info.channels), nullptr, &rows, ReaderRow};
  QsaStatus status = QsaReadReduced(&source, pixmap, info.colorSpace, extra, info.bitsPerSample, progress, userData);
  // QsaReadReduced knows only of failed allocation and of a stop by progress; a decoding failure
  // shows up here alone.
  if (status == kQsaOk) status = rows.status;
  QsaFreeMemory(rows.row);
  return status;
}

// The kept pixels placed by the reader as its passes deliver them.
QsaStatus ReadPassesReduced(TImageReader* reader, const QsaImageInfo& info, int32_t extra, QsaPixmap* pixmap,
                            QsaProgressProc progress, void* userData) {
  QsaStatus status = AllocReduced(info.width, info.height, pixmap, info.colorSpace, extra, info.bitsPerSample);
  // An empty target ends as a success without a call to ReadKept.
  if (status != kQsaOk || pixmap->width == 0 || pixmap->height == 0) return status;
  const std::vector<uint32_t> rows = KeptPositions(info.height, uint32_t(pixmap->height));
  const std::vector<uint32_t> columns = KeptPositions(info.width, uint32_t(pixmap->width));
  QsaPixmapDataLock lock(pixmap);
  return reader->ReadKept({rows.data(), uint32_t(rows.size()), columns.data(), uint32_t(columns.size())},
                          lock.get(), progress, userData);
}

}  // namespace

QsaStatus QsaReadPixmapReducedFromStream(int32_t kind, SpecialFile* stream, QsaPixmap* pixmap,
                                         QsaProgressProc progress, void* userData) {
  ReaderOn open(kind, stream);
  QsaStatus status = open.status();
  QsaImageInfo info{};
  if (status == kQsaOk) status = open.reader()->ReadHeader(&info);
  // Channels beyond those of the colour space: 4 channels in a 3-channel space leave 1 extra. A
  // negative result means the header names fewer channels than its space needs, and the file is
  // refused below.
  int32_t extra = info.channels - QsaColorSpaceChannels(info.colorSpace);
  if (status == kQsaOk && (extra < 0 || info.width == 0)) status = kQsaUnreadableText;
  if (status == kQsaOk)
    status = (open.reader()->DeliversPasses() ? ReadPassesReduced : ReadRowsReduced)(open.reader(), info, extra,
                                                                                    pixmap, progress, userData);
  if (status == kQsaOk) status = open.reader()->Finish();
  if (status == kQsaOk) status = QsaOrientPixmap(pixmap, info.orientation);
  if (status != kQsaOk) QsaFreeMemory(info.profileData);
  return status;
}

QsaStatus QsaReadPixmapWithReader(int32_t kind, QsaProgressProc progress, QsaPixmap** out, const char* path,
                                  void* userData) {
  QsaReadStream stream(path);
  if (stream.status() != kQsaOk) return stream.status();
  return QsaReadPixmapFromStream(kind, stream.get(), out, progress, userData);
}

// The caller's *out must be null or a valid pixmap on entry. A failed open leaves it untouched;
// any later failure disposes of it, even if the caller supplied it, and sets it to null.
QsaStatus QsaReadPixmapFromStream(int32_t kind, SpecialFile* stream, QsaPixmap** out, QsaProgressProc progress,
                                  void* userData) {
  ReaderOn open(kind, stream);
  QsaStatus status = open.status();
  if (status != kQsaOk) return status;
  QsaImageInfo info{};
  status = open.reader()->ReadHeader(&info);
  int32_t extra = info.channels - QsaColorSpaceChannels(info.colorSpace);
  // The sizes go on as int32_t, so larger values would turn negative in the allocation.
  if (status == kQsaOk && (extra < 0 || info.width > INT32_MAX || info.height > INT32_MAX))
    status = kQsaUnreadableText;
  if (status == kQsaOk)
    status = QsaAllocPixmap(out, int32_t(info.height), int32_t(info.width), extra, info.colorSpace,
                            info.bitsPerSample);
  if (status == kQsaOk) status = ReadRowsInto(open.reader(), info, *out, progress, userData);
  if (status == kQsaOk) status = open.reader()->Finish();
  if (status == kQsaOk) status = QsaOrientPixmap(*out, info.orientation);
  if (status != kQsaOk) {
    QsaFreeMemory(info.profileData);
    QsaDisposePixmap(*out);
    *out = nullptr;
  }
  return status;
}

QsaStatus QsaReadPixmapFile(const char* path, QsaPixmap** out, QsaProgressProc progress, void* userData) {
  if (!out) return kQsaBadArgument;
  *out = nullptr;
  if (!path) return kQsaNullPath;
  QsaFileKind kind = kQsaKindNone;
  // The status is not looked at: kind starts as kQsaKindNone, so if detection sets nothing, the
  // switch ends in its default.
  QsaDetectFileKind(path, &kind);
  switch (kind) {
    case kQsaKindTiff: return QsaReadTiffFile(out, path, progress, userData);
    case kQsaKindJpeg:
    case kQsaKindScitexCT:
    case kQsaKindPng:
    case kQsaKindBmp: return QsaReadPixmapWithReader(kind, progress, out, path, userData);
    case kQsaKindEps: return QsaReadEpsFile(out, path, progress, userData);
    default: return kQsaUnreadableText;
  }
}

// The results are written only when the header was read, and a null pointer among them is skipped.
QsaStatus QsaReadReaderInfo(int32_t kind, icColorSpaceSignature* space, const char* path, int32_t* width,
                            int32_t* height) {
  OpenReader open(kind, path);
  QsaStatus status = open.status();
  QsaImageInfo info{};
  if (status == kQsaOk) status = open.reader()->ReadHeader(&info);
  if (status == kQsaOk) {
    if (space) *space = info.colorSpace;
    if (width) *width = int32_t(info.width);
    if (height) *height = int32_t(info.height);
  }
  // Finish is also due after a failed header read; the reader is null only when none could be
  // made.
  if (open.reader()) open.reader()->Finish();
  return status;
}

QsaStatus QsaReadImageInfo(const char* path, icColorSpaceSignature* space, int32_t* width, int32_t* height) {
  if (!path) return kQsaNullPath;
  QsaFileKind kind = kQsaKindNone;
  QsaDetectFileKind(path, &kind);
  if (kind == kQsaKindTiff) return QsaReadTiffInfo(space, path, width, height);
  if (kind == kQsaKindJpeg || kind == kQsaKindPng) return QsaReadReaderInfo(kind, space, path, width, height);
  // BMP, Scitex CT and EPS files end here although QsaReadPixmapFile reads them;
  // QsaReadPixmapFileScaled takes this failure as its cue to read the file whole.
  return kQsaUnreadableText;
}

QsaStatus QsaReadPixmapScaledByKind(const char* path, QsaPixmap* pixmap, QsaProgressProc progress,
                                    void* userData) {
  QsaFileKind kind = kQsaKindNone;
  QsaDetectFileKind(path, &kind);
  QsaStatus status = kQsaUnreadableText;
  if (kind == kQsaKindTiff) status = QsaReadTiffScaled(pixmap, path, progress, userData);
  if (kind == kQsaKindJpeg) status = QsaReadJpegScaled(path, pixmap, progress, userData);
  if (kind == kQsaKindPng) {
    QsaReadStream stream(path);
    status = stream.status();
    if (status == kQsaOk) status = QsaReadPixmapReducedFromStream(kind, stream.get(), pixmap, progress, userData);
  }
  // Also reached with a kind that none of the branches took, so the caller's pointer is dead after
  // every failure.
  if (status != kQsaOk) QsaDisposePixmap(pixmap);
  return status;
}

QsaStatus QsaReadPixmapFileScaled(const char* path, QsaPixmap** out, int32_t maxWidth, int32_t maxHeight,
                                  QsaProgressProc progress, void* userData) {
  if (!out) return kQsaBadArgument;
  int32_t w = 0, h = 0, width = 0, height = 0;
  // A file whose size cannot be told in advance is read whole, and the limits are then not
  // applied.
  if (QsaReadImageInfo(path, nullptr, &w, &h) != kQsaOk || w <= 0 || h <= 0)
    return QsaReadPixmapFile(path, out, progress, userData);
  FitSize(w, h, maxWidth, maxHeight, &width, &height);
  // A pixmap passed in is reused. Its width and height carry the target size to the scaled
  // readers, which allocate the data themselves.
  if (!*out) *out = QsaNewPixmap();
  if (!*out) return kQsaOutOfMemory;
  (*out)->height = height;
  (*out)->width = width;
  QsaStatus status = QsaReadPixmapScaledByKind(path, *out, progress, userData);
  // The pixmap is already disposed of by QsaReadPixmapScaledByKind; disposing of it again would
  // free it twice.
  if (status != kQsaOk) *out = nullptr;
  return status;
}

QsaStatus QsaReadImageProfile(const char* path, QsaMemFile* out) {
  if (!path || !out) return kQsaBadArgument;
  QsaFileKind kind = kQsaKindNone;
  QsaDetectFileKind(path, &kind);
  OpenReader open(kind, path);
  if (!open.reader()) return open.status();
  QsaImageInfo info{};
  // The record starts zeroed, so a failed open reports a missing profile; the cut-off status
  // appears only when the reader has set that flag.
  if (open.status() != kQsaOk || open.reader()->ReadHeader(&info) != kQsaOk || info.profileSize == 0) {
    open.reader()->Finish();
    return info.profileCutOff ? kQsaEmbeddedProfileCutOff : kQsaNoEmbeddedProfile;
  }
  uint32_t size = info.profileSize;  // Finish frees the reader's copy
  void* block = QsaAllocMemory(size);
  if (block) std::memcpy(block, info.profileData, size);
  open.reader()->Finish();
  // Tested only after Finish, so that the reader is finished whether or not the copy succeeded.
  if (!block) return kQsaOutOfMemory;
  return QsaInitMemFile(block, size, out);
}

QsaStatus QsaWritePixmapFile(const char* path, QsaPixmap* pixmap, int32_t format, QsaProgressProc progress,
                             void* userData) {
  QsaStatus status = kQsaOk;
  if (!pixmap) {
    // The order of the tests decides the answer: the pixmap is checked before its depth is read,
    // and a pixmap of another depth than 8 bits gives kQsaNotImplemented even with a null path.
    status = kQsaBadArgument;
  } else if (pixmap->bitsPerChannel != 8) {
    status = kQsaNotImplemented;
  } else if (!path) {
    return kQsaNullPath;
  } else if (format != kQsaWriteTiff && format != kQsaWriteJpeg) {
    status = kQsaUnreadableText;
  } else {
    // A file of that name is replaced only by a whole new one.
    status = QsaSaveFileWholeAt(path, [&](const char* fresh) {
      return format == kQsaWriteTiff ? QsaWriteTiffFile(pixmap, fresh, progress, userData)
                                     : QsaWriteJpegFile(pixmap, fresh, progress, userData);
    });
  }
  return status;
}

QsaStatus QsaReadReduced(QsaReducedSource* source, QsaPixmap* pixmap, icColorSpaceSignature space,
                         int32_t extraChannels, int32_t bitsPerSample, QsaProgressProc progress, void* userData) {
  QsaStatus status = AllocReduced(source->width, source->height, pixmap, space, extraChannels, bitsPerSample);
  const uint32_t width = uint32_t(pixmap->width), height = uint32_t(pixmap->height);
  if (status != kQsaOk || width == 0 || height == 0) return status;
  const std::vector<uint32_t> keptRows = KeptPositions(source->height, height);
  const std::vector<uint32_t> kept = KeptPositions(source->width, width);
  const size_t pixelBytes = source->pixelBytes;
  QsaPixmapDataLock lock(pixmap);
  uint8_t* out = lock.get();
  uint64_t stored = 0, all = uint64_t(width) * height;
  uint32_t next = 0;  // of the kept rows
  // Ends once the last kept row is stored, so the rows below it are not fetched: 5 rows reduced to
  // 2 are read up to row 3.
  for (uint32_t r = 0; r < source->height && next < keptRows.size(); ++r) {
    bool keepRow = keptRows[next] == r;
    if (source->readRow) {
      // Rows that are not kept are fetched too, since the source only moves forward.
      const uint8_t* row = source->readRow(source->context);
      // The output is packed: with 3-byte pixels and columns 0 and 3 kept, bytes 0 to 2 and 9 to
      // 11 of the row end up side by side.
      for (uint32_t k = 0; keepRow && k < kept.size(); ++k, out += pixelBytes)
        std::memcpy(out, row + kept[k] * pixelBytes, pixelBytes);
    } else {
      uint32_t column = 0;  // of the kept columns
      for (uint32_t c = 0; c < source->width; ++c) {
        // The bound is tested before kept[column], which would lie past the end once the last kept
        // column is done.
        bool keep = keepRow && column < kept.size() && kept[column] == c;
        for (size_t b = 0; b < pixelBytes; ++b) {
          // Each byte has to be drawn even if it is dropped, or the following pixels would be read
          // out of step.
          uint8_t byte = source->readByte(source->context);
          if (keep) *out++ = byte;
        }
        if (keep) ++column;
      }
    }
    if (keepRow) ++next, stored += width;
    // Asked after dropped rows as well, so a stop takes effect between kept ones. The share counts
    // stored pixels: with 2 kept rows it is 32767 after the first and 65535 after the second.
    QsaStatus answer = progress ? progress(userData, uint32_t(stored * 65535 / all)) : QsaStatus{kQsaOk};
    if (answer != kQsaOk) return answer;
  }
  return kQsaOk;
}
