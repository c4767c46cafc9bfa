// The Vxsense DLL exports every name of its definition file, and the plain
// exports work on the DLL's own default block.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "colorimeter/caldata_block.h"
#include "colorimeter/tests/dll_exports_win32.h"
#include "colorimeter/transport.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"
#include "outside/instrument/serial_line.h"
#include "outside/instrument/serial_server_win32.h"
#include "outside/instrument/simulated_instrument.h"

TEST(VxsenseDll, ExportsEveryDefinedNameAndItsOwnDefaultBlock) {
  HMODULE dll = LoadLibraryA("Vxsense.dll");
  ASSERT_NE(dll, nullptr);
  int names = 0;
  ASSERT_NO_FATAL_FAILURE(ExpectEveryDefNameExported(dll, std::string(SUITE_TEST_DIR) + "/Vxsense.def", &names));
  EXPECT_GT(names, 170);

  using GetBlock = int (*)(CaldataBlock**);
  using GetVersion = int (*)(char*);
  auto getBlock = Export<GetBlock>(dll, "vxsGetCaldataBlockAddress");
  auto getVersion = Export<GetVersion>(dll, "ChromaGetVersionString");
  ASSERT_TRUE(getBlock && getVersion);
  CaldataBlock* block = nullptr;
  ASSERT_EQ(getBlock(&block), kVxsOk);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(block, VxsDefaultBlock());  // the DLL holds its own block
  EXPECT_EQ(block->header.isOpen, 0);
  char version[16];
  EXPECT_EQ(getVersion(version), kVxsNotOpen);
  FreeLibrary(dll);
}

// A simulated display behind COM8, measured through the DLL's plain
// exports on COM7: the count path and the LCD edge path give its Yxy back.
TEST(VxsenseDll, MeasuresASimulatedDisplayThroughItsExports) {
  for (int type : {4, 20}) {
    SCOPED_TRACE(type);
    instrument::SimulatedInstrument sim(instrument::ProfileForType(type));
    const instrument::LightSource patch = instrument::Patch(85, 0.31, 0.33, 60);
    sim.SetLight(patch);
    instrument::SerialLine line(sim);
    instrument::SerialServer server(line);
    ASSERT_TRUE(server.Start("COM8")) << "COM8 is not linked: is the serial pair running?";
    HMODULE dll = LoadLibraryA("Vxsense.dll");
    ASSERT_NE(dll, nullptr);
    using Open = int (*)(int16_t, char*, void*);
    using Measure = int (*)(uint16_t, YxyMeasurement*);
    using Close = int (*)();
    auto open = Export<Open>(dll, "vxsOpenCalibrator");
    auto autoMeasure = Export<Measure>(dll, "vxsAutoMeasureYxy");
    auto lcdMeasure = Export<Measure>(dll, "vxsMeasureLCDYxy");
    auto close = Export<Close>(dll, "vxsCloseCalibrator");
    ASSERT_TRUE(open && autoMeasure && lcdMeasure && close);
    char version[kVxsReplyCapacity];
    ASSERT_EQ(open(7, version, nullptr), kVxsOk);
    for (Measure measure : {autoMeasure, lcdMeasure}) {
      YxyMeasurement m{};
      ASSERT_EQ(measure(1, &m), kVxsOk);  // cd/m2
      EXPECT_NEAR(m.Y, patch.luminance, patch.luminance * 0.005);
      EXPECT_NEAR(m.x, patch.x, 0.002);
      EXPECT_NEAR(m.y, patch.y, 0.002);
    }
    EXPECT_EQ(close(), kVxsOk);
    FreeLibrary(dll);
    server.Stop();
  }
}
