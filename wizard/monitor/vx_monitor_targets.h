#pragma once
// The display wizards' calibration targets as the user picks them: the
// white-point, gamma and luminance list entries, the custom dialogs'
// slider and number fields, the ambient light indicators and the check
// that a spectrophotometer sits on its white tile.
#include <cstdint>
#include <string>

#include "framework/core/status.h"

// White-point and gamma list entries and the values they stand for; lt:
// the instrument is the LT display colorimeter, whose lists are shorter.
double VxKelvinForSelection(int32_t selection, bool lt);
int32_t VxSelectionForKelvin(double kelvin, bool lt);
double VxGammaForSelection(int32_t selection, bool lt);
int32_t VxSelectionForGamma(double gamma, bool lt);

// White-point list entries.
enum : int32_t { kVxWhiteNative = 8, kVxWhiteCustom = 10 };
// Gamma entry 13 is 2.2; entry 23 is the display's native gamma.
enum : int32_t { kVxGammaEntry22 = 13, kVxGammaNativeEntry = 23 };
// Luminance list entries: 1 no target, 3..9 80..140 cd/m2, 11 custom.
enum : int32_t { kVxLuminanceNone = 1, kVxLuminanceCustom = 11 };

// The luminance entry that shows the value (rounded to an integer):
// 3..9 for the multiples of 10 from 80 to 140, else the custom entry.
int32_t VxLuminanceEntryFor(double luminance);
// The value of entries 3..9; 0 for any other entry.
int32_t VxLuminanceOfEntry(int32_t entry);

// The leading decimal number of a list entry's text (leading blanks
// skipped, reading stops at the first character that cannot continue
// the number); 0 when there is none.
double VxLeadingNumber(const char* text);

// The white-point slider's value snapped to a multiple of 100 K (a
// remainder of 50 or more rounds up).
int32_t VxSnapKelvin(int32_t sliderValue);
// Keeps the digits and the first '.' or ',' (a ',' becomes '.'); later
// separators and everything else are dropped.  True when the text changed.
bool VxFilterNumberText(const std::string& text, std::string* filtered);
// A measured white luminance as the luminance dialog shows it: the
// integer part, held to 50..250 cd/m2.
int32_t VxMeasuredLuminanceShown(double luminance);

// 0 when a reading of the white tile (L*, a*, b*) is bright and neutral
// enough: L* at least 90, |a*| and |b*| at most 10; else 20310.
QsaStatus VxCheckWhiteTile(const double lab[3]);

// The ambient light page's indicators (-1..1, 0 at the reference).
double VxAmbientTemperatureIndicator(double kelvin, double referenceKelvin);
double VxAmbientIlluminanceIndicator(double illuminance);

// The custom white-point dialog opens on x/y values when the caller's
// white differs from the daylight white of its temperature (integer part)
// by 0.01 or more in a component.
bool VxWhiteNeedsXyMode(double kelvin, const double whiteXYZ[3]);
// The white of the chromaticity x, y at Y = 100 and its colour temperature.
QsaStatus VxWhiteFromXy(double x, double y, double whiteXYZ[3], int32_t* kelvin);
