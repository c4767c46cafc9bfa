// End to end through the editor wizard's pages under Wine: a printer
// profile made by the suite from the measured offset chart is chosen on
// the load page, the printer direction on the direction page, the adjust
// page makes it lighter and more saturated, and the done page saves it
// under a new name.  lcms2's converter, run as a program of the host,
// prints test colours through the result.  The profile is made through
// the engine's exports, or is the one the printer wizard's run saved and
// installed (its own ctest entry, run after that run).
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "colorlib/numeric/numeric_kernel.h"
#include "framework/core/string_tables.h"
#include "framework/platform/tests/host_commands_win32.h"
#include "wizard/print/tests/editor_edit_check.h"
#include "wizard/print/tests/editor_test_profiles.h"
#include "wizard/print/tests/print_page_fixture.h"
#include "wizard/print/vx_editor_adjust_page_win32.h"
#include "wizard/print/vx_editor_direction_page_win32.h"
#include "wizard/print/vx_editor_done_page_win32.h"
#include "wizard/print/vx_editor_load_page_win32.h"
#include "wizard/print/vx_test_image_page_win32.h"

namespace {

using editor_test::Lab;

using host_commands::HostPath;
using host_commands::RunOnHost;

// The colour printed through output (Lab to CMYK, relative colorimetric)
// and read back through measured (CMYK to Lab), both by lcms2's converter.
Lab Printed(const std::string& output, const std::string& measured, const Lab& lab) {
  const std::string in = temp_names::UniqueTempPath("lab_in.txt"), out = temp_names::UniqueTempPath("lab_out.txt");
  std::ofstream(in, std::ios::binary) << lab[0] << " " << lab[1] << " " << lab[2] << "\n";
  DeleteFileA(out.c_str());
  EXPECT_TRUE(RunOnHost("/usr/bin/transicc -t1 -n -i '*Lab' -o '" + HostPath(output) + "' < '" + HostPath(in) + "' 2>/dev/null | "
            "/usr/bin/transicc -t1 -n -i '" + HostPath(measured) + "' -o '*Lab' > '" + HostPath(out) + "' 2>/dev/null\n"));
  Lab result{-1, 0, 0};
  std::ifstream(out) >> result[0] >> result[1] >> result[2];
  DeleteFileA(in.c_str());
  DeleteFileA(out.c_str());
  return result;
}


// CIEDE2000 with kL = kC = kH = 1, written from the published formula.
double DeltaE00(const Lab& x, const Lab& y) {
  const auto deg = [](double r) { return r * 180 / kQsaPi; };
  const auto rad = [](double d) { return d * kQsaPi / 180; };
  const double c = (std::hypot(x[1], x[2]) + std::hypot(y[1], y[2])) / 2;
  const double g = 0.5 * (1 - std::sqrt(std::pow(c, 7) / (std::pow(c, 7) + std::pow(25.0, 7))));
  const double a1 = (1 + g) * x[1], a2 = (1 + g) * y[1];
  const double c1 = std::hypot(a1, x[2]), c2 = std::hypot(a2, y[2]);
  const auto hue = [&](double a, double b) {
    const double h = (a == 0 && b == 0) ? 0 : deg(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(a1, x[2]), h2 = hue(a2, y[2]);
  double dh = c1 * c2 == 0 ? 0 : h2 - h1;
  if (dh > 180) dh -= 360;
  if (dh < -180) dh += 360;
  const double dL = y[0] - x[0], dC = c2 - c1, dH = 2 * std::sqrt(c1 * c2) * std::sin(rad(dh / 2));
  const double L = (x[0] + y[0]) / 2, C = (c1 + c2) / 2;
  double H = h1 + h2;
  if (c1 * c2 != 0) H = std::fabs(h1 - h2) > 180 ? (H < 360 ? H + 360 : H - 360) / 2 : H / 2;
  const double t = 1 - 0.17 * std::cos(rad(H - 30)) + 0.24 * std::cos(rad(2 * H)) +
                   0.32 * std::cos(rad(3 * H + 6)) - 0.20 * std::cos(rad(4 * H - 63));
  const double sl = 1 + 0.015 * (L - 50) * (L - 50) / std::sqrt(20 + (L - 50) * (L - 50));
  const double sc = 1 + 0.045 * C, sh = 1 + 0.015 * C * t;
  const double rt = -2 * std::sqrt(std::pow(C, 7) / (std::pow(C, 7) + std::pow(25.0, 7))) *
                    std::sin(rad(60 * std::exp(-std::pow((H - 275) / 25, 2))));
  const double l = dL / sl, cc = dC / sc, hh = dH / sh;
  return std::sqrt(l * l + cc * cc + hh * hh + rt * cc * hh);
}

class EditorWizardEndToEnd : public wizard_test::PrintPageTest {
 protected:
  // Through the pages from the load page to the saved profile; lcms2
  // prints through the original and the edited profile.  The pictures'
  // names begin with pictures.
  void EditLighterAndMoreSaturated(const std::string& original, const std::string& pictures) {
    TVxEditorWizardData data;
    auto* load = Show(new TVxEditorLoadProfilePage(&host_, &data));
    ASSERT_EQ(load->ChooseFile(original.c_str()), kQsaOk);
    EXPECT_EQ(data.Int("EditedProfileIsOutputProfile"), 1);
    Picture((pictures + "_load.jpg").c_str());
    Drop(load);

    auto* direction = Show(new TVxEditorChooseDirection(&host_, &data));
    direction->OnItemClicked(TVxEditorChooseDirection::kPrinterItem);
    EXPECT_EQ(data.Text("EditDirection"), "Printer");
    Drop(direction);

    auto* image = Show(new TVxDCLoadTestImagePage(&data, &host_, false, true));
    ASSERT_EQ(image->LoadImage((std::string(TEST_PICTURES) + "/landscape_with_profile.jpg").c_str()), kQsaOk);
    Drop(image);

    // Lightness and saturation 20 % up: the pictures' positions 16.
    data.Variations()[kVxLightness] = 20;
    data.Variations()[kVxSaturationX] = 20;
    auto* adjust = Show(new TVxEditorSetOptionsByPicturesPage(&host_, &data));
    EXPECT_EQ(adjust->Positions().x[0], 16);
    EXPECT_EQ(adjust->Positions().x[1], 16);
    Picture((pictures + "_adjust.jpg").c_str());
    adjust->OnNext();
    ASSERT_NE(data.EditedProfile(), nullptr);
    Drop(adjust);

    auto* done = Show(new TVxEditorProfilingDonePage(&host_, &data));
    SetDlgItemTextA(done->GetHWND(), TVxEditorProfilingDonePage::kNameItem, "Lighter Printer");
    wizard_test::Pump();
    const std::string saved = temp_names::UniqueTempPath("Lighter Printer.icc");
    ASSERT_EQ(done->SaveTo(saved.c_str(), done->NameText()), kQsaOk);
    Picture((pictures + "_done.jpg").c_str());
    Drop(done);

    editor_test::ExpectPrintedLighterAndMoreSaturated(
        [&](bool edited, const Lab& lab) {
          const Lab out = Printed(edited ? saved : original, original, lab);
          EXPECT_GE(out[0], 0) << "lcms2's converter gave no colour";
          return out;
        },
        DeltaE00);
  }
};

TEST_F(EditorWizardEndToEnd, APrinterProfileEditedLighterAndMoreSaturated) {
  const std::string original = temp_names::UniqueTempPath("wizard_offset.icc");
  editor_test::MakeOffsetPrinterProfile(original);
  if (HasFatalFailure()) return;
  EditLighterAndMoreSaturated(original, "editor_wizard");
}

// The FOGRA39L profile the printer wizard made with the hand-held
// instrument, as its run left it in the build folder.
TEST_F(EditorWizardEndToEnd, ThePrinterWizardsProfileEditedLighterAndMoreSaturated) {
  const std::string original = PRINTER_WIZARD_PROFILE;
  ASSERT_NE(GetFileAttributesA(original.c_str()), INVALID_FILE_ATTRIBUTES)
      << "The printer wizard's profile is missing: " << original
      << "\nIt is left by wizard_printer_run_tests (PrinterWizardRun.HandHeldChartPrintedMeasuredProfiledAndInstalled).";
  EditLighterAndMoreSaturated(original, "editor_printer_wizard_profile");
}

}  // namespace
