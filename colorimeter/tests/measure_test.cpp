/*
 * Measures simulated light through the exported functions and checks that colour, luminance,
 * ambient and dark-current results come back within the stated repeatability. A rig is opened,
 * given a light source or fixed channel counts, and measured; the raw counts or edge times pass
 * through the header's factors and integration time to scaled RGB and then to Yxy. Dark current
 * ties the tests together: it is measured in darkness, stored in the EEPROM and the header, and
 * subtracted from later readings. Other tests fix the limits, such as zero counts, non-finite
 * values, unknown modes and the point where a channel changes from counting to edge timing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "colorimeter/measure_support.h"
#include "colorimeter/tests/simulated_platform.h"
#include "colorimeter/transport.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// What the simulated instruments are stated to repeat to: luminance
// relative, chromaticity absolute.
constexpr double kRepeatY = 0.005;
constexpr double kRepeatXy = 0.002;

struct OpenedRig : InstrumentRig {
  explicit OpenedRig(int type, bool usb = false) : InstrumentRig(type) {
    char version[kVxsReplyCapacity];
    // The comma expression puts the device number in the header before the open runs. The final 0
    // tells the open to use that number instead of searching.
    int result = usb ? (block.header.usbDeviceNumber = kUsbDevice, vxsOpenUSBCalibrator_M(&block, version, nullptr, 0))
                     : vxsOpenCalibrator_M(&block, kSerialPort, version, nullptr);
    EXPECT_EQ(result, kVxsOk) << type;
  }
};

void ExpectYxy(const YxyMeasurement& m, const instrument::LightSource& light, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(m.Y, light.luminance, light.luminance * kRepeatY);
  EXPECT_NEAR(m.x, light.x, kRepeatXy);
  EXPECT_NEAR(m.y, light.y, kRepeatXy);
  // The three chromaticities must add up to 1, which also checks z, a value the light source does
  // not state.
  EXPECT_NEAR(m.x + m.y + m.z, 1.0, 1e-9);
}

}  // namespace

// A display of known Yxy and refresh rate measures back through the
// exported functions, on every family's CRT (count) and LCD (edge) path.
TEST(YxyMeasurement, SimulatedDisplaysMeasureBack) {
  // The listed exports share one signature, so a plain function pointer can walk each family's
  // paths with the same checks. The path text serves only to label failures.
  struct Case {
    int type;
    int (*measure)(CaldataBlock*, uint16_t, YxyMeasurement*);
    const char* path;
  };
  const Case cases[] = {
      {2, vxsAutoMeasureYxy_M, "counts, one-second integration"},
      {4, vxsAutoMeasureYxy_M, "counts over 100 refresh periods"},
      {4, vxsMeasureLCDYxy_M, "simultaneous edges"},
      {4, vxsMeasureLCDYxySeq_M, "sequential periods"},
      {4, vxsMeasureYxyProgressive_M, "progressive edges"},
      {9, vxsAutoMeasureYxy_M, "LCD colorimeter"},
      {11, vxsAutoMeasureYxy_M, "programmable clock, averaged counts"},
      {19, vxsAutoMeasureYxy_M, "W-mode counts, both edges"},
      {19, vxsMeasureLCDYxySeq_M, "W-mode half periods"},
      {20, vxsAutoMeasureYxy_M, "W-mode edges"},
      {22, vxsMeasureYxyEx_M, "W-mode edges"},
      {23, vxsAutoMeasureYxy_M, "W-mode counts, refresh-synchronised"},
      {25, vxsMeasureYxy_M, "W-mode edges"},
  };
  const instrument::LightSource patches[] = {instrument::Patch(120, 0.3127, 0.329, 60),
                                             instrument::Patch(35, 0.64, 0.33, 75),
                                             instrument::Patch(2.5, 0.15, 0.06, 60)};
  for (const Case& c : cases) {
    // One rig measures all three patches, and the second refreshes at 75 Hz instead of 60, so
    // timing left over from the previous patch must not spoil a result.
    OpenedRig rig(c.type);
    for (const auto& patch : patches) {
      SCOPED_TRACE(testing::Message() << "type " << c.type << " " << c.path << " Y " << patch.luminance);
      rig.instrument.SetLight(patch);
      // Unit code 1 gives cd/m2; code 0 the instrument's own foot-lamberts.
      YxyMeasurement m{};
      ASSERT_EQ(c.measure(&rig.block, 1, &m), kVxsOk);
      ExpectYxy(m, patch, c.path);
      YxyMeasurement native{};
      ASSERT_EQ(c.measure(&rig.block, 0, &native), kVxsOk);
      // The two values come from separate measurements, so their ratio is held to 0.5 percent,
      // about 0.017, and not to an exact conversion factor.
      EXPECT_NEAR(m.Y / native.Y, 3.425014379251237, 3.425 * kRepeatY);
      EXPECT_NEAR(native.x, m.x, kRepeatXy);
    }
  }
}

// In the dark the instruments read their own dark signal; once it is
// measured and stored, a dim patch measures back on the edge paths.
TEST(YxyMeasurement, DarkCurrentIsMeasuredStoredAndSubtracted) {
  for (int type : {4, 9, 19, 20, 25}) {
    SCOPED_TRACE(type);
    OpenedRig rig(type);
    rig.instrument.SetDarkUnits(0.6, 0.9, 1.4);
    const instrument::LightSource dim = instrument::Patch(0.02, 0.3127, 0.329, 60);
    // The dark current has to be taken while the sensor sees no light. Anything else in view would
    // be stored as dark signal and subtracted from every later reading.
    rig.instrument.SetLight(instrument::Dark());
    ASSERT_EQ(vxsSetDarkCurrentEx_M(&rig.block), kVxsOk);
    EXPECT_NEAR(rig.block.header.darkCurrent[2], 1.4, 1.4 * kRepeatY);
    rig.instrument.SetLight(dim);
    YxyMeasurement m{};
    ASSERT_EQ(vxsMeasureLCDYxySim_M(&rig.block, 1, &m), kVxsOk);
    ExpectYxy(m, dim, "after the dark current");
    // The stored floats come back at the next open.
    float stored;
    uint8_t bytes[4] = {rig.instrument.EepromByte(111), rig.instrument.EepromByte(112), rig.instrument.EepromByte(113),
                        rig.instrument.EepromByte(114)};
    // The EEPROM holds the float high byte first, so the bits are put together by shifts and do
    // not depend on the host's byte order. The first byte is widened to unsigned because 0x80 or
    // more shifted by 24 would not fit an int.
    uint32_t bits = uint32_t(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    memcpy(&stored, &bits, 4);
    // The match is exact: the header must keep the value as rounded to float, or results would
    // shift slightly between this session and the next open.
    EXPECT_EQ(double(stored), rig.block.header.darkCurrent[2]);
  }
}

// A dark signal above 2.0 is refused before anything is written.
TEST(DarkCurrent, TooHighIsRefusedBeforeTheEepromIsWritten) {
  // One value on each side of the limit: 2.5 is refused and 1.95 is stored.
  for (double green : {2.5, 1.95}) {
    OpenedRig rig(9);
    rig.instrument.SetDarkUnits(0.5, green, 0.5);
    rig.instrument.SetLight(instrument::Dark());
    std::vector<uint8_t> before = rig.instrument.Eeprom();
    double darkBefore = rig.block.header.darkCurrent[1];
    int result = vxsSetLCDDarkCurrentSim_M(&rig.block);
    if (green > 2.0) {
      EXPECT_EQ(result, kVxsDarkTooHigh);
      EXPECT_EQ(rig.instrument.Eeprom(), before);
      EXPECT_EQ(rig.block.header.darkCurrent[1], darkBefore);
      // The equal image alone would not rule out a write of identical bytes; the packet count
      // does.
      EXPECT_EQ(rig.instrument.CountPackets(7), 0);
    } else {
      EXPECT_EQ(result, kVxsOk);
      EXPECT_NEAR(rig.block.header.darkCurrent[1], 1.95, 0.01);
    }
  }
}

// Ambient light through the diffuser (type 20) and the ambient luminance
// sensor (type 25).
TEST(AmbientLight, MeasuresBack) {
  OpenedRig room(20);
  instrument::LightSource lamp = instrument::Ambient(300);
  lamp.x = 0.4476;
  lamp.y = 0.4074;
  room.instrument.SetLight(lamp);
  YxyMeasurement m{};
  ASSERT_EQ(vxsMeasureAmbient_M(&room.block, 0, &m), kVxsOk);
  ExpectYxy(m, lamp, "ambient");
  ASSERT_EQ(vxsMeasureAmbient_M(&room.block, 1, &m), kVxsOk);
  // Unit code 1 multiplies the ambient reading by 10.76, so 300 becomes 3228.
  EXPECT_NEAR(m.Y, 300 * 10.76, 300 * 10.76 * kRepeatY);

  OpenedRig sensor(25);
  sensor.block.eeprom.page2Gain[1] = 0.02f;
  // Scaling the light by the simulator's own gain makes the sensor reading 5000 whatever that gain
  // is. The block's gain of 0.02 then gives 100, and unit code 1 turns that into 100 * 10.76 =
  // 1076.
  sensor.instrument.SetLight(instrument::Ambient(5000 * double(sensor.instrument.profile().calibration.page2Gain[1])));
  double luminance = 0;
  ASSERT_EQ(vxsMeasureAmbientLuminance_M(&sensor.block, 1, &luminance), kVxsOk);
  EXPECT_NEAR(luminance, 1076, 1e-3);
  EXPECT_EQ(vxsMeasureAmbientLuminance_M(&room.block, 1, &luminance), kVxsUnsupportedType);
}

TEST(ScaledMeasurements, HalvingAndTypeScaling) {
  OpenedRig w(20);
  w.block.header.channelFactor[0] = w.block.header.channelFactor[1] = w.block.header.channelFactor[2] = 500;
  w.block.header.integrationTicks = 1000;
  w.instrument.FixChannelCounts(1000, 2000, 3000);
  double rgb[3];
  ASSERT_EQ(ChromaMeasureRGBScaled_M(&w.block, rgb), kVxsOk);
  // Type 20 counts are halved before scaling: 1000 / 2 * 500 / 1000 = 250, and likewise 500 and
  // 750 for the other channels.
  EXPECT_DOUBLE_EQ(rgb[0], 250);
  EXPECT_DOUBLE_EQ(rgb[1], 500);
  EXPECT_DOUBLE_EQ(rgb[2], 750);

  OpenedRig sigma(11);
  sigma.instrument.FixChannelCounts(0xFFFFFFFF, 7, 8);
  ASSERT_EQ(ChromaMeasureRGBScaled_M(&sigma.block, rgb), kVxsOk);
  // An all-ones count from type 11 is replaced by 1, in the header as well as in the result.
  EXPECT_EQ(rgb[0], 1.0);
  EXPECT_EQ(sigma.block.header.channelCount[0], 1u);

  sigma.block.header.integrationTicks = 0;
  // Zero ticks would be a division by zero, so the call is refused. It clears the output instead
  // of leaving the previous 1.0 there.
  EXPECT_EQ(ChromaMeasureRGBScaled_M(&sigma.block, rgb), kVxsNoIntegrationTime);
  EXPECT_EQ(rgb[0], 0.0);
}

// A sensor that sees nothing gives a status, never an infinite value
// reported as success, and every loop ends.
TEST(ZeroCounts, GiveAStatusAndEveryLoopEnds) {
  for (int type : {4, 9, 19, 20}) {
    SCOPED_TRACE(type);
    OpenedRig rig(type);
    rig.instrument.SetDarkUnits(0, 0, 0);
    rig.instrument.SetLight(instrument::Dark());
    // The record is preset so that the last check can show that none of the failed measurements
    // wrote to it.
    YxyMeasurement m{1, 2, 3, 4};
    EXPECT_EQ(vxsMeasureLCDYxySim_M(&rig.block, 0, &m), kVxsNoSignal);
    EXPECT_EQ(vxsMeasureLCDYxySeq_M(&rig.block, 0, &m), kVxsNoSignal);
    if (type == 4 || type == 9) {
      EXPECT_EQ(vxsMeasureYxyProgressive_M(&rig.block, 0, &m), kVxsNoSignal);
    }
    EXPECT_EQ(vxsMeasureYxyEx_M(&rig.block, 0, &m), kVxsNoSignal);
    EXPECT_EQ(m.Y, 1.0);
  }
  OpenedRig gamma(13);
  gamma.instrument.SetDarkUnits(0, 0, 0);
  gamma.instrument.SetLight(instrument::Dark());
  double luminance = 7;
  EXPECT_EQ(ChromaMeasureLCDLumEdge_M(&gamma.block, &luminance), kVxsNoSignal);
  EXPECT_EQ(ChromaMeasureLCDLumPeriod_M(&gamma.block, &luminance), kVxsNoSignal);
  EXPECT_EQ(ChromaMeasureLCDLumEdgeEx_M(&gamma.block, &luminance), kVxsNoSignal);
  // Without edges the repeat count could keep growing in search of a long enough time; 64 is the
  // ceiling that ends the loop.
  EXPECT_LE(gamma.block.header.edgeRepeatCount, 64);
  EXPECT_EQ(luminance, 7.0);
}

TEST(DarkCurrent, StoredFloatsAndTheirPlaces) {
  OpenedRig ps2(14);
  const double half[3] = {0.5, 0, 0};
  ASSERT_EQ(ChromaStoreDarkCurrent_M(&ps2.block, half), kVxsOk);
  // 0.5 as a float is 0x3F000000, stored high byte first. Type 14 keeps it from byte 44, not in
  // the area around 111 used by the colorimeters tested above.
  EXPECT_EQ(ps2.instrument.EepromByte(44), 0x3F);
  EXPECT_EQ(ps2.instrument.EepromByte(45), 0x00);
  EXPECT_EQ(ps2.block.header.darkCurrent[0], 0.5);
  const double notFinite[3] = {std::nan(""), 0, 0};
  // NaN is refused before the header is changed, so the earlier 0.5 stays in use.
  EXPECT_EQ(ChromaStoreDarkCurrent_M(&ps2.block, notFinite), kVxsOutOfRange);
  EXPECT_EQ(ps2.block.header.darkCurrent[0], 0.5);
  double dark[3] = {7, 7, 7};
  ASSERT_EQ(vxsGetDarkCurrentEx_M(&ps2.block, dark), kVxsOk);
  EXPECT_EQ(dark[0], 0.5);
  // Type 14 fills only the first element, so a caller must not rely on the other two being set.
  EXPECT_EQ(dark[1], 7.0);
  OpenedRig sigma(10);
  EXPECT_EQ(vxsGetDarkCurrentEx_M(&sigma.block, dark), kVxsUnsupportedType);
  OpenedRig eleven(11);
  eleven.instrument.SetLight(instrument::Dark());
  ASSERT_EQ(vxsSetDarkCurrent_M(&eleven.block, 0), kVxsOk);
  EXPECT_EQ(eleven.instrument.sigmaDark()[1], 0u);
  ASSERT_EQ(vxsSetDarkCurrent_M(&eleven.block, 4), kVxsOk);
  EXPECT_EQ(eleven.instrument.sigmaDark()[1], 0u);  // 0.2 units of dark round to 0
}

TEST(YxyMeasurement, UnknownModesConvertTheClearedRecord) {
  OpenedRig rig(20);
  // The patch is well lit, so the undefined chromaticity below comes from the unknown mode and not
  // from darkness.
  rig.instrument.SetLight(instrument::Patch(50, 0.3, 0.3, 60));
  YxyMeasurement m{5, 5, 5, 5};
  // Unlike a missing signal, an unknown mode does overwrite the caller's record: the fives become
  // zeros although the call fails.
  EXPECT_EQ(vxsG5Measure_M(&rig.block, 0, 6, &m), kVxsChromaticityUndefined);
  EXPECT_EQ(m.Y, 0.0);
  EXPECT_EQ(m.x, 0.0);
  EXPECT_EQ(vxsG4CLMeasure_M(&rig.block, 0, 6, &m), kVxsChromaticityUndefined);
  OpenedRig four(4);
  EXPECT_EQ(vxsG4CLMeasure_M(&four.block, 0, 1, &m), kVxsUnsupportedType);
  EXPECT_EQ(vxsMeasureYxyAvg_M(&four.block, 0, &m, nullptr, 4), kVxsUnsupportedType);
}

// Channels whose count is not above 0.75 of the periods per integration
// are timed by edges; the others keep their count scaling.
// The number of edges for a count: a target that a damaged calibration
// makes negative, zero or undefined gives the limit, never a wrapped number.
TEST(YxyMeasurement, EdgeNumbersStayWithinTheirLimit) {
  // The number is target over count: 1000 / 10 = 100. A quotient below one, such as 2 / 10, gives
  // the limit, as does one above it, such as 100000 / 10. The range has to be tested while the
  // value is still a double, because converting NaN or an out-of-range double to an integer is
  // undefined in C++.
  const struct {
    double target;
    uint32_t count, expected;
  } cases[] = {{1000, 10, 100}, {1000, 0, 255}, {100000, 10, 255}, {2, 10, 255}, {-1.8e25, 3, 255},
               {std::nan(""), 3, 255}, {-7, 1, 255}};
  for (const auto& c : cases) EXPECT_EQ(c.expected, VxsChooseNumber(c.target, c.count, 255)) << c.target;
}

TEST(YxyMeasurement, LowChannelsAreTimedByEdges) {
  // With 100 periods the threshold is 75, so 74 is timed by edges and 76 is not. For type 20 the
  // raw count is compared, before halving: 80 stays a count although its half, 40, would be below
  // the threshold.
  struct Case {
    int type;
    int mode;  // G5 mode, 0: vxsMeasureYxyEx
    uint32_t counts[3];
    bool low[3];
    uint8_t edgeCode;
  } cases[] = {
      {4, 0, {1000, 74, 2000}, {false, true, false}, 13},
      {4, 0, {1000, 76, 2000}, {false, false, false}, 13},
      {20, 5, {70, 500, 500}, {true, false, false}, 22},
      {20, 5, {80, 500, 500}, {false, false, false}, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.counts[0] << " " << c.counts[1]);
    OpenedRig rig(c.type);
    CalHeader& h = rig.block.header;
    // Set after the open, because the threshold is worked out from this header field at the time
    // of the measurement.
    h.periodsPerIntegration = 100;
    rig.instrument.SetLight(instrument::Patch(20, 0.3, 0.3, 60));
    rig.instrument.FixChannelCounts(c.counts[0], c.counts[1], c.counts[2]);
    YxyMeasurement m{};
    int result = c.mode ? vxsG5Measure_M(&rig.block, 0, c.mode, &m) : vxsMeasureYxyEx_M(&rig.block, 0, &m);
    ASSERT_EQ(result, kVxsOk);
    bool anyLow = c.low[0] || c.low[1] || c.low[2];
    // Each family has its own edge command, 13 for type 4 and 22 for type 20. It must not be sent
    // at all when no channel is low.
    EXPECT_EQ(rig.instrument.CountPackets(c.edgeCode) > 0, anyLow);
    double halving = c.type == 20 ? 0.5 : 1.0;
    for (int ch = 0; ch < 3; ++ch) {
      double fromCount = c.counts[ch] * halving * h.channelFactor[ch] / h.integrationTicks;
      if (c.low[ch]) {
        // The edge result depends on the light and not on the fixed count, so it is enough that it
        // differs. A counted channel must match the formula exactly.
        EXPECT_NE(h.scaledRgb[ch], fromCount) << ch;
      } else {
        EXPECT_DOUBLE_EQ(h.scaledRgb[ch], fromCount) << ch;
      }
    }
  }
  // Formats 519 and 520 halve the counts of any type; type 3 never.
  OpenedRig rig(4);
  // 4000 is far above the threshold, so all channels stay on counts and the halving shows up
  // directly in the scaled value.
  rig.instrument.FixChannelCounts(4000, 4000, 4000);
  YxyMeasurement m{};
  ASSERT_EQ(vxsMeasureYxyEx_M(&rig.block, 0, &m), kVxsOk);
  double whole = rig.block.header.scaledRgb[0];
  rig.block.header.formatNumber = 519;
  ASSERT_EQ(vxsMeasureYxyEx_M(&rig.block, 0, &m), kVxsOk);
  EXPECT_DOUBLE_EQ(rig.block.header.scaledRgb[0], whole / 2);
}
