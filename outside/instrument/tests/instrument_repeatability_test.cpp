// Repeated readings of the simulated colorimeter scatter as its family
// states it: by a share of the light and a floor in the dark, both
// shrinking with a longer integration; seeded, and exact until switched on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "outside/instrument/simulated_instrument.h"

namespace {

using instrument::SimulatedInstrument;

// The first channel's count, asked for as the driver does (command 1).
uint32_t ReadCount(SimulatedInstrument* device) {
  const uint8_t packet[2] = {1, 1};
  std::vector<uint8_t> reply;
  EXPECT_TRUE(device->Answer(packet, 2, &reply));
  return reply.size() == 5 ? uint32_t(reply[1]) << 24 | uint32_t(reply[2]) << 16 | uint32_t(reply[3]) << 8 | reply[4] : 0;
}

void SetIntegrationSeconds(SimulatedInstrument* device, double seconds) {
  const uint32_t ticks = uint32_t(seconds * 1e9 / device->profile().calibration.clockPeriodNs);
  const uint8_t packet[6] = {5, 5, uint8_t(ticks >> 24), uint8_t(ticks >> 16), uint8_t(ticks >> 8), uint8_t(ticks)};
  std::vector<uint8_t> reply;
  ASSERT_TRUE(device->Answer(packet, 6, &reply));
}

// The relative spread of n readings, and whether their mean is the light model's count.
double Spread(SimulatedInstrument* device, int n, std::vector<uint32_t>* readings = nullptr) {
  double sum = 0, sum2 = 0;
  for (int i = 0; i < n; ++i) {
    const double c = ReadCount(device);
    if (readings) readings->push_back(uint32_t(c));
    sum += c;
    sum2 += c * c;
  }
  const double mean = sum / n;
  EXPECT_NEAR(1.0, mean / device->ChannelCount(0), 0.01);
  return std::sqrt(std::max(sum2 / n - mean * mean, 0.0)) / mean;
}

// The relative spread of n timings of the first channel's periods (command
// 10), as many as take about a second: in low light, where a count over a
// second holds a few units only, the driver times periods instead.
double PeriodSpread(SimulatedInstrument* device, int n) {
  const uint8_t periods = uint8_t(std::clamp(std::lround(2 * device->SensorHz(0)), 1L, 255L));
  const uint8_t packet[3] = {2, 10, periods};
  double sum = 0, sum2 = 0;
  for (int i = 0; i < n; ++i) {
    std::vector<uint8_t> reply;
    EXPECT_TRUE(device->Answer(packet, 3, &reply));
    const double ticks = reply.size() == 5 ? uint32_t(reply[1]) << 24 | uint32_t(reply[2]) << 16 | uint32_t(reply[3]) << 8 | reply[4] : 0;
    sum += ticks;
    sum2 += ticks * ticks;
  }
  const double mean = sum / n;
  return std::sqrt(std::max(sum2 / n - mean * mean, 0.0)) / mean;
}

TEST(InstrumentRepeatability, ReadingsScatterAsTheFamilyStatesIt) {
  const struct {
    int type;
    double relative;  // the family's stated share at one second
  } cases[] = {{4, 0.008}, {6, 0.005}, {19, 0.003}};
  for (const auto& c : cases) {
    SimulatedInstrument device(instrument::ProfileForType(c.type));
    device.SetLight(instrument::Display(120, 0));
    SetIntegrationSeconds(&device, 1.0);
    EXPECT_EQ(0.0, Spread(&device, 20)) << c.type;  // exact until switched on
    device.SetRepeatability(true, 3);
    // On one channel's share of 120 cd/m2 the floor adds little.
    const double bright = Spread(&device, 600);
    EXPECT_GT(bright, c.relative * 0.6) << c.type;
    EXPECT_LT(bright, c.relative * 1.8) << c.type;
    SetIntegrationSeconds(&device, 4.0);
    EXPECT_NEAR(bright / 2, Spread(&device, 600), bright * 0.25) << c.type;  // four times as long: half
    device.SetLight(instrument::Display(0.5, 0));
    EXPECT_GT(PeriodSpread(&device, 600), bright * 1.5) << c.type;  // in low light the floor shows
  }
}

TEST(InstrumentRepeatability, TheSameSeedRepeatsTheReadings) {
  std::vector<uint32_t> first, again, other;
  for (auto* readings : {&first, &again, &other}) {
    SimulatedInstrument device(instrument::ProfileForType(19));
    device.SetLight(instrument::Display(80, 0));
    device.SetRepeatability(true, readings == &other ? 12 : 11);
    Spread(&device, 50, readings);
  }
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
}

}  // namespace
