// The camera chart's reference beside the programs ("Reference Files\Camera\
// SwatchgridSG.txt") is made from the published values of the 140-patch
// chart in Debian's argyll-ref: their XYZ adapted from the chart's own white
// (the mean of its white border patches) to D50, each patch stored as the
// reflectance spectrum the colour library estimates for it.  The test
// rebuilds the file from the published values and compares it with the one
// the build copies beside the programs; the start page's loader accepts it,
// and lcms2 finds its D50 colours at the adapted references.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "colorlib/adapt/chromatic_adaptation.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/measure/meas_settings.h"
#include "colorlib/measure/meas_text_writer.h"
#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/spectral_tables.h"
#include "colorlib/spaces/tristimulus.h"
#include "framework/core/memory.h"
#include "wizard/print/tests/camera_reference.h"
#include "wizard/print/vx_dc_wizard_data.h"

namespace {

#if defined(SCANNER_REFERENCES) && defined(CAMERA_REFERENCE)

TEST(CameraReference, ShippedChartIsTheAdaptedPublishedChart) {
  QsaMeasDataPtr published(camera_reference::PublishedXYZ(SCANNER_REFERENCES));
  ASSERT_NE(published, nullptr);
  QsaMeasDataPtr rebuilt(camera_reference::SpectralChart(published.get()));
  ASSERT_NE(rebuilt, nullptr);
  char* text = QsaMeasDataToText(rebuilt.get(), nullptr);
  ASSERT_NE(text, nullptr);
  std::string want = camera_reference::WithoutDate(text);
  QsaFreeMemory(text);
  std::stringstream shipped;
  shipped << std::ifstream(CAMERA_REFERENCE, std::ios::binary).rdbuf();
  const std::string fresh = ::testing::TempDir() + "SwatchgridSG.txt";
  if (camera_reference::WithoutDate(shipped.str()) != want) std::ofstream(fresh, std::ios::binary) << want;
  EXPECT_TRUE(camera_reference::WithoutDate(shipped.str()) == want) << "differs from the rebuilt file " << fresh;

  // The start page's loader takes it (140 spectra, neutral border in order).
  TVxDCWizardData data(1, 0);
  ASSERT_EQ(VxLoadCameraReference(&data, CAMERA_REFERENCE), 0);
  QsaMeasDataPtr lab(QsaMeasDataFromSpectra(data.referenceData, QsaIlluminantD50Spectrum, nullptr, kQsaSigLab));
  ASSERT_NE(lab, nullptr);
  ASSERT_EQ(QsaMeasDataGetCount(lab.get()), 140);
  EXPECT_EQ(QsaMeasDataGetRowLength(lab.get()), 10);
  double worst = 0;
  for (int i = 0; i < 140; ++i) {
    double got[10] = {}, xyz[10] = {}, want[3];
    QsaMeasDataGetPatch(lab.get(), i, got);
    QsaMeasDataGetPatch(published.get(), i, xyz);
    const cmsCIEXYZ adapted{xyz[0] / 100, xyz[1] / 100, xyz[2] / 100};
    cmsCIELab expected;
    cmsXYZ2Lab(cmsD50_XYZ(), &expected, &adapted);
    want[0] = expected.L, want[1] = expected.a, want[2] = expected.b;
    const cmsCIELab a{got[0], got[1], got[2]}, b{want[0], want[1], want[2]};
    worst = std::max(worst, cmsCIE2000DeltaE(&a, &b, 1, 1, 1));
  }
  EXPECT_LT(worst, 0.5) << "the spectra's D50 colours against the adapted references";
}

#endif

}  // namespace
