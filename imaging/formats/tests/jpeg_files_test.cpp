// JPEG files: the decoder's marker collection, the reader against files of
// independent tools, the writer against independent readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform/file_kinds.h"
#include "imaging/formats/color_document.h"
#include "imaging/formats/image_files.h"
#include "imaging/formats/image_readers.h"
#include "imaging/formats/jpeg_codec.h"
#include "imaging/formats/jpeg_files.h"
#include "imaging/formats/read_stream.h"
#include "imaging/formats/tests/image_test_files.h"

using namespace imaging_test;

namespace {

// Profiles of Debian's icc-profiles-free.
std::string ProfilePath(const std::string& name) { return "/usr/share/color/icc/" + name; }

// A read position over a vector it only points to, so the vector must outlive the source that
// reads through it. The field at is the index of the next byte to hand out.
struct Bytes {
  const std::vector<uint8_t>* data;
  size_t at;
};

// Gives a byte as 0 to 255, so a 0xFF in the file stays distinct from the -1 that means the end.
// At the end the position does not move, so further calls keep answering -1.
int NextByte(void* stream) {
  auto* b = static_cast<Bytes*>(stream);
  return b->at < b->data->size() ? (*b->data)[b->at++] : -1;
}

// Every decoded byte of a JPEG in memory, the decoder's profile and APP13.
struct Decoded {
  // The result of opening, replaced by that of the first row once the opening has succeeded. A
  // file whose first row cannot be had is therefore reported here and not in failure.
  QsaStatus status;
  QsaStatus failure;  // what ended the rows early, once they were read
  std::vector<uint8_t> samples;
  std::vector<uint8_t> profile;
  std::vector<uint8_t> app13;
  bool profileIncomplete;
  // Stays zeroed unless a first row was decoded; the same early end leaves the vectors empty.
  QsaJpegHeader header;
};

// Runs the decoder over a file in memory: open, fetch the first row, copy what the markers held,
// then drain the samples byte by byte. Callers look at status first, since the other fields are
// filled only when it is kQsaOk.
Decoded Decode(const std::vector<uint8_t>& file) {
  Bytes bytes{&file, 0};
  QsaJpegSource* source = nullptr;
  // The source keeps reading through the local bytes, which is why it is closed before this
  // function returns.
  Decoded out{QsaJpegOpen(&source, NextByte, &bytes, nullptr, nullptr, nullptr, nullptr, nullptr), 0, {}, {}, {}, false,
              {}};
  if (out.status != kQsaOk) return out;
  out.status = QsaJpegNextRow(source);
  if (out.status == kQsaOk) {
    out.header = QsaJpegGetHeader(source);
    uint32_t size = 0;
    const uint8_t* p = QsaJpegProfile(source, &size);
    // Copied while the source is still open, because p is the decoder's pointer and is used again
    // for the APP13 data below.
    out.profile.assign(p, p + size);
    out.profileIncomplete = QsaJpegProfileIncomplete(source);
    p = QsaJpegApp13(source, &size);
    out.app13.assign(p, p + size);
    // A negative value ends the loop both at the true end and when a later row fails, so
    // QsaJpegFailure is asked afterwards to tell the two apart.
    for (int byte = QsaJpegReadByte(source); byte >= 0; byte = QsaJpegReadByte(source))
      out.samples.push_back(uint8_t(byte));
    EXPECT_EQ(QsaJpegReadByte(source), -1);  // and stays at the end
    out.failure = QsaJpegFailure(source);
  }
  QsaJpegClose(source);
  return out;
}

// Makes an 8-bit pixmap with a gradient whose channels are 30 apart, so swapped or inverted
// channels show up as large differences. The caller disposes of it.
QsaPixmap* PatternPixmap(icColorSpaceSignature space, int width, int height) {
  QsaPixmap* pixmap = nullptr;
  // The height goes before the width here, the reverse of this function's own parameters. An
  // EXPECT is used because gtest's ASSERT macros cannot return from a function that gives a value.
  EXPECT_EQ(QsaAllocPixmap(&pixmap, height, width, 0, space, 8), kQsaOk);
  auto* p = static_cast<uint8_t*>(QsaLockPixmap(pixmap));
  int channels = QsaColorSpaceChannels(space);
  // One pointer runs through all rows, so the pixels are written as width * height * channels
  // bytes without gaps. In a 40 by 24 CMYK pixmap the last byte is 20 + 78 + 46 + 90 = 234.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) *p++ = uint8_t(20 + x * 2 + y * 2 + c * 30);  // smooth, below 240
  QsaUnlockPixmap(pixmap);
  return pixmap;
}

// Builds one marker segment. The big-endian length counts its own two bytes but not the marker
// code: 10 bytes of data give 00 0C. The field has 16 bits, so data may hold at most 65533 bytes.
std::vector<uint8_t> Marker(uint8_t code, const std::vector<uint8_t>& data) {
  size_t length = data.size() + 2;
  std::vector<uint8_t> m{0xFF, code, uint8_t(length >> 8), uint8_t(length)};
  m.insert(m.end(), data.begin(), data.end());
  return m;
}

// Builds an APP2 segment with count profile bytes starting at from; that range must lie inside the
// profile. The sequence and total are written as given, so the tests can make sets that contradict
// themselves.
std::vector<uint8_t> IccChunk(int sequence, int total, const std::vector<uint8_t>& profile, size_t from,
                              size_t count) {
  std::string id("ICC_PROFILE");
  std::vector<uint8_t> data(id.begin(), id.end());
  // The identifier is 12 bytes with its closing zero, which std::string leaves out of its
  // characters. With the two numbers after it, the profile bytes start at offset 14 of the data.
  data.push_back(0);
  data.push_back(uint8_t(sequence));
  data.push_back(uint8_t(total));
  data.insert(data.end(), profile.begin() + long(from), profile.begin() + long(from + count));
  return Marker(0xE2, data);
}

// A small grey JPEG with the markers placed right after its start of image.
std::vector<uint8_t> WithMarkers(const std::vector<std::vector<uint8_t>>& markers) {
  std::vector<uint8_t> file = ReadBytes(DataPath("gray.jpg"));
  // The first two bytes are the start-of-image marker, FF D8, which has no length. The new
  // segments go between it and the file's own, so they are the first the decoder meets.
  std::vector<uint8_t> out(file.begin(), file.begin() + 2);
  for (const auto& m : markers) out.insert(out.end(), m.begin(), m.end());
  out.insert(out.end(), file.begin() + 2, file.end());
  return out;
}

std::vector<uint8_t> PatternGray() {
  std::vector<uint8_t> gray = ReadBytes(DataPath("pattern.gray"));
  for (uint8_t& v : gray) v = uint8_t(255 - v);  // grey pixels hold ink amounts
  return gray;
}

}  // namespace

// Reads each fixture twice: through QsaReadPixmapFile for the pixels, and through a reader object
// for the resolution. The tolerances are the largest difference allowed for a single byte.
TEST(JpegFiles, ReadsFilesOfIndependentTools) {
  struct Case {
    const char* file;
    icColorSpaceSignature space;
    std::vector<uint8_t> expected;
    int tolerance;
    int32_t unit;
    double resolution;
  } cases[] = {
      {"gray.jpg", kQsaSigGray, PatternGray(), 2, 666, 1},  // no density unit: the raw densities
      {"cmyk.jpg", kQsaSigCMYK, ReadBytes(DataPath("pattern.cmyk")), 40, kQsaPerInch, 72},
      {"rgb-profile.jpg", kQsaSigRGB, ReadBytes(DataPath("pattern.rgb")), 128, kQsaPerMillimetre, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = DataPath(c.file);
    QsaPixmap* pixmap = nullptr;
    ASSERT_EQ(QsaReadPixmapFile(path.c_str(), &pixmap, nullptr, nullptr), kQsaOk);
    EXPECT_EQ(pixmap->colorSpace, c.space);
    EXPECT_EQ(pixmap->width, kWidth);
    EXPECT_EQ(pixmap->height, kHeight);
    EXPECT_LE(LargestDifference(PixmapBytes(pixmap), c.expected), c.tolerance);
    QsaDisposePixmap(pixmap);

    // The reader takes its bytes from this stream, which is declared first and so outlives the
    // reader's use of it. The calls go Open, ReadHeader, Finish, Close, Release.
    QsaReadStream stream(path.c_str());
    TImageReader* reader = nullptr;
    ASSERT_EQ(QsaNewImageReader(kQsaKindJpeg, &reader), kQsaOk);
    QsaImageKindInfo kind{};
    ASSERT_EQ(reader->Open(stream.get(), &kind), kQsaOk);
    EXPECT_EQ(kind.kind, kQsaKindJpeg);
    QsaImageInfo info{};
    ASSERT_EQ(reader->ReadHeader(&info), kQsaOk);
    EXPECT_EQ(info.resolutionUnit, c.unit);
    EXPECT_EQ(info.xResolution, c.resolution);
    EXPECT_EQ(info.yResolution, c.resolution);
    reader->Finish();
    reader->Close();
    reader->Release();
  }
  QsaMemFile profile{};
  ASSERT_EQ(QsaReadImageProfile(DataPath("rgb-profile.jpg").c_str(), &profile), kQsaOk);
  std::vector<uint8_t> embedded(static_cast<uint8_t*>(profile.data),
                                static_cast<uint8_t*>(profile.data) + profile.size);
  ASSERT_EQ(embedded.size(), 6922u);
  // Every ICC profile carries the signature acsp at offset 36 of its header, so this shows that
  // the bytes start at the profile and not at a chunk's identifier or numbers.
  EXPECT_EQ(std::string(embedded.begin() + 36, embedded.begin() + 40), "acsp");
#ifndef _WIN32
  EXPECT_EQ(embedded, ReadBytes(ProfilePath("sRGB.icc")));
#endif
  QsaFreeMemory(profile.data);
}

// Patches the density fields of one fixture and checks what the header reports. 300 per centimetre
// is 30 per millimetre; 305 also gives exactly 30, so the fraction is dropped rather than kept as
// 30.5.
TEST(JpegFiles, JfifDensityPerCentimetreIsGivenPerMillimetre) {
  struct Case {
    uint8_t unit;
    uint16_t density;
    int32_t expectedUnit;
    double expected;
  } cases[] = {{2, 300, kQsaPerMillimetre, 30}, {2, 305, kQsaPerMillimetre, 30}, {1, 72, kQsaPerInch, 72},
               {0, 3, 666, 3}};
  for (const Case& c : cases) {
    std::vector<uint8_t> file = ReadBytes(DataPath("gray.jpg"));
    // Makes sure that the fixed offsets below hit the JFIF segment: two bytes of start of image,
    // two of marker and two of length come before the identifier. The unit is then at 13, the
    // horizontal density at 14 and the vertical at 16.
    ASSERT_EQ(std::string(file.begin() + 6, file.begin() + 10), "JFIF");
    file[13] = c.unit;
    // Both densities are set alike, high byte first: 300 becomes 01 2C.
    file[14] = file[16] = uint8_t(c.density >> 8);
    file[15] = file[17] = uint8_t(c.density);
    WriteBytes("density.jpg", file);
    QsaReadStream stream("density.jpg");
    TJFIFReader reader;
    ASSERT_EQ(reader.Open(stream.get(), nullptr), kQsaOk);
    QsaImageInfo info{};
    ASSERT_EQ(reader.ReadHeader(&info), kQsaOk);
    EXPECT_EQ(info.resolutionUnit, c.expectedUnit);
    EXPECT_EQ(info.xResolution, c.expected);
    EXPECT_EQ(info.yResolution, c.expected);
    reader.Finish();
  }
  std::remove("density.jpg");
}

TEST(JpegFiles, ProfileChunksAreJoinedByTheirNumbers) {
  std::vector<uint8_t> profile(300);
  // The bytes differ along the profile, so chunks joined in the wrong order cannot compare equal:
  // the second starts with 191 and the third with 123.
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = uint8_t(i * 7 + 3);
  // An ICC profile begins with its own size as a big-endian 32-bit number: 1 * 256 + 44 = 300. The
  // joined chunks are held against it, which is why the case with a short last chunk fails
  // although all its numbers are there.
  profile[0] = profile[1] = 0, profile[2] = 1, profile[3] = 44;  // its size, 300
  std::vector<uint8_t> chunk1 = IccChunk(1, 3, profile, 0, 100), chunk2 = IccChunk(2, 3, profile, 100, 100),
                       chunk3 = IccChunk(3, 3, profile, 200, 100);
  std::vector<uint8_t> app13{'P', 'h', 'o', 't', 'o', 0, 1, 2, 3};
  // Ten bytes cannot hold the 12-byte identifier. Such a segment counts as no chunk at all: it
  // neither spoils a whole profile beside it nor marks a profile as cut off.
  std::vector<uint8_t> tooShort = Marker(0xE2, {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L'});
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> markers;
    std::vector<uint8_t> expected;
    bool cutOff;  // chunks of a profile that is not whole
  } cases[] = {
      {"three chunks", {chunk1, chunk2, chunk3}, profile, false},
      // The file's order does not matter: the numbers give the profile's.
      {"out of order", {chunk1, chunk3, chunk2}, profile, false},
      {"in reverse order", {chunk3, chunk2, chunk1}, profile, false},
      {"the first chunk last", {chunk2, chunk3, chunk1}, profile, false},
      // Anything but the whole set of numbers is no profile, but a profile cut off.
      {"second chunk missing", {chunk1, chunk3}, {}, true},
      {"second chunk missing, the others reversed", {chunk3, chunk1}, {}, true},
      {"a chunk twice", {chunk1, chunk2, chunk2, chunk3}, {}, true},
      {"a chunk of another count", {chunk1, chunk2, chunk3, IccChunk(4, 4, profile, 0, 10)}, {}, true},
      {"a chunk numbered 0", {IccChunk(0, 3, profile, 0, 10), chunk1, chunk2, chunk3}, {}, true},
      {"the first chunk alone", {chunk1}, {}, true},
      {"one chunk numbered 200 of 250", {IccChunk(200, 250, profile, 0, 300)}, {}, true},
      {"the whole size in a chunk numbered 2 of 2", {IccChunk(2, 2, profile, 0, 300)}, {}, true},
      {"all chunks, the last short", {chunk1, chunk2, IccChunk(3, 3, profile, 200, 60)}, {}, true},
      {"the whole size in chunk 1 of 2, chunk 2 missing", {IccChunk(1, 2, profile, 0, 300)}, {}, true},
      {"a 10-byte APP2 first", {tooShort, chunk1, chunk2, chunk3, Marker(0xED, app13)}, profile, false},
      {"a 10-byte APP2 alone", {tooShort}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> file = WithMarkers(c.markers);
    Decoded d = Decode(file);
    ASSERT_EQ(d.status, kQsaOk);
    EXPECT_EQ(d.profile, c.expected);
    EXPECT_EQ(d.profileIncomplete, c.cutOff);
    // Whatever became of the profile, all 7 * 5 = 35 grey samples must still come out.
    EXPECT_EQ(d.samples.size(), size_t(kWidth * kHeight));
    // The file's profile as the readers give it: whole, cut off or none.
    WriteBytes("chunks.jpg", file);
    QsaMemFile read{};
    const QsaStatus status = QsaReadImageProfile("chunks.jpg", &read);
    // Three outcomes are kept apart: a whole profile, chunks that do not make one, and no chunks
    // at all.
    EXPECT_EQ(status, !c.expected.empty() ? kQsaOk : c.cutOff ? kQsaEmbeddedProfileCutOff : kQsaNoEmbeddedProfile);
    const auto* bytes = static_cast<const uint8_t*>(read.data);
    EXPECT_EQ(read.size ? std::vector<uint8_t>(bytes, bytes + read.size) : std::vector<uint8_t>{}, c.expected);
    QsaFreeMemory(read.data);
  }
  std::remove("chunks.jpg");
  // The data comes back without marker code and length, and the zero after Photo does not end it.
  EXPECT_EQ(Decode(WithMarkers({Marker(0xED, app13)})).app13, app13);
}

TEST(JpegFiles, DamagedFilesEndTheDataOrFail) {
  std::vector<uint8_t> file = ReadBytes(DataPath("rgb-profile.jpg"));
  Decoded whole = Decode(file);
  ASSERT_EQ(whole.status, kQsaOk);
  EXPECT_EQ(whole.failure, kQsaOk);
  ASSERT_EQ(whole.samples.size(), size_t(kWidth * kHeight * 3));
  // Finds the start-of-scan marker, FF DA, so that the cut leaves the headers whole and falls into
  // the compressed data.
  size_t scan = 0;
  while (scan + 1 < file.size() && !(file[scan] == 0xFF && file[scan + 1] == 0xDA)) ++scan;
  // Cut inside the scan data of its only block row: that row is not the picture.
  std::vector<uint8_t> cut(file.begin(), file.begin() + long(scan + (file.size() - scan) / 2));
  // The picture is 5 rows high, less than one 8-row block, so no row is complete and the error
  // already shows in status.
  EXPECT_EQ(Decode(cut).status, kQsaImageCutOff);
  std::vector<uint8_t> headerOnly(file.begin(), file.begin() + 40);
  // Ending among the headers, before any scan, is a failed decode and not a picture cut off.
  EXPECT_EQ(Decode(headerOnly).status, kQsaDecodeFailed);
  EXPECT_EQ(Decode(std::vector<uint8_t>{0xFF, 0xD8, 0x00, 0x01}).status, kQsaDecodeFailed);
  // A profile announcing more than its chunks can hold is dropped, the image still read.
  std::vector<uint8_t> huge(40, 1);
  // With the ones after it the size field reads 0x7F010101, about two thousand million, against 40
  // bytes present. The chunk is numbered 1 of 1, so only the size can be what rules the profile
  // out.
  huge[0] = 0x7F;
  Decoded d = Decode(WithMarkers({IccChunk(1, 1, huge, 0, huge.size())}));
  EXPECT_EQ(d.status, kQsaOk);
  EXPECT_TRUE(d.profile.empty());
  EXPECT_TRUE(d.profileIncomplete);
}

// A file cut off: the rows after its last byte would be the codec's grey,
// not the picture.  Every way of reading refuses it with 20509, also one
// that lacks only its end marker; the rows before the cut still decode.
// Baseline files, written here, and a progressive one of another tool.
TEST(JpegFiles, FilesCutOffAreRefusedHoweverTheyAreRead) {
  // 48 rows make several block rows, so a cut at 70 % leaves some complete ones before it. The 7
  // by 5 fixtures could not show that.
  QsaPixmap* pattern = PatternPixmap(kQsaSigRGB, 64, 48);
  ASSERT_EQ(QsaWriteJpegFile(pattern, "cut_whole.jpg", nullptr, nullptr, nullptr, 0), kQsaOk);
  QsaDisposePixmap(pattern);
  const std::vector<uint8_t> baseline = ReadBytes("cut_whole.jpg"), progressive = ReadBytes(DataPath("rgb-progressive.jpg"));
  // The file up to a share of the bytes from its first scan on.
  auto first = [](const std::vector<uint8_t>& file, size_t percent) {
    size_t scan = 0;
    while (scan + 1 < file.size() && !(file[scan] == 0xFF && file[scan + 1] == 0xDA)) ++scan;
    // The percentage applies only to the bytes from the scan marker on. With the marker at 600 in
    // a file of 1600 bytes, 70 % keeps 600 + 700 = 1300.
    return std::vector<uint8_t>(file.begin(), file.begin() + long(scan + (file.size() - scan) * percent / 100));
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    QsaStatus expected;
  } cases[] = {
      {"baseline whole", baseline, kQsaOk},
      {"baseline cut at 70 % of its scan", first(baseline, 70), kQsaImageCutOff},
      {"baseline without its end marker", std::vector<uint8_t>(baseline.begin(), baseline.end() - 2), kQsaImageCutOff},
      {"progressive whole", progressive, kQsaOk},
      {"progressive cut at 70 % of its scans", first(progressive, 70), kQsaImageCutOff},
  };
  const Decoded whole = Decode(baseline);
  ASSERT_EQ(whole.samples.size(), size_t(64 * 48 * 3));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes("cut.jpg", c.bytes);
    const Decoded decoded = Decode(c.bytes);
    // The cut may be noticed at the first row or only after some rows were given; both places are
    // folded into one result here.
    EXPECT_EQ(decoded.status == kQsaOk ? decoded.failure : decoded.status, c.expected);
    QsaPixmap* full = nullptr;
    EXPECT_EQ(QsaReadPixmapFile("cut.jpg", &full, nullptr, nullptr), c.expected);
    QsaDisposePixmap(full);
    QsaPixmap* reduced = nullptr;
    EXPECT_EQ(QsaReadPixmapFileScaled("cut.jpg", &reduced, 32, 24, nullptr, nullptr), c.expected);
    QsaDisposePixmap(reduced);
    QsaStatus opened = kQsaOk;
    // The unique_ptr deletes the handle at the end of each round. A handle must come back exactly
    // when the status is kQsaOk.
    std::unique_ptr<THandlePict> picture(QsaOpenPictureHandle("cut.jpg", 800, 600, &opened));
    EXPECT_EQ(opened, c.expected);
    EXPECT_EQ(picture != nullptr, c.expected == kQsaOk);
  }
  // The rows before the cut of the baseline file: its first block rows, as the whole file has them.
  const Decoded part = Decode(first(baseline, 70));
  ASSERT_EQ(part.status, kQsaOk);
  // At least 16 full rows, 3072 of the 9216 bytes, must have come out before the cut.
  ASSERT_GE(part.samples.size(), size_t(64 * 16 * 3));
  // Also keeps the comparison below in bounds, as std::equal with three iterators reads as many
  // bytes from the whole file's samples as the part has.
  ASSERT_LT(part.samples.size(), whole.samples.size());
  EXPECT_TRUE(std::equal(part.samples.begin(), part.samples.end(), whole.samples.begin()));
  std::remove("cut.jpg");
  std::remove("cut_whole.jpg");
}

TEST(JpegFiles, WrittenPixmapsReadBackWithinTheLossOfTheQuality) {
  struct Case {
    icColorSpaceSignature space;
    int tolerance;  // the default quality, 75
  } cases[] = {{kQsaSigCMYK, 8}, {kQsaSigGray, 6}, {kQsaSigRGB, 20}};
  for (const Case& c : cases) {
    QsaPixmap* pixmap = PatternPixmap(c.space, 40, 24);
    // Copied before writing, since the pixmap is disposed of before the file is read back.
    std::vector<uint8_t> written = PixmapBytes(pixmap);
    ASSERT_EQ(QsaWritePixmapFile("roundtrip.jpg", pixmap, kQsaWriteJpeg, nullptr, nullptr), kQsaOk);
    QsaDisposePixmap(pixmap);
    QsaPixmap* back = nullptr;
    ASSERT_EQ(QsaReadPixmapFile("roundtrip.jpg", &back, nullptr, nullptr), kQsaOk);
    EXPECT_EQ(back->colorSpace, c.space);
    EXPECT_LE(LargestDifference(PixmapBytes(back), written), c.tolerance);  // not the inverted values
    QsaDisposePixmap(back);
    QsaPixmap* reduced = nullptr;
    // The size asked for is a box to fit into, with the proportions kept: 40 by 24 into 20 by 100
    // is limited by the width, so the scale is one half and the result 20 by 12.
    ASSERT_EQ(QsaReadPixmapFileScaled("roundtrip.jpg", &reduced, 20, 100, nullptr, nullptr), kQsaOk);
    EXPECT_EQ(reduced->width, 20);
    EXPECT_EQ(reduced->height, 12);
    QsaDisposePixmap(reduced);
  }
  QsaPixmap* lab = PatternPixmap(kQsaSigLab, 4, 4);
  EXPECT_EQ(QsaWritePixmapFile("lab.jpg", lab, kQsaWriteJpeg, nullptr, nullptr), kQsaUnsupportedColorSpace);
  // The refusal must not leave an empty or partial file behind.
  EXPECT_FALSE(FileExists("lab.jpg"));
  QsaDisposePixmap(lab);
  std::remove("roundtrip.jpg");
}

TEST(JpegFiles, ReducedReadingCanBeCancelled) {
  QsaPixmap* pixmap = QsaNewPixmap();
  pixmap->width = 3;
  pixmap->height = 3;
  // Asks to stop the first time it is called, so the reading has to pass that status on as its own
  // result.
  auto cancel = [](void*, uint32_t) { return QsaStatus{kQsaCancelled}; };
  EXPECT_EQ(QsaReadJpegScaled(DataPath("gray.jpg").c_str(), pixmap, cancel, nullptr), kQsaCancelled);
  EXPECT_EQ(QsaReadJpegScaled(nullptr, pixmap, nullptr, nullptr), kQsaBadArgument);
  QsaDisposePixmap(pixmap);
}

#ifndef _WIN32
TEST(JpegFiles, IndependentReadersReadWrittenFilesWithTheirProfile) {
  // One chunk, and a profile of seven chunks.
  for (const char* name : {"sRGB.icc", "ITULab.icc"}) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> profile = ReadBytes(ProfilePath(name));
    ASSERT_FALSE(profile.empty());
    QsaPixmap* pixmap = PatternPixmap(kQsaSigRGB, 16, 8);
    std::vector<uint8_t> pixels = PixmapBytes(pixmap);
    ASSERT_EQ(QsaWriteJpegFile(pixmap, "tools.jpg", nullptr, nullptr, profile.data(), uint32_t(profile.size())),
              kQsaOk);
    QsaDisposePixmap(pixmap);
    // Removed in each round, so that a tool that writes nothing cannot pass with the profile left
    // by the round before.
    std::remove("djpeg.icc");
    std::remove("magick.icc");
    // CommandOutput catches both streams and adds a mark on failure, so an empty string means
    // success without any message.
    EXPECT_EQ(CommandOutput("djpeg -icc djpeg.icc -outfile djpeg.ppm tools.jpg"), "");
    EXPECT_EQ(ReadBytes("djpeg.icc"), profile);
    std::vector<uint8_t> ppm = ReadBytes("djpeg.ppm");
    ASSERT_GE(ppm.size(), pixels.size());
    // The PPM header is text of varying length, so the pixels are taken from the end: the last 16
    // * 8 * 3 = 384 bytes.
    std::vector<uint8_t> decoded(ppm.end() - long(pixels.size()), ppm.end());
    EXPECT_LE(LargestDifference(decoded, pixels), 20);
    EXPECT_EQ(CommandOutput("convert tools.jpg magick.icc"), "");
    EXPECT_EQ(ReadBytes("magick.icc"), profile);
    std::string exif = CommandOutput("exiftool -s3 -ProfileDescription -Warning tools.jpg");
    EXPECT_EQ(exif.find("(failed)"), std::string::npos) << exif;
    EXPECT_FALSE(exif.empty());
  }
  std::remove("tools.jpg");
  std::remove("djpeg.icc");
  std::remove("djpeg.ppm");
  std::remove("magick.icc");
}
#endif
