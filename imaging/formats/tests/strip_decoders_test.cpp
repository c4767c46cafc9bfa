// The LZW and PackBits strip decoders on hand-made code streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/formats/strip_decoders.h"
#include "imaging/formats/tests/image_test_files.h"
#include "imaging/formats/tiff_file.h"

namespace {

using imaging_test::WriteBytes;

// Packs codes most significant bit first, growing the width one code
// early as the decoder does (from the given next free code).
std::vector<uint8_t> PackCodes(const std::vector<int>& codes, int width = 9) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  for (int code : codes) {
    acc = (acc << width) | uint32_t(code);
    bits += width;
    while (bits >= 8) {
      out.push_back(uint8_t(acc >> (bits - 8)));
      bits -= 8;
    }
  }
  if (bits > 0) out.push_back(uint8_t(acc << (8 - bits)));
  return out;
}

// A decoder over bytes written to a file, for one strip.
struct StripFixture {
  StripFixture(const std::vector<uint8_t>& bytes, int32_t compression, uint32_t width, int32_t samples) {
    WriteBytes(path, bytes);
    stream.Init(path.c_str());
    QsaOpenSpecialFile(&stream, kQsaStreamRead);
    file = QsaTiffFile{1, &stream, uint32_t(bytes.size())};
    image = QsaTiffImage{};
    image.file = &file;
    image.width = width;
    image.samplesPerPixel = samples;
    image.bitsPerSample = 8;
    image.compression = compression;
    EXPECT_EQ(QsaTiffInitDecoder(&image), kQsaOk);
    EXPECT_EQ(QsaTiffStartStrip(&image, 0, uint32_t(bytes.size())), kQsaOk);
  }
  ~StripFixture() {
    QsaTiffFreeDecoder(&image);
    QsaCloseSpecialFile(&stream);
    std::remove(path.c_str());
  }
  // Every byte of the strip, in calls of at most room bytes.
  std::vector<uint8_t> DecodeAll(uint32_t room = 4096) {
    std::vector<uint8_t> out, buffer(room);
    for (int calls = 0; calls < 1000; ++calls) {
      uint32_t consumed = 0, produced = room;
      QsaTiffDecodeStrip(&image, &consumed, &produced, buffer.data());
      out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
      if (consumed != 0 || produced == 0) break;
    }
    return out;
  }
  std::string path = "strip_decoder_test.bin";
  SpecialQsaFile stream;
  QsaTiffFile file;
  QsaTiffImage image;
};

TEST(LzwDecoder, CodeStreams) {
  struct Case {
    std::vector<int> codes;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {{256, 65, 66, 258, 257}, {65, 66, 65, 66}},
      {{256, 65, 258, 257}, {65, 65, 65}},            // a code equal to the next free code
      {{256, 257}, {0}},                              // only clear and end
      {{256, 65, 66, 256, 67, 68, 258, 257}, {65, 66, 67, 68, 67, 68}},  // a clear in the middle
      {{256, 72, 73}, {72, 73}},                      // no end code: ends with the data
  };
  for (const Case& c : cases) {
    StripFixture f(PackCodes(c.codes), kTiffLzw, 100, 1);
    EXPECT_EQ(f.DecodeAll(), c.bytes);
  }
}

TEST(LzwDecoder, WidthGrowsOneCodeEarly) {
  // 253 new entries bring the next free code to 511: from then on 10 bits.
  std::vector<int> codes{256};
  for (int i = 0; i < 254; ++i) codes.push_back(i % 200);
  std::vector<uint8_t> packed = PackCodes(codes);
  // Two more codes of 10 bits, then the end code.
  std::vector<int> tail{300, 65, 257};
  uint32_t acc = 0;
  int bits = int(codes.size() * 9 % 8);
  if (bits) {
    acc = packed.back() >> (8 - bits);
    packed.pop_back();
  }
  for (int code : tail) {
    acc = (acc << 10) | uint32_t(code);
    bits += 10;
    while (bits >= 8) {
      packed.push_back(uint8_t(acc >> (bits - 8)));
      bits -= 8;
    }
  }
  if (bits) packed.push_back(uint8_t(acc << (8 - bits)));
  StripFixture f(packed, kTiffLzw, 1000, 1);
  std::vector<uint8_t> out = f.DecodeAll();
  ASSERT_EQ(out.size(), 254u + 2u + 1u);  // code 300 is the string of the 43rd and 44th codes
  EXPECT_EQ(out[254], 42);
  EXPECT_EQ(out[255], 43);
  EXPECT_EQ(out[256], 65);
}

TEST(LzwDecoder, PredictorUndoesDifferencesAcrossCalls) {
  // Row bytes 10 20 30 1 1 1 with three samples per pixel.
  std::vector<int> codes{256, 10, 20, 30, 1, 1, 1, 10, 20, 30, 2, 2, 2, 257};
  StripFixture with(PackCodes(codes), kTiffLzwPredictor, 2, 3);
  EXPECT_EQ(with.DecodeAll(3), (std::vector<uint8_t>{10, 20, 30, 11, 21, 31, 10, 20, 30, 12, 22, 32}));
  StripFixture without(PackCodes(codes), kTiffLzw, 2, 3);
  EXPECT_EQ(without.DecodeAll(), (std::vector<uint8_t>{10, 20, 30, 1, 1, 1, 10, 20, 30, 2, 2, 2}));
}

TEST(PackBitsDecoder, RunsAndLiterals) {
  struct Case {
    std::vector<uint8_t> in, out;
  } cases[] = {
      {{0xFE, 0xAA, 0x02, 0x01, 0x02, 0x03, 0x80}, {0xAA, 0xAA, 0xAA, 1, 2, 3}},
      {{0x04, 0x01, 0x02}, {0x01, 0x02}},  // a literal run cut short by the strip's end
  };
  for (const Case& c : cases) {
    StripFixture f(c.in, kTiffPackBits, 1000, 1);
    EXPECT_EQ(f.DecodeAll(5), c.out);
  }
  // A no-op header, a literal of one, then the longest repeat run.
  StripFixture f({0x80, 0x00, 0x07, 0x81, 0x09}, kTiffPackBits, 1000, 1);
  std::vector<uint8_t> expected(129, 9);
  expected[0] = 7;
  EXPECT_EQ(f.DecodeAll(), expected);
}

}  // namespace
