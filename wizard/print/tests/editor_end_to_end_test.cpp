// End to end: a printer profile made by the suite from the measured offset
// chart is loaded in the editor, lightened and made more saturated, saved
// under a new name, and lcms2 shows the edit on a set of test colours in
// both directions while neutrals stay neutral.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <vector>
#include <string>

#include "engine/api/tests/printer_chart.h"
#include "engine/api/tests/tsmcore_module.h"
#include "wizard/print/tests/editor_edit_check.h"
#include "wizard/print/tests/editor_test_profiles.h"
#include "cmm/transform/pixmap_services.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "wizard/print/vx_editor_adjustments.h"
#include "wizard/print/vx_editor_colour_edits.h"
#include "wizard/print/vx_editor_profile_facts.h"
#include "wizard/print/vx_editor_save.h"
#include "wizard/print/vx_editor_wizard_data.h"

namespace {

// Lab through the profiles: the printer direction prints the colour
// (B2A1 of the first, A2B1 of the second); the proof direction shows a
// CMYK value (A2B1 of the first).
struct Round {
  cmsHTRANSFORM toDevice = nullptr, toLab = nullptr;
  ~Round() {
    if (toDevice) cmsDeleteTransform(toDevice);
    if (toLab) cmsDeleteTransform(toLab);
  }
};

cmsCIELab Printed(const cmsHPROFILE output, const cmsHPROFILE measured, const cmsCIELab& lab) {
  cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
  Round r;
  r.toDevice = cmsCreateTransform(labProfile, TYPE_Lab_DBL, output, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  r.toLab = cmsCreateTransform(measured, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsCloseProfile(labProfile);
  cmsCIELab out{};
  if (!r.toDevice || !r.toLab) return out;
  double cmyk[4];
  cmsDoTransform(r.toDevice, &lab, cmyk, 1);
  cmsDoTransform(r.toLab, cmyk, &out, 1);
  return out;
}

cmsCIELab Shown(const cmsHPROFILE profile, const double* cmyk) {
  cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
  Round r;
  r.toLab = cmsCreateTransform(profile, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsCloseProfile(labProfile);
  cmsCIELab out{};
  if (r.toLab) cmsDoTransform(r.toLab, cmyk, &out, 1);
  return out;
}

double Chroma(const cmsCIELab& lab) { return std::hypot(lab.a, lab.b); }

double Cast(const cmsCIELab& lab) {
  cmsCIELab neutral{lab.L, 0, 0};
  return cmsCIE2000DeltaE(&lab, &neutral, 1, 1, 1);
}

class EditorEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { editor_test::MakeOffsetPrinterProfile(OriginalPath()); }
  static std::string OriginalPath() { return temp_names::UniqueTempPath("editor_offset.icc"); }


  // Loads, edits (lightness and saturation +20 %) and saves under a new name.
  static std::string EditAndSave(const std::string& direction) {
    TVxEditorWizardData data;
    const QsaProfileLocation location = editor_test::Location(OriginalPath());
    VxEditedProfileFacts facts;
    EXPECT_EQ(VxLoadEditedProfile(&location, &data, &facts), kQsaOk);
    EXPECT_EQ(data.Int("EditedProfileIsOutputProfile"), 1);
    data.Text("EditDirection") = direction;
    VxEditInputs inputs;
    inputs.location = &data.EditedPath();
    inputs.direction = direction;
    inputs.positions.x[0] = 16;
    inputs.positions.x[1] = 16;
    inputs.imageSpace = data.ProfileSpace();
    inputs.profileSpace = data.ProfileSpace();
    QsaStatus status = 1;
    data.ReplaceEditedProfile(VxBuildEditedProfile(inputs, false, &status));
    EXPECT_EQ(status, kQsaOk);
    const std::string saved = temp_names::UniqueTempPath("Lighter " + std::string(direction) + ".icc");
    EXPECT_EQ(VxSaveEditedProfile(&data, ("Lighter " + direction).c_str(), saved.c_str()), kQsaOk);
    return saved;
  }
};

TEST_F(EditorEndToEnd, PrinterDirectionPrintsLighterAndMoreSaturated) {
  const std::string saved = EditAndSave("Printer");
  cmsHPROFILE original = cmsOpenProfileFromFile(OriginalPath().c_str(), "r");
  cmsHPROFILE edited = cmsOpenProfileFromFile(saved.c_str(), "r");
  ASSERT_NE(original, nullptr);
  ASSERT_NE(edited, nullptr);
  char description[256] = {};
  cmsGetProfileInfoASCII(edited, cmsInfoDescription, "en", "US", description, sizeof description);
  EXPECT_STREQ(description, "Lighter Printer");
  const auto lab = [](const cmsCIELab& c) { return editor_test::Lab{c.L, c.a, c.b}; };
  editor_test::ExpectPrintedLighterAndMoreSaturated(
      [&](bool withEdit, const editor_test::Lab& c) {
        return lab(Printed(withEdit ? edited : original, original, cmsCIELab{c[0], c[1], c[2]}));
      },
      [](const editor_test::Lab& a, const editor_test::Lab& b) {
        const cmsCIELab x{a[0], a[1], a[2]}, y{b[0], b[1], b[2]};
        return cmsCIE2000DeltaE(&x, &y, 1, 1, 1);
      });
  cmsCloseProfile(original);
  cmsCloseProfile(edited);
}

TEST_F(EditorEndToEnd, ProofDirectionShowsLighterAndMoreSaturated) {
  const std::string saved = EditAndSave("Proof");
  cmsHPROFILE original = cmsOpenProfileFromFile(OriginalPath().c_str(), "r");
  cmsHPROFILE edited = cmsOpenProfileFromFile(saved.c_str(), "r");
  ASSERT_NE(original, nullptr);
  ASSERT_NE(edited, nullptr);
  const double inks[][4] = {{60, 10, 0, 0}, {0, 50, 40, 0}, {20, 0, 60, 10}, {40, 40, 0, 0}, {10, 30, 50, 0}};
  for (const auto& cmyk : inks) {
    const cmsCIELab before = Shown(original, cmyk), after = Shown(edited, cmyk);
    SCOPED_TRACE(testing::Message() << cmyk[0] << " " << cmyk[1] << " " << cmyk[2] << " " << cmyk[3]);
    EXPECT_GT(after.L, before.L + 2);
    EXPECT_GT(Chroma(after), Chroma(before) + 1.5);
  }
  // Grey balanced inks stay as neutral as the profile shows them.
  for (double k : {20.0, 50.0, 80.0}) {
    const double grey[4] = {0, 0, 0, k};
    const cmsCIELab before = Shown(original, grey), after = Shown(edited, grey);
    EXPECT_GT(after.L, before.L + 1) << k;
    EXPECT_LT(std::fabs(Cast(after) - Cast(before)), 1.0) << k;
  }
  cmsCloseProfile(original);
  cmsCloseProfile(edited);
}

// A CMYK output profile that no one here made (Debian's libgs-common).
constexpr char kOutputProfile[] = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// The quick preview of a variation on a small CMYK picture: a grey patch
// and a saturated one, shown as Lab through that profile.
class QuickPreview {
 public:
  QuickPreview() {
    QsaICCInstallPixmapServices();
    location_ = editor_test::Location(kOutputProfile);
    EXPECT_EQ(QsaICCOpenProfile(&profile_, &location_), kQsaOk);
    const int16_t perceptual = 0, relativeBlack = 4;
    const uint32_t cmyk = QsaFourCC("CMYK"), lab = QsaFourCC("Lab ");
    EXPECT_EQ(QsaICCCreateTransform(cmyk, lab, 1, &profile_, &relativeBlack, 0, &preview_), kQsaOk);
    EXPECT_EQ(QsaICCCreateTransform(cmyk, lab, 1, &profile_, &perceptual, 0, &toLab_), kQsaOk);
    EXPECT_EQ(QsaICCCreateTransform(lab, cmyk, 1, &profile_, &perceptual, 0, &fromLab_), kQsaOk);
    EXPECT_EQ(VxPrepareGreyBase(&location_, &base_), kQsaOk);
  }
  ~QuickPreview() {
    for (QsaTransform* t : {preview_, toLab_, fromLab_}) QsaICCDisposeTransform(t);
    QsaICCFreeProfile(profile_);
  }
  // Lab of the grey (0) and the saturated (1) pixel.
  std::vector<std::array<double, 3>> Show(const VxEditorPositions& positions, int32_t group) {
    QsaPixmap* image = editor_test::GreyAndRedPicture();
    EXPECT_EQ(VxFastVariationPreview(&image, positions, group, base_, {toLab_, fromLab_, preview_}), kQsaOk);
    EXPECT_EQ(image->colorSpace, QsaFourCC("Lab "));
    std::vector<std::array<double, 3>> labs(2);
    auto* bytes = static_cast<uint8_t*>(QsaLockPixmap(image));
    for (int i = 0; i < 2; ++i) {
      double v[10] = {};
      QsaColorFromBytes(image->colorSpace, bytes + 3 * i, v);
      labs[i] = {v[0], v[1], v[2]};
    }
    QsaUnlockPixmap(image);
    QsaDisposePixmap(image);
    return labs;
  }

 private:
  QsaProfileLocation location_{};
  QsaProfileRec* profile_ = nullptr;
  QsaTransform *preview_ = nullptr, *toLab_ = nullptr, *fromLab_ = nullptr;
  VxGreyBase base_;
};

TEST(EditorQuickPreview, ShowsTheVariationsOnTheRightColours) {
  QuickPreview preview;
  const auto plain = preview.Show(VxEditorPositions{}, 0);
  VxEditorPositions lighter;
  lighter.x[0] = 16;
  const auto light = preview.Show(lighter, 0);
  for (int i = 0; i < 2; ++i) EXPECT_GT(light[i][0], plain[i][0] + 2) << i;
  // Grey balance towards red: the grey patch turns warmer, the red one stays.
  VxEditorPositions warmer;
  warmer.x[2] = 40;
  const auto warm = preview.Show(warmer, kVxGroupGrayBalance);
  EXPECT_GT(warm[0][1], plain[0][1] + 2);
  EXPECT_NEAR(warm[1][1], plain[1][1], 1.0);
  // Shown without a shift, the grey balance group leaves the picture as it
  // is, but for the inverse table's whole levels (up to 1 % of a channel).
  const auto unshifted = preview.Show(VxEditorPositions{}, kVxGroupGrayBalance);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(unshifted[0][c], plain[0][c], 2.5) << c;
}

}  // namespace
