/*
 * Turns a measurement data set into an 8-bit pixmap with one pixel per chart cell. Ink values with
 * an ink model are first replaced by their predicted XYZ colours; the grid size then fixes the
 * pixmap, cells without a patch are filled in, and the patches are converted to the target space
 * and drawn over that. Paging works on the chart as laid out, and the turn is applied afterwards
 * to the position of a pixel.
 */
#include "imaging/views/chart_picture.h"

#include <utility>

#include "colorlib/adapt/ink_mixing.h"
#include "colorlib/measure/chart_layout.h"
#include "colorlib/separation/colorant_list.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "colorlib/spaces/spectral.h"

namespace {

constexpr int32_t kPageRows = 17;
constexpr uint8_t kWindowFace[3] = {212, 208, 200};

// A data set of the same size whose patches are the ink model's
// predictions of the set's ink values; null when the set has no ink model.
QsaMeasData* PredictedInkSet(const QsaMeasData* set) {
  // The model is a set of its own and is freed here; the prediction goes to the caller, who must
  // free it.
  QsaMeasData* model = QsaMeasDataFromColorantList(set);
  if (!model) return nullptr;
  int count = QsaMeasDataGetCount(set);
  QsaMeasData* predicted = QsaMeasDataNew(kQsaSigXYZ, count, QsaMeasDataGetRowLength(set));
  for (int i = 0; predicted && i < count; ++i) {
    double amounts[kQsaColorValues] = {}, xyz[kQsaColorValues] = {};
    if (QsaMeasDataGetPatch(set, i, amounts) != kQsaOk ||
        QsaPredictInkMix(QsaMeasDataGetColorSpace(set), amounts, kQsaSigXYZ, xyz, model) != kQsaOk ||
        QsaMeasDataSetPatch(predicted, i, xyz) != kQsaOk) {
      // Setting the pointer to null also ends the loop, so one patch that cannot be predicted
      // gives up the whole prediction and the set is drawn from its own values.
      QsaMeasDataFree(predicted);
      predicted = nullptr;
    }
  }
  QsaMeasDataFree(model);
  return predicted;
}

QsaStatus FillWithWindowFace(QsaPixmap* picture, icColorSpaceSignature space) {
  uint8_t bytes[kQsaColorValues] = {};
  double rgb[kQsaColorValues] = {};
  QsaColorRec face{};
  QsaStatus status = QsaColorFromBytes(kQsaSigRGB, kWindowFace, rgb);
  // The colour is converted once, before the loops, and the same bytes are used for the whole
  // picture.
  if (status == kQsaOk) status = QsaColorConvert(kQsaSigRGB, rgb, space, &face);
  if (status == kQsaOk) status = QsaColorToBytes(space, face.value, bytes);
  for (int32_t y = 0; status == kQsaOk && y < picture->height; ++y)
    for (int32_t x = 0; status == kQsaOk && x < picture->width; ++x) status = QsaSetPixel(picture, y, x, bytes);
  return status;
}

// The patch's colour in the target space as pixel bytes.
QsaStatus PatchBytes(const QsaMeasData* set, int index, icColorSpaceSignature space, uint8_t* bytes) {
  icColorSpaceSignature own = QsaMeasDataGetColorSpace(set);
  double values[kQsaColorValues] = {};
  QsaStatus status;
  // A spectrum is not a colour that can be converted directly, so it is reduced to XYZ first; own
  // is changed with it so that the conversion below starts from the right space.
  if (own == kQsaSigSpectrum) {
    double spectrum[64] = {};
    own = kQsaSigXYZ;
    status = QsaMeasDataGetRow(set, index, spectrum);
    if (status == kQsaOk) status = QsaSpectrumToColor(spectrum, nullptr, nullptr, own, values);
  } else {
    status = QsaMeasDataGetPatch(set, index, values);
  }
  QsaColorRec color{};
  if (status == kQsaOk) status = QsaColorConvert(own, values, space, &color);
  return status == kQsaOk ? QsaColorToBytes(space, color.value, bytes) : status;
}

// Moves a cell (column first, row second) of the picture as laid out to
// where it lies in the turned picture.
void TurnCell(QsaChartTurn turn, const QsaPixmap* picture, int32_t* first, int32_t* second) {
  // Both values are saved before either is overwritten. The picture already has its turned size: a
  // chart of 3 rows and 4 columns is 3 wide and 4 high, so cell (0, 0) moves to (2, 0), top right,
  // when transposed, and to (0, 3), bottom left, when turned left.
  const int32_t column = *first, row = *second;
  if (turn == kQsaChartTransposed) {
    *first = picture->width - 1 - row;
    *second = column;
  } else if (turn == kQsaChartTurnedLeft) {
    *first = row;
    *second = picture->height - 1 - column;
  }
}

QsaStatus DrawPatches(const QsaMeasData* set, QsaPixmap* picture, icColorSpaceSignature space, int32_t page,
                      int32_t pageRows, QsaChartTurn turn) {
  int count = QsaMeasDataGetCount(set), rowLength = QsaMeasDataGetRowLength(set);
  for (int i = 0; i < count; ++i) {
    QsaChartPosition position{};
    QsaChartPatchPosition(count, rowLength, i, &position);
    int32_t first = position.x, second = position.y;
    if (page != -1) {
      // With 17 rows to a page, patch 18 in a row of 20 is on page 1 (18 / 17), and its row is
      // then lowered by 17. A row length of 0 draws nothing and keeps the division from being
      // reached.
      if (rowLength == 0 || (i % rowLength) / pageRows != page) continue;
      second -= page * pageRows;
    }
    TurnCell(turn, picture, &first, &second);
    uint8_t bytes[kQsaColorValues] = {};
    QsaStatus status = PatchBytes(set, i, space, bytes);
    // The pixel call takes the row before the column, the reverse of the order used for cells.
    if (status == kQsaOk) status = QsaSetPixel(picture, second, first, bytes);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

}  // namespace

void QsaChartPictureGrid(const QsaMeasData* set, int32_t page, int32_t* rows, int32_t* columns) {
  int a = 0, b = 0;
  QsaChartGridSize(QsaMeasDataGetCount(set), QsaMeasDataGetRowLength(set), &a, &b);
  // Both outputs are written without a test, so they must not be null. The limit holds for a last
  // page too, which may leave cells empty.
  if (page != -1 && a > kPageRows) a = kPageRows;
  *rows = a;
  *columns = b;
}

QsaStatus QsaChartPixmap(const QsaMeasData* set, icColorSpaceSignature colorSpace, QsaPixmap** out,
                         const int32_t* page, QsaChartTurn turn) {
  if (!set || !out) return kQsaBadArgument;
  *out = nullptr;
  // The default comes from the set passed in, not from the prediction, so an ink set is still
  // drawn in its ink space.
  icColorSpaceSignature space = colorSpace ? colorSpace : QsaMeasDataGetColorSpace(set);
  QsaMeasData* predicted = PredictedInkSet(set);
  const QsaMeasData* drawn = predicted ? predicted : set;
  int32_t pageNumber = page ? *page : -1;
  int32_t rows = 0, columns = 0;
  QsaChartPictureGrid(drawn, pageNumber, &rows, &columns);
  // Kept before the exchange below, because pages are counted in the rows of the chart as laid
  // out.
  int32_t pageRows = rows;
  if (turn != kQsaChartAsLaidOut) std::swap(rows, columns);
  QsaPixmap* picture = nullptr;
  QsaStatus status = QsaAllocPixmap(&picture, rows, columns, 0, space, 8);
  // The fill must come before the patches, or it would cover them. It is skipped when the grid has
  // just as many cells as there are patches.
  if (status == kQsaOk && rows * columns != QsaMeasDataGetCount(drawn)) status = FillWithWindowFace(picture, space);
  if (status == kQsaOk) status = DrawPatches(drawn, picture, space, pageNumber, pageRows, turn);
  // On success the pixmap becomes the caller's; otherwise it is disposed of here and the output
  // stays null.
  if (status == kQsaOk) {
    *out = picture;
  } else {
    QsaDisposePixmap(picture);
  }
  // Must wait until the patches are drawn, since drawn may point to this set.
  QsaMeasDataFree(predicted);
  return status;
}
