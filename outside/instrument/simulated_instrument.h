#pragma once
// A colorimeter or luminance meter answering the driver's command packets
// as the instrument of its profile does: version text, EEPROM and extended
// memory, integration time, channel and period counts from the light it
// looks at, the PLL registers of the Sigma family.  Faults can be switched
// on: wrong echoes, short replies, silence (an unplugged instrument).
// Readings are exact until the family's repeatability is switched on.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "outside/instrument/instrument_profiles.h"
#include "outside/instrument/light_source.h"
#include "outside/orvixio/reading_noise.h"

namespace instrument {

class SimulatedInstrument {
 public:
  explicit SimulatedInstrument(InstrumentProfile profile);

  // Answers one packet (count byte, code, arguments).  False when the
  // instrument stays silent; otherwise *reply holds the echo and values.
  bool Answer(const uint8_t* packet, size_t length, std::vector<uint8_t>* reply);

  void SetLight(const LightSource& light) { light_ = light; }
  // Repeated readings scatter as the family states it (the profile's
  // repeatability over the time a reading integrates), from the seed on.
  void SetRepeatability(bool on, uint32_t seed) { noise_ = ReadingNoise(profile_.repeatability, seed, on); }
  // The instrument looks at what source shows, asked afresh for every
  // command (a screen whose patch and controls change while it measures).
  void WatchLight(std::function<LightSource()> source) { watched_ = std::move(source); }

  // Faults.
  void AnswerWrongEcho(int replies) { wrong_echoes_ = replies; }
  void CutNextReplies(int replies, size_t keepBytes) {
    cut_replies_ = replies;
    cut_keep_ = keepBytes;
  }
  // Stops answering for good after `commands` more answered commands.
  void UnplugAfter(int commands) { unplug_after_ = commands; }
  // The lock detector reports lock from the given read on (0: never).
  void LockAfterReads(int reads) { lock_after_reads_ = reads; }
  // The sensors' own signal in the dark, in sensor units per channel.
  void SetDarkUnits(double red, double green, double blue) {
    dark_units_[0] = red;
    dark_units_[1] = green;
    dark_units_[2] = blue;
  }
  // The channel commands answer these counts whatever the light.
  void FixChannelCounts(uint32_t red, uint32_t green, uint32_t blue) {
    fixed_counts_ = true;
    fixed_[0] = red;
    fixed_[1] = green;
    fixed_[2] = blue;
  }
  // Multiplies every sensor's response (an instrument gone out of calibration).
  void SetResponseError(const double rows[9]) {
    for (int k = 0; k < 9; ++k) response_error_[k] = rows[k];
  }

  // State, for tests.
  const InstrumentProfile& profile() const { return profile_; }
  uint8_t EepromByte(int address) const { return profile_.eeprom[Wrap(address)]; }
  const std::vector<uint8_t>& Eeprom() const { return profile_.eeprom; }
  uint32_t integrationTicks() const { return integration_ticks_; }
  uint8_t led() const { return led_; }
  uint8_t pllC() const { return pll_c_; }
  uint16_t pllN() const { return pll_n_; }
  uint16_t pllR() const { return pll_r_; }
  uint32_t pllPeriod() const { return pll_period_; }
  const uint32_t* sigmaDark() const { return sigma_dark_; }
  // Every packet received, in order.
  const std::vector<std::vector<uint8_t>>& packets() const { return packets_; }
  int CountPackets(uint8_t code) const;
  // Counts of the light model, without the scatter of a reading.
  uint32_t ChannelCount(int channel) const;
  uint32_t PeriodTicks() const;
  // A sensor's frequency in hertz; the time `edges` of its half periods take
  // in period-clock ticks (0 when that exceeds the 32-bit counter).
  double SensorHz(int channel) const;
  uint32_t EdgeTicks(int channel, uint32_t edges) const;

 private:
  std::function<LightSource()> watched_;
  std::vector<uint8_t> Dispatch(uint8_t code, const uint8_t* args, size_t count);
  std::vector<uint8_t> ChromaCommand(uint8_t code, const uint8_t* args, size_t count);
  std::vector<uint8_t> PeriodCommand(uint8_t code, const uint8_t* args, size_t count);
  std::vector<uint8_t> WModeCommand(uint8_t code, const uint8_t* args, size_t count);
  std::vector<uint8_t> SigmaCommand(uint8_t code, const uint8_t* args, size_t count);
  std::vector<uint8_t> PllCommand(uint8_t code, const uint8_t* args, size_t count);
  void ApplyFaults(std::vector<uint8_t>* reply);
  int Wrap(int address) const { return address % profile_.eepromSize; }
  double IntegrationSeconds() const;
  double SensorUnits(int channel) const;
  double SensorUnitsOf(int channel, const double xyz[3]) const;
  double ReadUnits(int channel, double seconds);
  double HzOf(int channel, double units) const;
  uint32_t CountOf(int channel, double units) const;
  uint32_t EdgeTicksAt(double hz, uint32_t edges) const;
  // A reading's counts and edge times: the light model's with its scatter.
  uint32_t ReadCount(int channel);
  uint32_t ReadEdgeTicks(int channel, uint32_t edges);
  double ReferenceSeconds(int channel) const;
  bool CountsBothEdges() const;
  std::vector<uint8_t> EdgeCommand(uint8_t code, const uint32_t edges[3]);

  InstrumentProfile profile_;
  LightSource light_;
  uint32_t integration_ticks_;
  uint8_t pll_c_ = 0, format_ = 0, trigger_ = 0, led_ = 0;
  uint16_t pll_n_ = 0, pll_r_ = 0;
  uint16_t edges_w_[3] = {1, 1, 1};
  uint32_t pll_period_ = 0;
  uint32_t sigma_dark_[3] = {};
  double dark_units_[3] = {0.2, 0.2, 0.2};
  double response_error_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The green and blue counts of the last edge command, answered to the
  // green and blue channel commands that follow it.
  uint32_t pending_edges_[2] = {};
  bool fixed_counts_ = false;
  uint32_t fixed_[3] = {};
  int pending_reads_ = 0;
  int wrong_echoes_ = 0;
  int cut_replies_ = 0;
  size_t cut_keep_ = 0;
  int unplug_after_ = -1;
  int lock_after_reads_ = 1;
  int lock_reads_ = 0;
  std::vector<std::vector<uint8_t>> packets_;
  ReadingNoise noise_{StatedRepeatability(), 0, false};
};

}  // namespace instrument
