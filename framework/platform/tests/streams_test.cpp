/*
 * Checks the byte streams: SpecialQsaFile over a disk file, QsaMemFile over a memory block, a
 * handle or a file, and the detection of a file's kind from its name and first bytes. The tests
 * write real files to the temporary folder, run them through a stream and compare bytes, counts
 * and status. A SpecialQsaFile is set up in a fixed order: Init with the path, SetBuffer if
 * wanted, then Open. A memory file starts from a QsaProfileLocation, which holds either a path or
 * a memory record, and is opened for one direction.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/core/system_services.h"
#include "framework/platform/c_files.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/file_system.h"
#include "framework/platform/mem_file.h"
#include "framework/platform/special_file.h"

namespace {

// The size is passed along with the bytes, so zero bytes in the contents reach the file. The
// caller deletes the file.
std::string TempFile(const char* name, const std::string& bytes) {
  char dir[256];
  EXPECT_EQ(QsaGetTempPath(dir), 0);
  std::string path = std::string(dir) + name;
  FILE* f = nullptr;
  EXPECT_EQ(QsaOpenFile(path.c_str(), kQsaFileWrite, &f), 0);
  QsaWriteFile(f, static_cast<long>(bytes.size()), nullptr, bytes.data());
  QsaCloseFile(f);
  return path;
}

std::string Contents(const std::string& path) {
  FILE* f = nullptr;
  if (QsaOpenFile(path.c_str(), kQsaFileRead, &f) != 0) return "<none>";
  long size = 0;
  char* text = QsaReadWholeFile(f, &size);
  QsaCloseFile(f);
  // The text is copied by its size, zero bytes included, before its memory is freed.
  std::string result(text, static_cast<size_t>(size));
  QsaFreeMemory(text);
  return result;
}

}  // namespace

TEST(SpecialFile, BufferedReadsEndAndSeekBack) {
  const std::string path = TempFile("qsa_stream4.bin", "abcd");
  SpecialQsaFile stream;
  stream.Init(path.c_str());
  // A buffer of 3 for a file of 4 bytes makes the read below cross a refill.
  ASSERT_EQ(stream.SetBuffer(nullptr, 3), 0);
  ASSERT_EQ(stream.Open(kQsaStreamRead), 0);
  uint32_t size = 0;
  stream.GetSize(&size);
  EXPECT_EQ(size, 4u);
  char buffer[10];
  uint32_t count = 99;
  // A read that gets some bytes succeeds with a smaller count; the end is reported by the next
  // read, which gets none.
  EXPECT_EQ(stream.Read(10, &count, buffer), 0);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  EXPECT_EQ(stream.Read(10, &count, buffer), kQsaEndOfData);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(stream.Seek(0, kQsaFromStart), 0);
  EXPECT_EQ(stream.ReadByte(), 'a');
  // From the end the offset counts backwards: 4 - 1 = 3, the position of 'd'.
  EXPECT_EQ(stream.Seek(1, kQsaFromEnd), 0);
  EXPECT_EQ(stream.ReadByte(), 'd');

  EXPECT_EQ(stream.Seek(1, kQsaFromStart), 0);
  EXPECT_EQ(stream.ReadByte(), 'b');
  // Giving the byte back moves the position from 2 to 1, so the same byte is read again.
  stream.UnreadByte('b');
  uint32_t position = 0;
  stream.GetPosition(&position);
  EXPECT_EQ(position, 1u);
  EXPECT_EQ(stream.ReadByte(), 'b');
  EXPECT_EQ(stream.Close(), 0);
  EXPECT_EQ(stream.Read(1, &count, buffer), kQsaEndOfData);
  QsaDeleteFile(path.c_str());
}

// Positions past 2 GiB, where the C library's long (32 bits on Windows)
// ends: a sparse file of 4 GiB and 12 bytes with a mark at 2 GiB + 3 and
// one at 4 GiB - 4.  The stream reaches 4 GiB: its size is that much, and
// both marks read back; the file's own size is there in 64 bits, and in a
// long only where a long holds it.
TEST(SpecialFile, PositionsPastTwoGigabytesReachTheirBytes) {
  char dir[256];
  ASSERT_EQ(QsaGetTempPath(dir), 0);
  const std::string path = std::string(dir) + "qsa_stream_big.bin";
  const int64_t size = (int64_t{1} << 32) + 12, first = (int64_t{1} << 31) + 3, second = (int64_t{1} << 32) - 4;
  // Declared after path and before stream, so on leaving the test the stream closes first, then
  // the file is deleted while path still exists.
  const struct Removed {
    const std::string& path;
    ~Removed() { QsaDeleteFile(path.c_str()); }
  } removed{path};  // also where a check stops the test
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fseeko64(f, first, SEEK_SET), 0);
  std::fwrite("past2", 1, 5, f);
  // The five bytes lie at 4294967292 to 4294967296, so reading this mark crosses the 4 GiB line.
  ASSERT_EQ(fseeko64(f, second, SEEK_SET), 0);
  std::fwrite("near4", 1, 5, f);
  // The last byte fixes the file's size; the gaps between the marks are never written.
  ASSERT_EQ(fseeko64(f, size - 1, SEEK_SET), 0);
  std::fwrite("e", 1, 1, f);
  ASSERT_EQ(std::fclose(f), 0);

  ASSERT_EQ(QsaOpenFile(path.c_str(), kQsaFileRead, &f), kQsaOk);
  int64_t large = 0;
  EXPECT_EQ(QsaGetLargeFileSize(f, &large), kQsaOk);
  EXPECT_EQ(large, size);
  long small = 0;
  // A 32-bit long could hold just the low part of the size, 12, so the call must fail instead of
  // returning that.
  EXPECT_EQ(QsaGetFileSize(f, &small), sizeof(long) > 4 ? kQsaOk : kQsaSizeFailed);
  QsaCloseFile(f);

  SpecialQsaFile stream;
  stream.Init(path.c_str());
  ASSERT_EQ(stream.SetBuffer(nullptr, 4096), kQsaOk);
  ASSERT_EQ(stream.Open(kQsaStreamRead), kQsaOk);
  uint32_t reached = 0;
  stream.GetSize(&reached);
  // The size stops at the largest 32-bit value; cut to 32 bits it would read as 12.
  EXPECT_EQ(reached, UINT32_MAX);
  char bytes[5] = {};
  uint32_t count = 0;
  for (const auto& mark : {std::make_pair(first, "past2"), std::make_pair(second, "near4")}) {
    // Seek takes a signed 32-bit offset, so 2147483651 is passed as -2147483645 and has to be
    // taken as unsigned when counting from the start.
    ASSERT_EQ(stream.Seek(int32_t(uint32_t(mark.first)), kQsaFromStart), kQsaOk);
    EXPECT_EQ(stream.Read(5, &count, bytes), kQsaOk);
    EXPECT_EQ(std::string(bytes, count), mark.second);
  }
  stream.Close();
}

TEST(SpecialFile, ReadLine) {
  // "\r\n" and "\n\r" each end one line, but "\r\r" ends two, which gives the empty line between x
  // and y.
  const std::string path = TempFile("qsa_lines.txt", std::string("a\r\nb\n\rc") + "\nx\r\ry\nabcdef\n");
  SpecialQsaFile stream;
  stream.Init(path.c_str());
  ASSERT_EQ(stream.Open(kQsaStreamRead), 0);  // unbuffered
  char line[8];
  uint32_t length = 0;
  const char* expected[] = {"a", "b", "c", "x", "", "y"};
  for (const char* e : expected) {
    ASSERT_EQ(stream.ReadLine(line, sizeof line, &length), 0);
    EXPECT_STREQ(line, e);
  }
  // Three bytes hold two characters and the terminator; the length counts the characters alone.
  EXPECT_EQ(stream.ReadLine(line, 3, &length), kQsaLongerThanBuffer);
  EXPECT_EQ(length, 2u);
  EXPECT_STREQ(line, "ab");  // always terminated
  EXPECT_EQ(stream.ReadLine(line, sizeof line, &length), 0);
  EXPECT_STREQ(line, "cdef");  // the rest stayed in the stream
  // The final line break closes "abcdef" and does not open another, empty line.
  EXPECT_EQ(stream.ReadLine(line, sizeof line, &length), kQsaEndOfData);
  EXPECT_EQ(length, 0u);
  stream.Close();
}

TEST(SpecialFile, BufferedWritesKeepBytesBehindASeek) {
  char dir[256];
  QsaGetTempPath(dir);
  const std::string path = std::string(dir) + "qsa_written.bin";
  {
    SpecialQsaFile stream;
    stream.Init(path.c_str());
    // The first ten bytes fit the 16-byte buffer, so the seek and the overwrite below happen
    // before the buffer has ever filled up.
    ASSERT_EQ(stream.SetBuffer(nullptr, 16), 0);
    ASSERT_EQ(stream.Open(kQsaStreamWrite), 0);
    uint32_t count = 0;
    EXPECT_EQ(stream.Write(10, &count, "0123456789"), 0);
    // Going back to 2 and writing "xy" replaces bytes 2 and 3; the end stays at 10 although the
    // position is then 4.
    EXPECT_EQ(stream.Seek(2, kQsaFromStart), 0);
    EXPECT_EQ(stream.Write(2, &count, "xy"), 0);
    uint32_t size = 0;
    stream.GetSize(&size);
    EXPECT_EQ(size, 10u);
    // Without this seek the letters would start at 4 and overwrite "456789".
    EXPECT_EQ(stream.Seek(10, kQsaFromStart), 0);
    EXPECT_EQ(stream.Write(20, &count, "abcdefghijklmnopqrst"), 0);  // passes through a full buffer
    EXPECT_EQ(count, 20u);
  }  // the destructor flushes and closes
  // The contents are compared after the block, because buffered bytes are sure to be in the file
  // only once the stream is gone.
  EXPECT_EQ(Contents(path), "01xy456789abcdefghijklmnopqrst");
  QsaDeleteFile(path.c_str());

  SpecialQsaFile missing;
  missing.Init("");
  EXPECT_EQ(missing.Open(kQsaStreamRead), kQsaOpenFailed);
  uint32_t count = 0;
  char byte;
  // A stream whose Open failed answers kQsaNoOpenFile, unlike the closed one in the first test,
  // which reports the end of data.
  EXPECT_EQ(missing.Read(1, &count, &byte), kQsaNoOpenFile);
  TFile base;
  EXPECT_EQ(base.Read(1, &count, &byte), kQsaNotImplemented);
}

TEST(SpecialFile, ReferenceCounted) {
  // Made with new because the last Release deletes it. The count starts at 1, and the extra count
  // is always one less than the full count here.
  auto* stream = new SpecialQsaFile;
  EXPECT_EQ(stream->AddRef(), 2);
  EXPECT_EQ(stream->GetExtraRefCount(), 1);
  EXPECT_EQ(stream->Release(), 1);
  EXPECT_EQ(stream->Release(), 0);  // the last reference deletes it
}

TEST(MemFile, ReadWriteAndBounds) {
  uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  QsaProfileLocation location;
  // The location refers to block without copying it: the writes below are checked in block itself.
  QsaInitMemoryLocation(block, sizeof block, &location);
  EXPECT_FALSE(QsaIsFilePath(&location));
  // A zero-filled location is of the path kind, so one character makes it a file path.
  QsaProfileLocation path{};
  path.path[0] = 'a';
  EXPECT_TRUE(QsaIsFilePath(&path));
  EXPECT_FALSE(QsaIsFilePath(nullptr));

  QsaMemFile* reader = nullptr;
  ASSERT_EQ(QsaOpenMemFile(&location, kQsaMemRead, &reader), 0);
  // The mode is kept in the location's own record.
  EXPECT_EQ(location.memory.Record().mode, kQsaMemRead);
  uint8_t out[10];
  uint32_t count = 0;
  EXPECT_EQ(QsaWriteMemFile(reader, 1, &count, out), kQsaMemFileWrongWay);
  EXPECT_EQ(QsaSeekMemFile(reader, 4, true), 0);
  // From 4 only 4 of the 8 bytes are left. They are delivered, yet the status is kQsaShortRead,
  // where SpecialQsaFile reports success for a partial read.
  EXPECT_EQ(QsaReadMemFile(reader, 10, &count, out), kQsaShortRead);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(QsaReadMemFile(reader, 1, &count, out), kQsaShortRead);
  EXPECT_EQ(count, 0u);
  QsaCloseMemFile(reader);

  QsaMemFile* writer = nullptr;
  ASSERT_EQ(QsaOpenMemFile(&location, kQsaMemWrite, &writer), 0);
  EXPECT_EQ(QsaReadMemFile(writer, 1, &count, out), kQsaMemFileWrongWay);
  EXPECT_EQ(QsaSeekMemFile(writer, 9, true), kQsaSeekFailed);  // past the end
  EXPECT_EQ(QsaSeekMemFile(writer, -1, true), kQsaSeekFailed);
  EXPECT_EQ(QsaSeekMemFile(writer, 6, true), 0);
  // 6 + 3 passes the end at 8, so the write is refused as a whole and the position stays at 6,
  // where the next write starts.
  EXPECT_EQ(QsaWriteMemFile(writer, 3, &count, "abc"), kQsaShortWrite);
  EXPECT_EQ(block[6], 7);  // nothing written
  EXPECT_EQ(QsaWriteMemFile(writer, 2, &count, "ab"), 0);
  EXPECT_EQ(block[7], 'b');
  // With false the offset counts from the current position: 8 + 1 is past the end. With true it
  // counts from the start.
  EXPECT_EQ(QsaSeekMemFile(writer, 1, false), kQsaSeekFailed);
  uint32_t size = 0;
  EXPECT_EQ(QsaGetMemFileSize(writer, &size), 0);
  EXPECT_EQ(size, 8u);
  QsaCloseMemFile(writer);
  EXPECT_EQ(QsaReadMemFile(nullptr, 1, &count, out), kQsaBadArgument);
}

// A path whose first bytes are those a memory file starts with is still a
// path: it opens the file of that name, and an unterminated one opens nothing.
TEST(MemFile, APathThatStartsLikeAMemoryFileIsAPath) {
  // Four bytes for the value and a zero that ends the string.
  char magic[5] = {};
  const uint32_t value = kQsaMemFileMagic;
  std::memcpy(magic, &value, 4);
  const std::string name = std::string(magic) + "_memfile_test.bin";
  // The name is relative, since a folder in front would move the magic bytes away from the start
  // of the path.
  std::FILE* file = std::fopen(name.c_str(), "wb");
  ASSERT_NE(file, nullptr) << name;
  std::fputs("path", file);
  std::fclose(file);
  QsaProfileLocation location{};
  std::memcpy(location.path, name.c_str(), name.size());
  EXPECT_TRUE(QsaIsFilePath(&location));
  QsaMemFile* reader = nullptr;
  ASSERT_EQ(QsaOpenMemFile(&location, kQsaMemRead, &reader), kQsaOk);
  char text[8] = {};
  uint32_t count = 0;
  EXPECT_EQ(QsaReadMemFile(reader, 4, &count, text), kQsaOk);
  EXPECT_STREQ(text, "path");
  QsaCloseMemFile(reader);
  std::remove(name.c_str());
  // Every byte of the path is filled, so no terminator is left; opening must notice this before
  // using the path as a string.
  std::memset(location.path, 'x', sizeof location.path);
  EXPECT_EQ(QsaOpenMemFile(&location, kQsaMemRead, &reader), kQsaBadArgument);
  // A failed open resets the pointer, which still held the file closed above.
  EXPECT_EQ(reader, nullptr);
}

// True when code can fill a location's memory record in place (as
// QsaInitMemFile's record, or by assignment), which leaves the kind as it
// was: a zero-filled location would stay a path made of the record's bytes.
template <typename T, typename = void>
struct RecordFilledInPlace : std::false_type {};
// Chosen if the call in decltype compiles for T; it is never run, so the null arguments do no
// harm.
template <typename T>
struct RecordFilledInPlace<T, std::void_t<decltype(QsaInitMemFile(nullptr, 0, &std::declval<T&>().memory))>>
    : std::true_type {};
template <typename T, typename = void>
struct RecordAssignedInPlace : std::false_type {};
// Chosen if a QsaMemFile can be assigned to T's memory member; otherwise the false case above
// applies.
template <typename T>
struct RecordAssignedInPlace<T, std::void_t<decltype(std::declval<T&>().memory = std::declval<QsaMemFile&>())>>
    : std::true_type {};

// A memory location is made only by the calls that set its kind with its
// record; a location whose kind says memory without such a record, or whose
// kind is none of the kinds, is refused rather than read or written.
TEST(MemFile, OnlyTheInitialisersMakeAMemoryLocation) {
  EXPECT_FALSE(RecordFilledInPlace<QsaProfileLocation>::value);
  EXPECT_FALSE(RecordAssignedInPlace<QsaProfileLocation>::value);

  uint8_t block[4] = {};
  QsaMemFile record;
  QsaInitMemFile(block, sizeof block, &record);
  // All four start zero-filled, so kindOnly differs from an untouched location in nothing but its
  // kind.
  QsaProfileLocation made{}, set{}, kindOnly{}, noKind{};
  QsaInitMemoryLocation(block, sizeof block, &made);
  QsaSetMemoryLocation(record, &set);
  kindOnly.kind = QsaLocationKind::kMemory;
  noKind.kind = static_cast<QsaLocationKind>(7);
  const struct {
    const char* what;
    QsaProfileLocation* location;
    QsaStatus status;
  } cases[] = {{"initialised", &made, kQsaOk},
               {"set from a record", &set, kQsaOk},
               {"kind without a record", &kindOnly, kQsaBadArgument},
               {"no kind of location", &noKind, kQsaBadArgument}};
  for (const auto& c : cases) {
    QsaMemFile* opened = nullptr;
    // A refused location must leave opened null; the close at the end of the loop is given that
    // null as well.
    EXPECT_EQ(QsaOpenMemFile(c.location, kQsaMemWrite, &opened), c.status) << c.what;
    EXPECT_EQ(opened != nullptr, c.status == kQsaOk) << c.what;
    uint32_t count = 0;
    if (opened) EXPECT_EQ(QsaWriteMemFile(opened, 4, &count, "abcd"), kQsaOk) << c.what;
    QsaCloseMemFile(opened);
  }
  // Both accepted locations refer to block, so the bytes written through them end up here.
  EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
  EXPECT_FALSE(QsaIsFilePath(&noKind));
}

TEST(MemFile, HandlesAndPaths) {
  QsaHandle handle = QsaAllocHandle(4);
  QsaMemFile record;
  // There is no data pointer, just a size of 4; the handle set next supplies the memory.
  QsaInitMemFile(nullptr, 4, &record);
  record.dataHandle = handle;
  uint32_t count = 0;
  EXPECT_EQ(QsaWriteMemFile(&record, 4, &count, "wxyz"), 0);
  EXPECT_EQ(QsaGetLockCount(handle), 0u);  // unlocked after each access
  EXPECT_EQ(std::memcmp(QsaLockHandle(handle), "wxyz", 4), 0);
  QsaUnlockHandle(handle);
  QsaFreeMemory(handle);

  const std::string path = TempFile("qsa_memfile.bin", "hello");
  QsaMemFile* file = nullptr;
  // The same calls work on a disk file: a zero-filled location is a path, and opening it gives a
  // QsaMemFile that reads the file.
  QsaProfileLocation location{};
  std::snprintf(location.path, sizeof location.path, "%s", path.c_str());
  ASSERT_EQ(QsaOpenMemFile(&location, kQsaMemRead, &file), 0);
  char out[8];
  EXPECT_EQ(QsaReadMemFile(file, 5, &count, out), 0);
  EXPECT_EQ(std::string(out, 5), "hello");
  uint32_t size = 0;
  QsaGetMemFileSize(file, &size);
  EXPECT_EQ(size, 5u);
  QsaCloseMemFile(file);
  QsaDeleteFile(path.c_str());
  std::snprintf(location.path, sizeof location.path, "%s", "no such folder/x");
  EXPECT_EQ(QsaOpenMemFile(&location, kQsaMemRead, &file), kQsaOpenFailed);
  EXPECT_EQ(file, nullptr);
}

TEST(FileKinds, Table) {
  const char* extension = nullptr;
  EXPECT_EQ(QsaFindFileKind(4, &extension), 0);
  // A kind can have several extensions: 4 is reported as "icm", while "x.icc" below maps to 4 too.
  EXPECT_STREQ(extension, "icm");
  EXPECT_EQ(QsaFindFileKind(99, &extension), kQsaNoFilterForKind);
  // A dot in a folder name does not count and case is ignored. A name without a dot has no kind
  // (-1), but one ending in a dot has kind 7.
  struct { const char* path; QsaFileKind kind; } cases[] = {
      {"C:\\dir.tif\\name", -1}, {"Image.TIFF", 0}, {"a.jpeg", 2}, {"noext", -1},
      {"dot.", 7},               {"x.icc", 4},      {"x.unknown", -1}, {"/d/x.Cxf", 32}};
  for (auto& c : cases) EXPECT_EQ(QsaFileKindFromExtension(c.path), c.kind) << c.path;
}

TEST(FileKinds, Detection) {
  std::string profile(128, '\0');
  // An ICC profile has the signature "acsp" at offset 36 of its 128-byte header.
  profile.replace(36, 4, "acsp");
  std::string scitex(100, ' ');
  scitex.replace(80, 2, "CT");
  // Contents win over the extension: chart.eps with TIFF bytes is a TIFF. The extension decides
  // where the bytes tell nothing, as for plain.eps. Contents with zero bytes are given with a
  // length, since a plain literal would end at the first zero.
  struct { const char* name; std::string bytes; QsaFileKind kind; } cases[] = {
      {"chart.eps", std::string("II*\0rest", 8), kQsaKindTiff},
      {"big.tif", std::string("MM\0*", 4), kQsaKindTiff},
      {"page.ps", "plain words\n", kQsaKindPostScript},
      {"page.dat", "%!PS-Adobe-3.0\n", kQsaKindPostScript},
      {"fig.dat", "%!PS-Adobe-3.0 EPSF-3.0\n", kQsaKindEps},
      {"dos.dat", "\xC5\xD0\xD3\xC6....", kQsaKindEps},
      {"plain.eps", "anything", kQsaKindEps},
      {"doc.dat", "%PDF-1.4", kQsaKindPdf},
      {"photo.dat", "\xFF\xD8\xFF\xE0", kQsaKindJpeg},
      {"zeros.dat", std::string(256, '\0'), kQsaKindPict},
      {"p.dat", profile, kQsaKindProfile},
      {"s.dat", scitex, kQsaKindScitexCT},
      {"i.dat", "\x89PNG\r\n", kQsaKindPng},
      {"b.dat", std::string("BM\x10\0\0\0\0\0\0\0", 10), kQsaKindBmp},
      {"g.dat", "GIF89a", kQsaKindGif},
      {"c.dat", "<?xml version=\"1.0\"?><cc:CXF>", kQsaKindCxf},
      {"x.dat", "<?xml version=\"1.0\"?><root/>", kQsaKindXml},
      {"t.txt", "just some words", kQsaKindText},
  };
  for (auto& c : cases) {
    const std::string path = TempFile(c.name, c.bytes);
    // The start value matches no kind expected here, so a call that leaves it unset fails the
    // check.
    QsaFileKind kind = -99;
    EXPECT_EQ(QsaDetectFileKind(path.c_str(), &kind), 0) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    QsaDeleteFile(path.c_str());
  }

  QsaFileKind kind = -99;
  // When the contents cannot be read, the status reports the failure, but the kind is still set
  // from the extension; the empty file below behaves the same way.
  EXPECT_EQ(QsaDetectFileKind("no such folder/x.png", &kind), kQsaOpenFailed);
  EXPECT_EQ(kind, kQsaKindPng);
  const std::string empty = TempFile("empty.jpg", "");
  EXPECT_EQ(QsaDetectFileKind(empty.c_str(), &kind), kQsaShortRead);
  EXPECT_EQ(kind, kQsaKindJpeg);
  QsaDeleteFile(empty.c_str());
}
