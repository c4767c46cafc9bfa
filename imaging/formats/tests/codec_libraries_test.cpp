// The JPEG and PNG codec libraries link and round-trip a small image in
// both trees (the Windows tree cross-builds them).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {
// With a side of 16 the steps of 16 in Gradient end at 15 x 16 = 240, which fits a byte; a larger
// side would wrap.
constexpr int kSide = 16;

std::vector<unsigned char> Gradient() {
  std::vector<unsigned char> rgb(kSide * kSide * 3);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      unsigned char* p = &rgb[(y * kSide + x) * 3];
      p[0] = static_cast<unsigned char>(x * 16);
      p[1] = static_cast<unsigned char>(y * 16);
      p[2] = 128;
    }
  return rgb;
}
}  // namespace

TEST(CodecLibraries, JpegRoundTrip) {
  std::vector<unsigned char> rgb = Gradient();
  jpeg_compress_struct c{};
  jpeg_error_mgr cerr{};
  c.err = jpeg_std_error(&cerr);
  jpeg_create_compress(&c);
  // Null and zero make jpeg_mem_dest allocate the buffer itself with malloc. Pointer and size are
  // final only after jpeg_finish_compress, and the buffer is the caller's to free.
  unsigned char* encoded = nullptr;
  unsigned long encodedSize = 0;
  jpeg_mem_dest(&c, &encoded, &encodedSize);
  c.image_width = kSide;
  c.image_height = kSide;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults are chosen from in_color_space, so that is set first; they also set a quality, so
  // the 95 has to follow them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &rgb[c.next_scanline * kSide * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  ASSERT_GT(encodedSize, 100u);

  jpeg_decompress_struct d{};
  jpeg_error_mgr derr{};
  d.err = jpeg_std_error(&derr);
  jpeg_create_decompress(&d);
  // The decompressor reads from this memory without copying it, so the buffer is freed only after
  // the decompressor is gone.
  jpeg_mem_src(&d, encoded, encodedSize);
  ASSERT_EQ(jpeg_read_header(&d, TRUE), JPEG_HEADER_OK);
  jpeg_start_decompress(&d);
  EXPECT_EQ(d.output_width, static_cast<JDIMENSION>(kSide));
  std::vector<unsigned char> back(kSide * kSide * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &back[d.output_scanline * kSide * 3];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::free(encoded);
  // JPEG loses a little even at quality 95, so each sample may differ by up to 12.
  for (size_t i = 0; i < rgb.size(); ++i) EXPECT_NEAR(back[i], rgb[i], 12) << i;
}

TEST(CodecLibraries, PngRoundTrip) {
  std::vector<unsigned char> rgb = Gradient();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer the call only works out the size; the second call writes into a buffer of
  // that size. A row stride of 0 means rows without padding.
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr));
  std::vector<unsigned char> encoded(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr));

  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&read, encoded.data(), size));
  // Beginning the read sets the format to the file's own, so the wanted one is set afterwards, and
  // before PNG_IMAGE_SIZE, which depends on it: 16 x 16 x 3 = 768 bytes.
  read.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> back(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(back, rgb);
}
