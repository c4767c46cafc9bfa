// Any bytes as the one strip of a TIFF image whose first input byte picks
// the decoder (LZW, LZW with differencing, PackBits), the sample layout,
// the image size, the order of the bits in a byte, the orientation and
// whether an extra sample is an alpha the colours are premultiplied by:
// both strip decoders under a valid directory.
#include <vector>

#include "imaging/formats/fuzz/fuzz_files.h"
#include "imaging/formats/tiff_files.h"

namespace {

void Put(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> Wrap(const uint8_t* data, size_t size) {
  uint8_t pick = size ? data[0] : 0;
  uint16_t compression = pick % 3 == 2 ? 32773 : 5;
  uint16_t predictor = pick % 3 == 1 ? 2 : 1;
  uint16_t samples = uint16_t(1 + (pick >> 2) % 4), bits = (pick & 0x40) ? 16 : 8;
  uint32_t width = 1 + (pick >> 4) % 9, height = 1 + (pick >> 3) % 7;
  const uint32_t fillOrder = (pick & 0x80) ? 2 : 1, orientation = 1 + (pick >> 5) % 8, alpha = (pick & 2) ? 1 : 2;
  const uint32_t tags[][3] = {{256, 4, width}, {257, 4, height}, {258, 3, bits}, {259, 3, compression},
                              {262, 3, samples >= 3 ? 2u : 1u}, {266, 3, fillOrder}, {273, 4, 0},
                              {274, 3, orientation}, {277, 3, samples}, {279, 4, uint32_t(size ? size - 1 : 0)},
                              {317, 3, predictor}, {338, 3, alpha}};
  const size_t count = sizeof(tags) / sizeof(tags[0]), header = 8 + 2 + count * 12 + 4;
  std::vector<uint8_t> b(header);
  b[0] = b[1] = 'I';
  Put(b, 2, 42, 2);
  Put(b, 4, 8, 4);
  Put(b, 8, count, 2);
  for (size_t i = 0; i < count; ++i) {
    size_t at = 10 + i * 12;
    Put(b, at, tags[i][0], 2);
    Put(b, at + 2, tags[i][1], 2);
    Put(b, at + 4, 1, 4);
    Put(b, at + 8, tags[i][0] == 273 ? uint32_t(header) : tags[i][2], tags[i][1] == 3 ? 2 : 4);
  }
  if (size > 1) b.insert(b.end(), data + 1, data + size);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file = Wrap(data, size);
  FuzzStream stream(file.data(), file.size());
  QsaPixmap* pixmap = nullptr;
  QsaReadTiffStream(&stream, &pixmap, nullptr, nullptr);
  QsaDisposePixmap(pixmap);
  return 0;
}
