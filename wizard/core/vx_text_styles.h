#pragma once
// The process-wide table of at most 10 numbered text styles of the wizard
// program, filled at start-up before any control exists.
#include <cstdint>

#include "framework/platform/geometry.h"

constexpr int kVxMaxTextStyles = 10;

// Appends a style (enabled, with colour); 0 when 10 are registered
// already.  Numbers are not checked: the first of a number wins.
int VxRegisterTextStyle(int32_t number, const char* face, int16_t size, int bold, int italic, int underline,
                        const QsaRGB& color);
// The first style of the number, or a disabled style without colour.  At
// the first call of a process with Asian string tables loaded, every
// registered face becomes the system's default interface font.
QsaTextStyle VxGetTextStyle(int32_t number);
// A style filled as VxRegisterTextStyle fills it.
QsaTextStyle VxMakeTextStyle(const char* face, int16_t size, int bold, int italic, int underline, const QsaRGB& color);
// The eight styles 0 to 7 of the wizard program, all in "Arial".
void VxRegisterDefaultTextStyles();
// Empties the table (program end and tests).
void VxClearTextStyles();
// The face of the system's default interface font ("Arial" natively).
const char* VxDefaultGuiFontFace();
