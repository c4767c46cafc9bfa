#pragma once
// The rescan image reader: averages a square of pixels at the centre of
// every cell of a rows x columns chart grid in an uncompressed 8-bit TIFF
// image and gives each cell's colour as 16-bit values over the channel
// ranges of the image's colour space.
#include <cstddef>
#include <cstdint>

#include "colorlib/spaces/color_space_codes.h"
#include "framework/platform/special_file.h"

// Ten 16-bit slots per cell.
constexpr int kTsmRescanSlots = 10;

struct TsmRescanImage {
  int rows;
  int columns;
  uint16_t* cells;  // rows x columns x kTsmRescanSlots, cell (i, j) at i x columns + j; caller's
  icColorSpaceSignature space;  // set by the reader
};

// Reads the first image of a stream open for reading: 20502 not a TIFF,
// no image directory or a required tag missing, 20503 a strip beyond the stored count or beyond the strip's
// bytes or the file, 20504 compressed, 20505 a colour model or sample
// layout other than 8-bit chunky grey, RGB, CMYK or Lab, 20506 zero width
// or height.
QsaStatus TsmReadRescanTiffStream(SpecialFile* stream, TsmRescanImage* image);
// The same from a file; 20204 when it cannot be opened.
QsaStatus TsmReadRescanTiff(const char* path, TsmRescanImage* image);
// The side of the sample square for an image width: width / (3 columns)
// pixels, held to 1..16.
int TsmRescanSampleSide(uint32_t width, int columns);
