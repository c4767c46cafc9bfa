/*
 * Copies the header, matrix and grid counts of a lookup tag's body into a struct, checking each
 * block against the body's size before reading it; curve offsets are passed on unchecked.
 */
#include "cmm/world/lut_ab_layout.h"

#include <algorithm>
#include <cstring>

#include "colorlib/icc/icc_signature.h"

namespace {

constexpr uint64_t kTypeHeader = 8;
constexpr uint64_t kHeaderBytes = 24;  // after the type header
constexpr uint64_t kMatrixBytes = 48;
constexpr uint64_t kGridHeaderBytes = 20;

// The body position of a tag offset that starts length bytes inside the body.
bool Inside(uint32_t offset, uint64_t length, uint64_t size, uint64_t* position) {
  if (offset < kTypeHeader) return false;
  *position = offset - kTypeHeader;
  // The subtraction comes second so that it cannot wrap. With size 100 and offset 60 the position
  // is 52, which leaves exactly the 48 bytes of a matrix.
  return *position <= size && length <= size - *position;
}

}  // namespace

QsaStatus QsaLutABReadLayout(const uint8_t* body, uint64_t size, QsaLutABLayout* layout) {
  std::memset(layout, 0, sizeof *layout);
  if (!body || size < kHeaderBytes) return kQsaRangeOutsideTag;
  layout->inputChannels = body[0];
  layout->outputChannels = body[1];
  layout->bCurves = QsaLoadHost32(body + 4);
  const uint32_t matrix = QsaLoadHost32(body + 8), clut = QsaLoadHost32(body + 16);
  layout->mCurves = QsaLoadHost32(body + 12);
  layout->aCurves = QsaLoadHost32(body + 20);
  uint64_t at = 0;
  if ((layout->hasMatrix = matrix != 0)) {
    if (!Inside(matrix, kMatrixBytes, size, &at)) return kQsaRangeOutsideTag;
    for (int i = 0; i < 12; ++i) layout->matrix[i] = QsaLoadHost32(body + at + 4 * i);
  }
  if ((layout->hasCLUT = clut != 0)) {
    if (!Inside(clut, kGridHeaderBytes, size, &at)) return kQsaRangeOutsideTag;
    // A body can claim up to 255 inputs; the limit of 16 keeps the reads inside the header just
    // checked and inside gridPoints.
    for (int i = 0; i < std::min(layout->inputChannels, kQsaLutABMaxGrid); ++i) layout->gridPoints[i] = body[at + i];
    layout->precision = body[at + 16];
    layout->clutEntries = clut + uint32_t(kGridHeaderBytes);
  }
  return kQsaOk;
}
