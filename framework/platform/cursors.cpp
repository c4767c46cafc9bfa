#include "framework/platform/cursors.h"

#include <cstdlib>
#include <cstring>

namespace {

// A 32 x 32 picture being drawn: 0 transparent, 1 black, 2 white.
struct Canvas {
  uint8_t pixel[32][32] = {};
  int pass = 0;  // white borders first, then the black lines over all of them

  void Set(int x, int y, uint8_t value) {
    if (x >= 0 && x < 32 && y >= 0 && y < 32) pixel[y][x] = value;
  }
  // A square pen of the given half-width along the line.
  void Line(int x0, int y0, int x1, int y1, uint8_t value, int half = 0) {
    int steps = std::abs(x1 - x0) > std::abs(y1 - y0) ? std::abs(x1 - x0) : std::abs(y1 - y0);
    for (int i = 0; i <= steps; ++i) {
      int x = steps ? x0 + (x1 - x0) * i / steps : x0, y = steps ? y0 + (y1 - y0) * i / steps : y0;
      for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) Set(x + dx, y + dy, value);
    }
  }
  // A black line of the given half-width with a white border.
  void Stroke(int x0, int y0, int x1, int y1, int half = 0) {
    if (pass == 0) Line(x0, y0, x1, y1, 2, half + 1);
    if (pass == 1) Line(x0, y0, x1, y1, 1, half);
  }
  void Ring(int cx, int cy, int r) {
    for (int y = cy - r - 1; y <= cy + r + 1; ++y)
      for (int x = cx - r - 1; x <= cx + r + 1; ++x) {
        int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (pass == 0 && d <= (r + 1) * (r + 1) && d >= (r - 2) * (r - 2)) Set(x, y, 2);
        if (pass == 1 && d <= r * r && d >= (r - 1) * (r - 1) + 1) Set(x, y, 1);
      }
  }
};

// An arrow whose tip is the hot spot, its shaft running along (dx, dy),
// the two legs of its head along the axes: the corner it points to.
void CornerArrow(Canvas& c, int x, int y, int dx, int dy) {
  c.Stroke(x, y, x + 12 * dx, y + 12 * dy);
  c.Stroke(x, y, x + 7 * dx, y);
  c.Stroke(x, y, x, y + 7 * dy);
}

// A lens whose rim passes through the hot spot (7, 4), with a handle.
void Magnifier(Canvas& c, int sign) {
  c.Stroke(16, 16, 26, 26, 1);
  c.Ring(10, 10, 7);
  if (sign != 0) c.Stroke(7, 10, 13, 10);
  if (sign > 0) c.Stroke(10, 7, 10, 13);
}

void Pipette(Canvas& c) {
  c.Stroke(3, 14, 12, 5);
  c.Stroke(12, 2, 17, 7, 1);
}

// Four fingers (the second one's tip the hot spot), a thumb and a palm.
void OpenHand(Canvas& c) {
  for (int finger = 0; finger < 4; ++finger) c.Stroke(8 + 4 * finger, finger == 1 ? 6 : 8, 8 + 4 * finger, 16);
  c.Stroke(5, 15, 8, 21);
  if (c.pass == 0)
    for (int y = 15; y < 27; ++y) c.Line(7, y, 21, y, 2);
  c.Stroke(8, 26, 20, 26);
}

bool DrawPass(int resource, Canvas& c, int* hotX, int* hotY) {
  struct Corner {
    int resource, x, y, dx, dy;
  } corners[] = {{901, 14, 14, 1, 1}, {904, 8, 24, 1, -1}, {902, 22, 8, -1, 1}, {903, 16, 16, -1, -1}};
  for (const Corner& k : corners)
    if (k.resource == resource) {
      CornerArrow(c, k.x, k.y, k.dx, k.dy);
      *hotX = k.x;
      *hotY = k.y;
      return true;
    }
  if (resource >= 905 && resource <= 907) {
    Magnifier(c, resource == 905 ? 1 : resource == 906 ? -1 : 0);
    *hotX = 7;
    *hotY = 4;
    return true;
  }
  if (resource == 908) {
    Pipette(c);
    *hotX = 3;
    *hotY = 14;
    return true;
  }
  if (resource == 910) {
    OpenHand(c);
    *hotX = 12;
    *hotY = 6;
    return true;
  }
  return false;
}

bool Draw(int resource, Canvas& c, int* hotX, int* hotY) {
  c.pass = 0;
  if (!DrawPass(resource, c, hotX, hotY)) return false;
  c.pass = 1;
  return DrawPass(resource, c, hotX, hotY);
}

}  // namespace

int QsaCursorResourceOfKind(int kind) {
  switch (kind) {
    case 3: case 12: return 901;
    case 4: case 13: return 904;
    case 5: case 14: return 902;
    case 6: case 15: return 903;
    case 7: return 908;
    case 8: return 905;
    case 9: return 906;
    case 10: return 907;
    case 16: return 909;
    case 17: return 910;
    default: return 0;
  }
}

bool QsaCursorPicture(int resource, QsaCursorBits* bits) {
  Canvas c;
  if (!Draw(resource, c, &bits->hotX, &bits->hotY)) return false;
  std::memset(bits->andMask, 0, sizeof bits->andMask);
  std::memset(bits->xorMask, 0, sizeof bits->xorMask);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t bit = uint8_t(0x80 >> (x % 8));
      if (c.pixel[y][x] == 0) bits->andMask[y * 4 + x / 8] |= bit;
      if (c.pixel[y][x] == 2) bits->xorMask[y * 4 + x / 8] |= bit;
    }
  return true;
}
