#include "wizard/print/tests/chart_corners_road_win32.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace print_roads {
namespace {

// The cropping dialog's items: its view, its magnifier and its status text.
constexpr int kCropViewItem = 1, kCropMagnifierItem = 4, kCropStatusItem = 12;

// A pixel of the picture's surround: a grey near the middle of the scale.
bool IsSurround(uint32_t pixel) {
  const int red = int(pixel >> 16), green = int(pixel >> 8 & 0xFF), blue = int(pixel & 0xFF);
  return std::abs(red - green) <= 4 && std::abs(green - blue) <= 4 && red > 110 && red < 150;
}

// A pixel of the black the dialog draws its crosses with.
bool IsBlack(uint32_t pixel) { return (pixel >> 16) < 16 && (pixel >> 8 & 0xFF) < 16 && (pixel & 0xFF) < 16; }

// The picture's place in the view as the screen shows it: the extent of
// its surround (screen coordinates); false while none shows.
bool PictureOnScreen(HWND view, RECT* picture) {
  RECT r{};
  GetWindowRect(view, &r);
  const int w = r.right - r.left;
  const std::vector<uint32_t> pixels = vxpilot_driver::ScreenPixels(r);
  RECT found{w, r.bottom - r.top, -1, -1};
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (!IsSurround(pixels[i])) continue;
    const LONG x = LONG(i % size_t(w)), y = LONG(i / size_t(w));
    found = RECT{std::min(found.left, x), std::min(found.top, y), std::max(found.right, x + 1),
                 std::max(found.bottom, y + 1)};
  }
  if (found.right <= found.left || found.bottom <= found.top) return false;
  *picture = RECT{r.left + found.left, r.top + found.top, r.left + found.right, r.top + found.bottom};
  return true;
}

// The corner's cross (arms of 15 pixels, dotted black) drawn through the
// screen point: at least a third of its pixels black.
bool CrossAt(POINT at) {
  constexpr int kArm = 15;
  const RECT across{at.x - kArm, at.y, at.x + kArm + 1, at.y + 1}, down{at.x, at.y - kArm, at.x + 1, at.y + kArm + 1};
  int black = 0, all = 0;
  for (const RECT& arm : {across, down})
    for (uint32_t pixel : vxpilot_driver::ScreenPixels(arm)) {
      black += IsBlack(pixel);
      ++all;
    }
  return 3 * black >= all;
}

// The share of the magnifier's pixels (inside its edge) that are neither
// the picture's surround nor the black of its cross.
double MagnifierShownPicture(HWND magnifier) {
  RECT r{};
  GetWindowRect(magnifier, &r);
  InflateRect(&r, -2, -2);
  const std::vector<uint32_t> pixels = vxpilot_driver::ScreenPixels(r);
  const auto picture = std::count_if(pixels.begin(), pixels.end(), [](uint32_t pixel) {
    return !IsSurround(pixel) && !IsBlack(pixel);
  });
  return pixels.empty() ? 0 : double(picture) / double(pixels.size());
}

// The corner dragged to the screen point.  Every corner starts in the
// picture's plain surround, so the magnifier shows only that once the
// press has chosen the corner, and shows the chart (a quarter of it at the
// least) once a step of the drag has put the corner on the chart's corner;
// the dialog draws the corner there once the button is up.
bool DragCornerTo(vxpilot_driver::Driver& road, HWND crop, int corner, POINT at) {
  POINT client = at;
  ScreenToClient(crop, &client);
  HWND magnifier = GetDlgItem(crop, kCropMagnifierItem);
  if (!magnifier) return road.Fail("no magnifier in the cropping dialog");
  const vxpilot_driver::Driver::DragShown shown{[&] { return MagnifierShownPicture(magnifier) < 0.02; },
                                                [&] { return MagnifierShownPicture(magnifier) > 0.1; },
                                                "the magnifier (corner " + std::to_string(corner) + ")"};
  return road.Drag(crop, client, shown) &&
         road.WaitFor([&] { return CrossAt(at); }, 30,
                      "corner " + std::to_string(corner) + " drawn at " + std::to_string(at.x) + "," +
                          std::to_string(at.y) + " after its drag");
}

}  // namespace

HWND CropDialog(HWND page) {
  auto found = vxpilot_driver::Windows(page, [](HWND w) {
    return vxpilot_driver::ClassOf(w) == "#32770" && GetDlgItem(w, kCropViewItem) && GetDlgItem(w, kCropStatusItem);
  });
  return found.empty() ? nullptr : found.front();
}

bool MarkChartCorners(vxpilot_driver::Driver& road, HWND crop, int width, int height, const int32_t corners[8]) {
  HWND view = GetDlgItem(crop, kCropViewItem);
  RECT picture{};
  if (!road.WaitFor([&] { return PictureOnScreen(view, &picture); }, 60, "the picture in the cropping view"))
    return false;
  const double sx = double(picture.right - picture.left) / width, sy = double(picture.bottom - picture.top) / height;
  road.Log("the picture shows at " + std::to_string(picture.left) + "," + std::to_string(picture.top) + ", " +
           std::to_string(picture.right - picture.left) + " x " + std::to_string(picture.bottom - picture.top));
  for (int i = 0; i < 4; ++i) {
    const POINT at{LONG(picture.left + (corners[2 * i] + 0.5) * sx),
                   LONG(picture.top + (corners[2 * i + 1] + 0.5) * sy)};
    if (!DragCornerTo(road, crop, i, at)) return false;
  }
  road.Snapshot("corners");
  road.Log("the chart's corners marked");
  return true;
}

}  // namespace print_roads
