#pragma once
// The camera wizard's light measurements without their windows: how far
// two lamps of the chart's lighting differ, and light-source files kept
// beside the built-in illuminants.
#include <cstdint>
#include <string>

#include "framework/core/status.h"

// The balance indicator of two lamps' values (colour temperatures or
// luminances): 1.5 (second / first - 1) when the second is the smaller,
// else 1.5 (1 - first / second); negative when lamp 2 is the cooler or
// darker one.  0 while neither lamp is measured.
double VxLampBalance(double first, double second);

// The label of a light's colour temperature, as the camera's pages show it.
inline constexpr int32_t kVxTextColourTemperature = 91109;

// The folder of the light-source files below the program folder.
inline constexpr char kVxLightSourcesFolder[] = "Measurement data\\Light Sources";

// Writes the measured spectrum (36 bands, 380..730 nm) to the folder as a
// measurement file of one emission patch named and called as the file.
// 21002 when the set cannot be made; 20209 when the name is no plain file
// name (QsaIsPlainFileName) or the file cannot be written.
QsaStatus VxSaveLightSource(const std::string& folder, const std::string& name, const double* spectrum);
