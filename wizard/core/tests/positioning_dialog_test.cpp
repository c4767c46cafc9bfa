// The positioning dialog on the screen: an instrument resting on the
// screen's centre sees what the dialog paints there; the dialog learns
// the seven colours and then finds the instrument on its gradient picture.
#include "wizard/core/vx_positioning_dialog_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "wizard/core/tests/simulated_display_spectra.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_clock.h"
#include "wizard/core/vx_device.h"

namespace {

// An instrument on the screen: the mean colour of the 8 x 8 pixels around
// its point, seen as the simulated display's spectrum.
class ScreenDevice : public TDevice {
 public:
  explicit ScreenDevice(POINT at) : TDevice(kDeviceVxDisplay), at_(at) {}
  QsaStatus TriggerMeasurement() override {
    ++triggers;
    HDC screen = GetDC(nullptr);
    double sum[3] = {};
    for (int dy = -4; dy < 4; ++dy)
      for (int dx = -4; dx < 4; ++dx) {
        const COLORREF pixel = GetPixel(screen, at_.x + dx, at_.y + dy);
        sum[0] += GetRValue(pixel);
        sum[1] += GetGValue(pixel);
        sum[2] += GetBValue(pixel);
      }
    ReleaseDC(nullptr, screen);
    for (int c = 0; c < 3; ++c) seen[c] = sum[c] / 64;
    return kQsaOk;
  }
  QsaStatus ReadSpectrum(double* out36) override {
    if (failAt > 0 && triggers == failAt) return kQsaDeviceCallFailed;
    const std::vector<double> spectrum = SimulatedDisplay().Spectrum(seen[0], seen[1], seen[2]);
    std::copy(spectrum.begin(), spectrum.end(), out36);
    return kQsaOk;
  }
  int triggers = 0;
  int failAt = 0;
  double seen[3] = {};

 private:
  POINT at_;
};

POINT ScreenCentre() { return POINT{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2}; }

class PositioningDialog : public testing::Test {
 protected:
  // Calls as the dialog's timer ticks until the colours are learnt or a
  // reading fails: each call takes one reading at the most, so that the
  // messages between them are handled.  The last status.
  QsaStatus Learn() {
    QsaStatus status = kQsaOk;
    for (int call = 0; call < 50 && status == kQsaOk && !dialog.IsModelComplete(); ++call) {
      const int before = device.triggers;
      status = dialog.TrackPosition();
      EXPECT_LE(device.triggers - before, 1) << "call " << call;
    }
    return status;
  }
  void SetUp() override {
    ASSERT_EQ(dialog.Create(0, nullptr, 0, 0), kQsaOk);
    dialog.SetSettleTime(0);
    dialog.Show();
    SetWindowPos(dialog.GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    wizard_test::Pump();
  }
  void TearDown() override { dialog.Close(); }
  ScreenDevice device{ScreenCentre()};
  TVxPositioningDlg dialog{&device, 7, nullptr};
};

TEST_F(PositioningDialog, LearnsTheColoursThenFindsTheInstrument) {
  QsaRect client{}, item{};
  dialog.GetClientRect(&client);
  dialog.GetItemRect(kPositioningControlItem, &item);
  EXPECT_EQ(item.right, client.right) << "the control covers the client area";
  EXPECT_EQ(item.bottom, client.bottom);

  // The first measurements teach the model the seven colours, one a tick.
  ASSERT_EQ(Learn(), kQsaOk);
  EXPECT_EQ(device.triggers, 7);
  EXPECT_EQ(dialog.IsModelComplete(), 1);
  EXPECT_EQ(dialog.GetControl().GetMode(), kPositionPicture);
  EXPECT_NEAR(device.seen[2], 255, 1) << "blue was the last colour shown";

  // Then the gradient under the instrument tells where it rests.
  RedrawWindow(dialog.GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  wizard_test::Pump();
  ASSERT_EQ(dialog.TrackPosition(), kQsaOk);
  QsaPoint centre{static_cast<int16_t>(ScreenCentre().y), static_cast<int16_t>(ScreenCentre().x)};
  dialog.ScreenToClient(&centre);
  const QsaPoint marker = dialog.GetControl().GetMarker();
  // Within two drive units: half drive is 128 of 255, not exactly half.
  EXPECT_NEAR(marker.h, centre.h, 2.0 * item.right / 255);
  EXPECT_NEAR(marker.v, centre.v, 2.0 * item.bottom / 255);
  EXPECT_NEAR(device.seen[1], 100, 1) << "green of the gradient picture";
  wizard_test::Pump();
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, 0);  // lets the window system present the marker
  wizard_test::SaveScreenPicture(dialog.GetHWND(), std::string(TEST_OUTPUT_DIR) + "/positioning_dialog.jpg");
}

TEST_F(PositioningDialog, AFailedMeasurementStopsTheLearningWhichStartsAgain) {
  device.failAt = 3;
  EXPECT_EQ(Learn(), kQsaDeviceCallFailed);
  EXPECT_EQ(dialog.IsModelComplete(), 0);
  EXPECT_EQ(dialog.GetControl().GetMode(), kPositionPlainColour);
  EXPECT_NEAR(device.seen[0], 255, 1) << "stopped on full red";
  device.failAt = 0;
  device.triggers = 0;
  EXPECT_EQ(Learn(), kQsaOk);
  EXPECT_EQ(device.triggers, 7) << "all seven again, from black";
}

// A colour shown is read once it has settled, on a later tick: the ticks
// before return at once (the clock stepped by hand).
uint32_t gSettleClock = 1000;
uint32_t SettleClock() { return gSettleClock; }

TEST_F(PositioningDialog, EachColourIsReadOnTheFirstTickAfterItSettled) {
  VxSetTickSource(SettleClock);
  dialog.SetSettleTime(500);
  const struct {
    uint32_t after;  // milliseconds since the last tick
    int readings;    // taken so far
    double red, green;  // the colour on the screen
  } ticks[] = {
      {0, 0, 0, 0},      // black shown
      {499, 0, 0, 0},    // still settling
      {1, 1, 0, 0},      // read; half red shown on the next tick
      {0, 1, 128, 0},
      {500, 2, 128, 0},  // half red read
      {0, 2, 255, 0},
  };
  for (const auto& t : ticks) {
    gSettleClock += t.after;
    ASSERT_EQ(dialog.TrackPosition(), kQsaOk);
    EXPECT_EQ(device.triggers, t.readings) << "at " << gSettleClock;
    const COLORREF shown = [] {
      HDC screen = GetDC(nullptr);
      const COLORREF pixel = GetPixel(screen, ScreenCentre().x, ScreenCentre().y);
      ReleaseDC(nullptr, screen);
      return pixel;
    }();
    EXPECT_NEAR(GetRValue(shown), t.red, 1) << "at " << gSettleClock;
    EXPECT_NEAR(GetGValue(shown), t.green, 1) << "at " << gSettleClock;
  }
  VxSetTickSource(nullptr);
}

TEST_F(PositioningDialog, TheTargetDiscIsBlackOnWhite) {
  const QsaPoint centre{200, 300};
  dialog.GetControl().ShowDisc(centre, 20);
  HDC dc = GetDC(dialog.GetHWND());
  EXPECT_EQ(GetPixel(dc, 300, 200), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 300, 230), RGB(255, 255, 255));
  ReleaseDC(dialog.GetHWND(), dc);
  EXPECT_EQ(dialog.GetControl().SetOrigin(nullptr), kQsaBadArgument);
}

}  // namespace
