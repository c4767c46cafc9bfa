// Reading large pictures as the editor's test image does (reduced to fit
// 800 x 600), next to their size alone and their whole read: time and peak
// memory of each, every read in a process of its own so that the peaks do
// not mix.  The pictures are made on first use in the folder given as the
// argument (default: bench-pictures): a PNG of 26000 x 27000 that deflate
// packs to a few megabytes, plain and interlaced (Adam7), and a
// 48-megapixel JPEG (8000 x 6000), progressive and baseline.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "imaging/formats/image_files.h"

namespace {

// A smooth picture with a fine texture, as a photograph has.
uint8_t Sample(uint32_t x, uint32_t y, int c) {
  uint32_t noise = (x * 2654435761u ^ y * 40503u ^ uint32_t(c) * 977u) >> 27;  // 0..31
  double wave = std::sin(x * 0.002 + c) * std::cos(y * 0.003 - c);
  return uint8_t(std::lround(110 + 90 * wave) + noise);
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

double FileMegabytes(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? double(info.st_size) / 1e6 : 0.0;
}

// Rows of a gradient that deflate packs well, as large scans and renders are;
// interlaced, the library writes the rows given once in its seven passes.
bool MakePng(const std::string& path, uint32_t width, uint32_t height, bool interlaced) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  const int passes = interlaced ? png_set_interlace_handling(png) : 1;
  std::vector<uint8_t> row(size_t(width) * 3);
  for (int pass = 0; pass < passes; ++pass) {
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        row[x * 3] = uint8_t(x / 102);
        row[x * 3 + 1] = uint8_t(y / 106);
        row[x * 3 + 2] = uint8_t((x / 102 + y / 106) / 2);
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

bool MakeJpeg(const std::string& path, uint32_t width, uint32_t height, bool progressive) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) row[x * 3 + uint32_t(c)] = Sample(x, y, c);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(file) == 0;
}

enum class Read { kSize, kTestImage, kWhole };

struct Outcome {
  QsaStatus status;
  double seconds;     // wall clock
  double cpuSeconds;  // user and system: what a busy machine does not inflate
  double peakMegabytes;
  int width, height;
};

double CpuSeconds(const rusage& usage) {
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Outcome ReadHere(const std::string& path, Read read) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double cpuStart = CpuSeconds(usage);
  auto start = std::chrono::steady_clock::now();
  Outcome out{kQsaOk, 0, 0, 0, 0, 0};
  if (read == Read::kSize) {
    out.status = QsaReadImageInfo(path.c_str(), nullptr, &out.width, &out.height);
  } else {
    QsaPixmap* pixmap = nullptr;
    out.status = read == Read::kWhole ? QsaReadPixmapFile(path.c_str(), &pixmap, nullptr, nullptr)
                                      : QsaReadPixmapFileScaled(path.c_str(), &pixmap, 800, 600, nullptr, nullptr);
    if (pixmap) out.width = pixmap->width, out.height = pixmap->height;
    QsaDisposePixmap(pixmap);
  }
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  getrusage(RUSAGE_SELF, &usage);
  out.cpuSeconds = CpuSeconds(usage) - cpuStart;
  out.peakMegabytes = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
  return out;
}

// The read in a child process: its own peak memory.
Outcome ReadApart(const std::string& path, Read read) {
  int ends[2];
  Outcome out{kQsaSystemError, 0, 0, 0, 0, 0};
  if (pipe(ends) != 0) return out;
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    Outcome here = ReadHere(path, read);
    _exit(write(ends[1], &here, sizeof here) == ssize_t(sizeof here) ? 0 : 1);
  }
  close(ends[1]);
  if (child > 0) {
    if (::read(ends[0], &out, sizeof out) != ssize_t(sizeof out)) out.status = kQsaSystemError;
    waitpid(child, nullptr, 0);
  }
  close(ends[0]);
  return out;
}

struct Picture {
  const char* name;
  std::string file;
  bool (*make)(const std::string& path);
};

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "bench-pictures";
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each row as it is measured
  mkdir(folder.c_str(), 0755);
  const Picture pictures[] = {
      {"PNG 26000 x 27000", folder + "/large.png",
       [](const std::string& p) { return MakePng(p, 26000, 27000, false); }},
      {"PNG 26000 x 27000, interlaced", folder + "/large-interlaced.png",
       [](const std::string& p) { return MakePng(p, 26000, 27000, true); }},
      {"JPEG 8000 x 6000, progressive", folder + "/photo-progressive.jpg",
       [](const std::string& p) { return MakeJpeg(p, 8000, 6000, true); }},
      {"JPEG 8000 x 6000, baseline", folder + "/photo-baseline.jpg",
       [](const std::string& p) { return MakeJpeg(p, 8000, 6000, false); }},
  };
  const struct {
    Read read;
    const char* name;
  } reads[] = {{Read::kSize, "size alone"}, {Read::kTestImage, "test image (fit to 800 x 600)"},
               {Read::kWhole, "whole picture"}};
  std::printf("%-32s %-30s %8s %8s %9s %13s %7s\n", "picture", "read", "wall s", "cpu s", "peak MB", "result",
              "status");
  for (const Picture& picture : pictures) {
    if (!Exists(picture.file) && !picture.make(picture.file)) {
      std::printf("%-32s could not be made at %s\n", picture.name, picture.file.c_str());
      return 1;
    }
    std::printf("%s (%.1f MB)\n", picture.name, FileMegabytes(picture.file));
    for (const auto& read : reads) {
      Outcome out = ReadApart(picture.file, read.read);
      std::string size = std::to_string(out.width) + " x " + std::to_string(out.height);
      std::printf("%-32s %-30s %8.2f %8.2f %9.1f %13s %7d\n", "", read.name, out.seconds, out.cpuSeconds,
                  out.peakMegabytes, size.c_str(), int(out.status));
    }
  }
  return 0;
}
