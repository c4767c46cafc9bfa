// "OrvixIO.dll" as its callers load it: by ordinal.  Its display
// colorimeter reads what a window paints through the video card's ramp
// and the virtual monitor of "vmonitor.dll" (the program's ramp reaches
// it through the system's ramp calls, which "vmonitor.dll" answers: the
// test runs with QSA_GAMMA_RAMP_LIBRARY = vmonitor.dll); its table scans
// the printed chart.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/platform/gamma_ramps.h"
#include "outside/orvixio/orvixio_simulation.h"
#include "outside/orvixio/tests/fogra_reference.h"
#include "outside/virtualmonitor/vmonitor_api.h"

namespace {

template <typename F>
F Ordinal(HMODULE dll, int ordinal) {
  // MAKEINTRESOURCEA passes the number where a name is expected. An ordinal that the DLL lacks
  // gives a null pointer, which Complete() finds.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, MAKEINTRESOURCEA(ordinal))));
}

// The entry points of the DLL, looked up while the struct is constructed; dll must stay the first
// member because the other initialisers use it. The library is not freed, so a later Sdk in the
// same process meets the same DLL with the state it was left in, and each test calls configure
// before it measures.
struct Sdk {
  HMODULE dll = LoadLibraryA("OrvixIO.dll");
  int (*calibrate)() = Ordinal<int (*)()>(dll, 4);
  int (*trigger)() = Ordinal<int (*)()>(dll, 5);
  int (*count)() = Ordinal<int (*)()>(dll, 6);
  int (*spectrum)(float*, int) = Ordinal<int (*)(float*, int)>(dll, 7);
  int (*colour)(float*, int) = Ordinal<int (*)(float*, int)>(dll, 8);
  int (*set)(const char*, const char*) = Ordinal<int (*)(const char*, const char*)>(dll, 11);
  const char* (*get)(const char*) = Ordinal<const char* (*)(const char*)>(dll, 12);
  int (*checkKey)() = Ordinal<int (*)()>(dll, 13);
  int (*checkDevice)() = Ordinal<int (*)()>(dll, 14);
  OrvixIOKeyCallback (*setKeyCallback)(OrvixIOKeyCallback) = Ordinal<OrvixIOKeyCallback (*)(OrvixIOKeyCallback)>(dll, 18);
  int (*position)(float*, float*) = Ordinal<int (*)(float*, float*)>(dll, 19);
  int (*move)(float, float) = Ordinal<int (*)(float, float)>(dll, 20);
  int (*park)() = Ordinal<int (*)()>(dll, 21);
  int (*scan)(float, float, float, float) = Ordinal<int (*)(float, float, float, float)>(dll, 22);
  int (*checkTable)() = Ordinal<int (*)()>(dll, 23);
  int (*configure)(const char*) =
      reinterpret_cast<int (*)(const char*)>(reinterpret_cast<void*>(GetProcAddress(dll, "OrvixIOSimulationConfigure")));
  void (*pressKey)() = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(dll, "OrvixIOSimulationPressKey")));

  // To be asserted before the first call through any of the pointers, as a call through a null one
  // would end the whole test run.
  bool Complete() const {
    return dll && calibrate && trigger && count && spectrum && colour && set && get && checkKey && checkDevice &&
           setKeyCallback && position && move && park && scan && checkTable && configure && pressKey;
  }
  std::vector<float> Colour(const char* space, int sample) {
    // Three zeros are returned if a call fails: the EXPECT checks record the failure and go on,
    // and ASSERT cannot be used in a function that returns a value.
    std::vector<float> out(3);
    EXPECT_EQ(set("ColorSpaceDescription.Type", space), 0);
    EXPECT_EQ(colour(out.data(), sample), 0) << get("LastError");
    return out;
  }
};

LRESULT CALLBACK PatchProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, w, l);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  // The colour travels in the window's user data, where PaintPatch puts it.
  HBRUSH brush = CreateSolidBrush(COLORREF(GetWindowLongPtrA(window, GWLP_USERDATA)));
  FillRect(dc, &paint.rcPaint, brush);
  DeleteObject(brush);
  EndPaint(window, &paint);
  return 0;
}

// Waits while still dispatching messages, so that windows of this thread go on painting; a plain
// Sleep would leave their paint requests unanswered.
void Pump(DWORD milliseconds) {
  for (DWORD end = GetTickCount() + milliseconds; GetTickCount() < end; Sleep(10)) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
}

// A top-most window painting one colour over the rectangle.
HWND PaintPatch(int left, int top, int size, COLORREF colour) {
  WNDCLASSA type = {};
  type.lpfnWndProc = PatchProc;
  type.lpszClassName = "OrvixIOTestPatch";
  RegisterClassA(&type);
  HWND window = CreateWindowExA(WS_EX_TOPMOST, type.lpszClassName, "", WS_POPUP, left, top, size, size, nullptr,
                                nullptr, nullptr, nullptr);
  // Has to come before the window is shown, because PatchProc reads the colour when it paints.
  SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(colour));
  ShowWindow(window, SW_SHOWNOACTIVATE);
  // Paints at once instead of waiting for the message loop; the pause after it leaves the desktop
  // time to show the result before the sensor reads the screen.
  UpdateWindow(window);
  Pump(300);
  return window;
}

}  // namespace

TEST(OrvixIODll, ThePaintedPatchIsMeasuredAsTheVirtualMonitorShowsIt) {
  Sdk sdk;
  ASSERT_TRUE(sdk.Complete());
  // Near the lower right corner, away from the windows of other tests.
  const int left = GetSystemMetrics(SM_CXSCREEN) - 200, top = GetSystemMetrics(SM_CYSCREEN) - 200;
  // The 40 x 40 sensor starts 20 pixels inside the 80 x 80 window, which leaves a rim of 20 pixels
  // on every side, so that the mean holds nothing but the painted colour.
  const std::string sensor = "sensor = " + std::to_string(left + 20) + ", " + std::to_string(top + 20) + ", 40, 40";
  ASSERT_EQ(sdk.configure(("devices = handheld, table, display; " + sensor).c_str()), 0);
  HWND window = PaintPatch(left, top, 80, RGB(200, 120, 60));
  ASSERT_NE(window, nullptr);
  uint16_t ramp[768], back[768];
  // Red ends at 255 * 200 = 51000, while green and blue reach 255 * 257 = 65535, the full range.
  for (int i = 0; i < 768; ++i) ramp[i] = uint16_t(i < 256 ? i * 200 : (i % 256) * 257);  // red held back
  ASSERT_EQ(QsaCurrentGammaRamps().Write(0, ramp), kQsaOk);
  ASSERT_EQ(QsaCurrentGammaRamps().Read(0, back), kQsaOk);
  EXPECT_TRUE(std::equal(ramp, ramp + 768, back));

  ASSERT_EQ(sdk.set("DeviceType", "OrvixDisplay"), 0);
  ASSERT_EQ(sdk.checkDevice(), 0);
  ASSERT_EQ(sdk.set("MeasurementMode", "SingleEmission"), 0);
  ASSERT_EQ(sdk.calibrate(), 0);
  ASSERT_EQ(sdk.trigger(), 0) << sdk.get("LastError");
  ASSERT_EQ(sdk.count(), 1);
  double expected[3];
  // Asks the same monitor for the painted colour as shares of 255, with the held-back ramp still
  // in force. VmMeasure returns Y, x, y but CIExyY is x, y, Y, hence the crossed indices below.
  VmMeasure(200 / 255.0, 120 / 255.0, 60 / 255.0, expected);
  const std::vector<float> xyY = sdk.Colour("CIExyY", 0);
  EXPECT_NEAR(xyY[2], expected[0], 1e-3 * expected[0]);
  EXPECT_NEAR(xyY[0], expected[1], 1e-4);
  EXPECT_NEAR(xyY[1], expected[2], 1e-4);
  float spectrum[36] = {};
  ASSERT_EQ(sdk.spectrum(spectrum, 0), 0);
  EXPECT_GT(spectrum[23], spectrum[7]);  // 610 nm above 450 nm: an orange patch

  // Only the red third changes. A new trigger is needed to see it, and xyY still holds the colour
  // of the first measurement for comparison.
  for (int i = 0; i < 256; ++i) ramp[i] = uint16_t(i * 257);
  ASSERT_EQ(QsaCurrentGammaRamps().Write(0, ramp), kQsaOk);
  ASSERT_EQ(sdk.trigger(), 0);
  EXPECT_GT(sdk.Colour("CIExyY", 0)[0], xyY[0]);  // the full red ramp makes it redder
  DestroyWindow(window);
  Pump(100);
}

// The chart's colours without scatter: the press's, as the library's own
// chart gives them.
TEST(OrvixIODll, ScannedStripsOfTheChartGiveItsColoursWithinTheNoise) {
  PrintedChart printed;
  // The strip length must equal the one given to configure below, or the patch indices of the two
  // charts would not match.
  ASSERT_EQ(printed.Load("", "", 40), kQsaOk);
  std::vector<FograPatch> truth(printed.PatchCount());
  for (size_t i = 0; i < truth.size(); ++i) printed.PatchLab(int(i), truth[i].lab);
  Sdk sdk;
  ASSERT_TRUE(sdk.Complete());
  ASSERT_EQ(sdk.configure("devices = handheld, table; strip = 40; noise = 0.15; seed = 21"), 0);
  ASSERT_EQ(sdk.checkTable(), 0);
  ASSERT_EQ(sdk.set("DeviceType", "Orvix1"), 0);
  EXPECT_STREQ(sdk.get("SerialNumber"), sdk.get("VxTVxSerialNumber"));
  ASSERT_EQ(sdk.set("MeasurementMode", "ScanningReflectance"), 0);
  ASSERT_EQ(sdk.set("Recognition", "yes"), 0);
  // The table scan is refused while the table's instrument is uncalibrated, so this has to precede
  // it.
  ASSERT_EQ(sdk.calibrate(), 0);
  ASSERT_EQ(sdk.move(70, 30), 0);
  // With the default origin (40, 30) and pitch of 10 mm, x = 70 is strip (70 - 40) / 10 = 3, and y
  // from 30 to 420 runs from the centre of patch 0 to that of patch 39: 40 patches.
  ASSERT_EQ(sdk.scan(70, 30, 70, 420), 0) << sdk.get("LastError");
  ASSERT_EQ(sdk.count(), 40);
  double sum = 0, worst = 0;
  for (int i = 0; i < 40; ++i) {
    const std::vector<float> lab = sdk.Colour("CIELab", i);
    const double measured[3] = {lab[0], lab[1], lab[2]};
    // Strip 3 begins at patch 3 * 40 = 120.
    const double d = DeltaE76(measured, truth[120 + i].lab);
    sum += d;
    worst = std::max(worst, d);
  }
  // Scatter of 0.15 in each of three channels gives a mean distance of about 1.6 * 0.15 = 0.24, so
  // the limit leaves room for chance; 1.5 for the worst patch is ten times the scatter.
  EXPECT_LT(sum / 40, 0.45);
  EXPECT_LT(worst, 1.5);
  float x = 0, y = 0;
  ASSERT_EQ(sdk.position(&x, &y), 0);
  // The head stays at the end of the scan, and a float holds 420 exactly, so no tolerance is
  // needed.
  EXPECT_EQ(y, 420);
  EXPECT_EQ(sdk.park(), 0);

  // The hand-held instrument scans the strip it is placed on.
  auto place = reinterpret_cast<void (*)(int, int)>(
      reinterpret_cast<void*>(GetProcAddress(sdk.dll, "OrvixIOSimulationPlaceHandHeld")));
  ASSERT_NE(place, nullptr);
  ASSERT_EQ(sdk.set("DeviceType", "Orvix0"), 0);
  ASSERT_EQ(sdk.set("MeasurementMode", "ScanningReflectance"), 0);
  ASSERT_EQ(sdk.calibrate(), 0);
  place(0, 5);
  ASSERT_EQ(sdk.trigger(), 0) << sdk.get("LastError");
  ASSERT_EQ(sdk.count(), 40);
  sum = 0;
  for (int i = 0; i < 40; ++i) {
    const std::vector<float> lab = sdk.Colour("CIELab", i);
    const double measured[3] = {lab[0], lab[1], lab[2]};
    // Strip 5 begins at patch 5 * 40 = 200, which ties the expected colours to the 5 given to
    // place.
    sum += DeltaE76(measured, truth[200 + i].lab);
  }
  EXPECT_LT(sum / 40, 0.45);
}

TEST(OrvixIODll, AKeyPressReachesTheCallbackAndTheKeyQuery) {
  // Static because the callback is a plain function pointer: a lambda that captured a local could
  // not be converted to one.
  static int presses = 0;
  Sdk sdk;
  ASSERT_TRUE(sdk.Complete());
  ASSERT_EQ(sdk.configure(""), 0);
  const OrvixIOKeyCallback previous = sdk.setKeyCallback([](int event, int) { presses += event; });
  // Non-zero means that no press is waiting. After the press the query answers 0 once and uses the
  // press up, so the next one is non-zero again.
  EXPECT_NE(sdk.checkKey(), 0);
  sdk.pressKey();
  // The callback has run by the time pressKey returns. The sum of the events is 1 only for a
  // single call with event 1.
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(sdk.checkKey(), 0);
  EXPECT_NE(sdk.checkKey(), 0);
  // The DLL stays loaded after the test and would otherwise go on calling this lambda.
  sdk.setKeyCallback(previous);
  // A strip must have 1 to 1000 patches, so 0 is refused, and the message quotes the item as it
  // was written.
  EXPECT_NE(sdk.configure("strip = 0"), 0);
  EXPECT_NE(std::string(sdk.get("LastError")).find("strip = 0"), std::string::npos);
}
