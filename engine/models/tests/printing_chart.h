#pragma once
// The printing chart of the free ICC profiles (Debian's icc-profiles-free):
// 1617 CMYK patches with their measurements, read by the measurement text
// reader.
#include <gtest/gtest.h>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"

struct PrintingChart {
  QsaMeasDataPtr device;  // CMYK
  QsaMeasDataPtr cie;     // in the space asked for (0: the file's own)
};

// Fails the test when the chart cannot be read.
inline void LoadPrintingChart(icColorSpaceSignature cieSpace, PrintingChart* chart) {
  const char* path = "/usr/share/color/icc/FOGRA39L.ti3";
  QsaMeasData* read = nullptr;
  ASSERT_EQ(QsaMeasDataLoadText(path, cieSpace, false, false, &read), kQsaOk)
      << "scripts/setup.sh installs the package icc-profiles-free";
  chart->cie.reset(read);
  ASSERT_EQ(QsaMeasDataLoadText(path, kQsaSigCMYK, false, false, &read), kQsaOk);
  chart->device.reset(read);
}
