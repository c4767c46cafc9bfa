#pragma once
// Dialog templates as the system stores them in a program's resources:
// the classic layout and the extended one (second word 0xFFFF), both
// little-endian.  Only the font of the header is rewritten here.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/status.h"

// A copy of the template with another face name and point size (a point
// size below 1 keeps the stored one in a classic template); the items
// follow unchanged at a 4-byte boundary.  20005 for a template without
// DS_SETFONT, 20003 for one too short to hold its header.
QsaStatus QsaReplaceTemplateFont(const uint8_t* dialogTemplate, size_t size, const char* faceName, int16_t pointSize,
                                 std::vector<uint8_t>* out);
