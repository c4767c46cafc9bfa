// The colour views under Wine with a display profile associated with the
// screen: once the engine has handed in its colour worlds, Lab colours
// reach the screen through that profile, as patches and as images, with
// the device values lcms2's converter gives for the profile.
#include <windows.h>

#include <icm.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "cmm/transform/pixmap_services.h"
#include "colorlib/icc/display_profile.h"
#include "imaging/views/color_view_dialog_win32.h"
#include "imaging/views/tests/view_showcase.h"

namespace {

constexpr int16_t kViewDialog = 320;
// Wine answers the first associated profile in name order for the screen.
constexpr const char* kProfileName = "0ColourViewsDisplay.icc";

// The monitor of the first display adapter, as the colour system names it.
std::string FirstMonitor() {
  DISPLAY_DEVICEA adapter{}, monitor{};
  adapter.cb = monitor.cb = sizeof adapter;
  if (!EnumDisplayDevicesA(nullptr, 0, &adapter, 0) || !EnumDisplayDevicesA(adapter.DeviceName, 0, &monitor, 0))
    return "";
  return monitor.DeviceID;
}

// The profile installed and associated with the screen for as long as the
// object lives: the Wine prefix keeps associations from one run to the next.
class ScreenProfile {
 public:
  explicit ScreenProfile(const char* source) : monitor_(FirstMonitor()) {
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    copy_ = std::string(folder) + kProfileName;
    DWORD size = MAX_PATH;
    GetColorDirectoryA(nullptr, folder, &size);
    installed_ = std::string(folder) + "\\" + kProfileName;
    associated = CopyFileA(source, copy_.c_str(), FALSE) && InstallColorProfileA(nullptr, copy_.c_str()) &&
                 AssociateColorProfileWithDeviceA(nullptr, kProfileName, monitor_.c_str());
  }
  ~ScreenProfile() {
    DisassociateColorProfileFromDeviceA(nullptr, kProfileName, monitor_.c_str());
    UninstallColorProfileA(nullptr, installed_.c_str(), TRUE);
    DeleteFileA(copy_.c_str());
  }
  bool associated = false;

 private:
  std::string monitor_, copy_, installed_;
};

// A colour view on the test's template.
template <typename Dialog>
class OnTemplate : public Dialog {
 public:
  OnTemplate() { this->SetDialogId(kViewDialog); }
};

// The dialog shown on the document; the pixel in the middle of its patch area.
COLORREF ShownColour(TBasicColorDlg& dialog, THandleColor* document) {
  dialog.SetColorDocument(document);
  EXPECT_EQ(dialog.Create(0, nullptr, 0, 0), kQsaOk);
  SetWindowPos(dialog.GetHWND(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog.Show();
  view_test::Repaint(dialog.GetHWND());
  view_test::Showcase();  // VIEWS_SHOWCASE_SECONDS: time for a screenshot
  const QsaRect area = dialog.GetPatchArea();
  HDC dc = GetDC(dialog.GetHWND());
  COLORREF colour = GetPixel(dc, (area.left + area.right) / 2, (area.top + area.bottom) / 2);
  ReleaseDC(dialog.GetHWND(), dc);
  dialog.Close();
  return colour;
}

// A one-colour Lab picture.
THandlePict* LabPicture(const double* lab) {
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&pixmap, 1, 1, 0, kQsaSigLab, 8), kQsaOk);
  auto* document = new THandlePict;
  document->SetPixmap(pixmap);
  EXPECT_EQ(document->SetColor(0, lab), kQsaOk);
  return document;
}

void ExpectNear(COLORREF shown, const double* expected, int tolerance) {
  EXPECT_NEAR(GetRValue(shown), expected[0], tolerance);
  EXPECT_NEAR(GetGValue(shown), expected[1], tolerance);
  EXPECT_NEAR(GetBValue(shown), expected[2], tolerance);
}

}  // namespace

TEST(ColorViewsOnTheScreen, LabColoursAreShownThroughTheDisplayProfile) {
  double expected[3] = {-1, -1, -1};
  std::ifstream(LCMS_DISPLAY_RGB) >> expected[0] >> expected[1] >> expected[2];
  ASSERT_GE(expected[0], 0) << "no values from lcms2 in " << LCMS_DISPLAY_RGB;
  ScreenProfile profile(DISPLAY_PROFILE);
  ASSERT_TRUE(profile.associated);
  char path[1024] = {};
  ASSERT_EQ(QsaGetDisplayProfilePath(path, -1), kQsaOk);
  ASSERT_NE(std::string(path).find(kProfileName), std::string::npos) << path;
  QsaICCInstallPixmapServices();  // as the program does at its start

  const double lab[kQsaColorValues] = {DISPLAY_LAB};
  // As a patch: the colour goes through the display world.
  OnTemplate<TBasicColorDlg> patches;
  ExpectNear(ShownColour(patches, LabPicture(lab)), expected, 1);
  // As an image: the picture goes through the display transform.
  OnTemplate<TViewColorDlg> image;
  ExpectNear(ShownColour(image, LabPicture(lab)), expected, 3);
  EXPECT_NE(image.GetImageBitmap(), nullptr);
}
