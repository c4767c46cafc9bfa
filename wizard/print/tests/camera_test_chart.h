#pragma once
// A small camera chart for the checks of a photographed chart: a 5 x 4
// grid (rows of 5 patches) whose border holds white, grey and black neutral
// patches, photographed by a camera that renders L* linearly and a* and b*
// as channel tints.
#include <array>

namespace camera_test {

constexpr int kRows = 4, kColumns = 5, kPatches = kRows * kColumns;
using Lab = std::array<double, 3>;
using Rgb = std::array<double, 3>;

// Border: white in the corners and the middle of the long sides, black
// beside the corners on the top and bottom rows, grey elsewhere; inside:
// a grey like the border's, a lighter grey and four colours.
inline Lab ReferenceAt(int row, int column) {
  const bool border = row == 0 || row == kRows - 1 || column == 0 || column == kColumns - 1;
  if (border) {
    if ((row == 0 || row == kRows - 1) && (column == 0 || column == 2 || column == 4)) return {95, 0, 0};
    if (row == 0 || row == kRows - 1) return {10, 0.5, -0.5};
    return {50, 0, 0};
  }
  const Lab inside[2][3] = {{{50, 0.3, 0}, {70, 0, 0}, {60, 40, 20}}, {{45, -30, 30}, {55, 20, -40}, {65, 5, 60}}};
  return inside[row - 1][column - 1];
}

inline Rgb CameraOf(const Lab& lab) { return {2.3 * lab[0] + lab[1], 2.3 * lab[0] - 0.5 * lab[1] + 0.5 * lab[2], 2.3 * lab[0] - lab[2]}; }

}  // namespace camera_test
