#pragma once
// Dialog templates as the system stores them in a program's resources:
// the classic layout and the extended one (second word 0xFFFF), both
// little-endian.  The font of the header is rewritten here, and the font
// and the places the template gives its window and items are read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/status.h"

// A copy of the template with another face name and point size (a point
// size below 1 keeps the stored one in a classic template); the items
// follow unchanged at a 4-byte boundary.  20005 for a template without
// DS_SETFONT, 20003 for one too short to hold its header.
QsaStatus QsaReplaceTemplateFont(const uint8_t* dialogTemplate, size_t size, const char* faceName, int16_t pointSize,
                                 std::vector<uint8_t>* out);

// An item of a template: its id and its rectangle in dialog units.
struct QsaTemplateItem {
  uint32_t id = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;
};

// What a template says of its font and of the places of its window and
// items, in dialog units (a quarter of the font's average character width
// across, an eighth of its height down).
struct QsaTemplateLayout {
  int16_t points = 0;  // the font's point size; 0 without DS_SETFONT
  uint16_t weight = 0;  // extended templates only; 0 the normal weight
  uint8_t italic = 0;
  uint8_t charset = 0;
  std::string face;  // each 16-bit character taken as one byte
  int16_t width = 0, height = 0;  // the window's client area
  std::vector<QsaTemplateItem> items;  // in the template's order
};

// The template's layout.  20003 for a template too short for what its
// header and items announce (the items read until then are kept).
QsaStatus QsaReadTemplateLayout(const uint8_t* dialogTemplate, size_t size, QsaTemplateLayout* out);
