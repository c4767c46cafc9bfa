#pragma once
// Mouse clicks on the options-by-pictures page under Wine as a user makes
// them: on the preview of a cell of the matrix.
#include <cstdint>

#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_options_by_pictures_page_win32.h"

namespace wizard_test {

// A click on the preview of the cell (column, row) of the 5 x 5 matrix.
inline void ClickPreview(TVxSetOptionsByPicturesPage& page, int16_t column, int16_t row) {
  const int16_t cell = int16_t(column + 5 * row);
  Click(page, CentreOf(page, page.GetFirstPreviewItem() + page.GetMatrix().PictureOfCell(cell)));
}

}  // namespace wizard_test
