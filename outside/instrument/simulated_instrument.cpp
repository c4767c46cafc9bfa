#include "outside/instrument/simulated_instrument.h"

#include <cmath>
#include <utility>

namespace instrument {
namespace {

// Light to sensor frequency: a dark frequency plus this many hertz per
// sensor unit (the light's XYZ through the inverse calibration matrix).
constexpr double kDarkHz = 2.0;
constexpr double kHzPerUnit = 1000.0;

uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::vector<uint8_t> EchoAnd32(uint8_t code, uint32_t v) {
  return {code, uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

std::vector<uint8_t> EchoAnd32Status(uint8_t code, uint32_t v, uint8_t status) {
  std::vector<uint8_t> reply = EchoAnd32(code, v);
  reply.push_back(status);
  return reply;
}

// Inverse of a 3x3 matrix; false when singular.
bool Invert3(const float* m, double* inverse) {
  double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
  double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  if (std::fabs(det) < 1e-12) return false;
  double adj[9] = {e * i - f * h, c * h - b * i, b * f - c * e, f * g - d * i, a * i - c * g,
                   c * d - a * f, d * h - e * g, b * g - a * h, a * e - b * d};
  for (int k = 0; k < 9; ++k) inverse[k] = adj[k] / det;
  return true;
}

}  // namespace

SimulatedInstrument::SimulatedInstrument(InstrumentProfile profile) : profile_(std::move(profile)) {
  uint16_t clockNs = profile_.calibration.clockPeriodNs ? profile_.calibration.clockPeriodNs : 1000;
  integration_ticks_ = uint32_t(1e9 / clockNs);  // one second
}

int SimulatedInstrument::CountPackets(uint8_t code) const {
  int n = 0;
  for (const auto& p : packets_)
    if (p.size() > 1 && p[1] == code) ++n;
  return n;
}

double SimulatedInstrument::IntegrationSeconds() const {
  return integration_ticks_ * profile_.calibration.clockPeriodNs * 1e-9;
}

uint32_t SimulatedInstrument::ChannelCount(int channel) const {
  double xyz[3];
  LightXyz(light_, xyz);
  double inverse[9];
  double sensor = xyz[1];
  if (Invert3(profile_.calibration.matrix1, inverse)) {
    sensor = inverse[channel * 3] * xyz[0] + inverse[channel * 3 + 1] * xyz[1] + inverse[channel * 3 + 2] * xyz[2];
  }
  double hz = kDarkHz + kHzPerUnit * std::fmax(sensor, 0.0);
  return uint32_t(std::lround(hz * IntegrationSeconds()));
}

uint32_t SimulatedInstrument::PeriodTicks() const {
  if (light_.refreshHz <= 0 || profile_.periodClock <= 0) return 0;
  return uint32_t(std::lround(1.0 / light_.refreshHz / profile_.periodClock));
}

bool SimulatedInstrument::Answer(const uint8_t* packet, size_t length, std::vector<uint8_t>* reply) {
  packets_.emplace_back(packet, packet + length);
  if (unplug_after_ == 0 || length < 2 || packet[0] + 1u != length) return false;
  if (unplug_after_ > 0) --unplug_after_;
  *reply = Dispatch(packet[1], packet + 2, packet[0] - 1u);
  if (reply->empty()) return false;
  ApplyFaults(reply);
  return true;
}

void SimulatedInstrument::ApplyFaults(std::vector<uint8_t>* reply) {
  if (wrong_echoes_ > 0) {
    --wrong_echoes_;
    (*reply)[0] = uint8_t((*reply)[0] + 0x40);
  }
  if (cut_replies_ > 0) {
    --cut_replies_;
    if (reply->size() > cut_keep_) reply->resize(cut_keep_);
  }
}

std::vector<uint8_t> SimulatedInstrument::Dispatch(uint8_t code, const uint8_t* args, size_t count) {
  if (code <= 9 || code == 24) return ChromaCommand(code, args, count);
  if (profile_.sigma && code >= 17 && code <= 36) {
    std::vector<uint8_t> reply = SigmaCommand(code, args, count);
    if (!reply.empty()) return reply;
  }
  if (code >= 10 && code <= 18) return PeriodCommand(code, args, count);
  return WModeCommand(code, args, count);
}

std::vector<uint8_t> SimulatedInstrument::ChromaCommand(uint8_t code, const uint8_t* args, size_t count) {
  switch (code) {
    case 0: {
      std::vector<uint8_t> reply{0};
      reply.insert(reply.end(), profile_.version.begin(), profile_.version.end());
      return reply;
    }
    case 1:
    case 2:
    case 3:
      return EchoAnd32(code, ChannelCount(code - 1));
    case 4:
      return EchoAnd32(code, PeriodTicks());
    case 5:
      if (count >= 4) integration_ticks_ = Be32(args);
      return {code};
    case 6:
      return EchoAnd32(code, integration_ticks_);
    case 7:
      if (count >= 2 && profile_.eepromWritable) profile_.eeprom[Wrap(args[0])] = args[1];
      return {code};
    case 8:
      if (count < 1) return {code};
      return {code, args[0], profile_.eeprom[Wrap(args[0])]};
    case 9: {
      double period = light_.refreshHz > 0 ? 1.0 / light_.refreshHz : 0;
      return EchoAnd32(code, uint32_t(std::lround(period / 25e-6)));
    }
    default:  // 24: LED control
      if (count >= 2) led_ = args[1];
      return {code, led_};
  }
}

// Period and edge counts over n refresh periods, 60-second commands.
std::vector<uint8_t> SimulatedInstrument::PeriodCommand(uint8_t code, const uint8_t* args, size_t count) {
  uint32_t periods = 1;
  if (code >= 10 && code <= 12 && count >= 1) periods = args[0];
  if (code == 13 && count >= 3) periods = args[0];
  if (code >= 16 && code <= 18 && count == 2) periods = Be16(args);
  if (code == 16 && count == 4) return EchoAnd32Status(code, PeriodTicks() * args[0], 0);
  if ((code == 17 || code == 18) && count == 0) return EchoAnd32Status(code, ChannelCount(code - 16), 0);
  return EchoAnd32(code, PeriodTicks() * periods);
}

std::vector<uint8_t> SimulatedInstrument::WModeCommand(uint8_t code, const uint8_t* args, size_t count) {
  switch (code) {
    case 19:
      return EchoAnd32(code, ChannelCount(0));
    case 20:
      if (count == 3 && args[2] < 3) edges_w_[args[2]] = Be16(args);
      return {code};
    case 21: {
      uint16_t edges = count >= 1 && args[0] < 3 ? edges_w_[args[0]] : 0;
      return {code, count >= 1 ? args[0] : uint8_t(0), uint8_t(edges >> 8), uint8_t(edges)};
    }
    case 22:
      return EchoAnd32Status(code, PeriodTicks() * edges_w_[0], 0);
    case 23:
      return EchoAnd32Status(code, PeriodTicks(), 0);
    default:
      return {code};
  }
}

std::vector<uint8_t> SimulatedInstrument::SigmaCommand(uint8_t code, const uint8_t* args, size_t count) {
  if (code == 17 || code == 18 || code >= 30) return PllCommand(code, args, count);
  switch (code) {
    case 19:
      if (count != 3) break;
      profile_.extended[Be16(args) % profile_.extended.size()] = args[2];
      return {code};
    case 20:
      if (count != 2) break;
      return {code, args[0], args[1], profile_.extended[Be16(args) % profile_.extended.size()]};
    case 21:
    case 22:
    case 23:
      if (count != 4) break;
      sigma_dark_[code - 21] = Be32(args);
      return {code};
    case 26:
    case 28:
      if (count >= 1) (code == 26 ? format_ : trigger_) = args[0];
      return {code};
    case 27:
      return {code, format_};
    case 29:
      return {code, trigger_};
    default:
      break;
  }
  return {};
}

// The programmable clock: the period of type 10, the C, N and R registers
// and the lock detector of types 11 and 12.
std::vector<uint8_t> SimulatedInstrument::PllCommand(uint8_t code, const uint8_t* args, size_t count) {
  if (code == 17 || code == 18) {  // other packet lengths are the period and channel commands
    if (profile_.calibratorType != 10) return {};
    if (code == 17 && count == 4) {
      pll_period_ = Be32(args);
      return {code};
    }
    return code == 18 && count == 0 ? EchoAnd32(code, pll_period_) : std::vector<uint8_t>{};
  }
  if (code == 30 && count >= 1) pll_c_ = args[0];
  if (code == 32 && count >= 2) pll_n_ = Be16(args);
  if (code == 34 && count >= 2) pll_r_ = Be16(args);
  if (code == 30 || code == 32 || code == 34) {
    lock_reads_ = 0;
    return {code};
  }
  if (code == 31) return {code, pll_c_};
  if (code == 33) return {code, uint8_t(pll_n_ >> 8), uint8_t(pll_n_)};
  if (code == 35) return {code, uint8_t(pll_r_ >> 8), uint8_t(pll_r_)};
  ++lock_reads_;  // 36: lock detect
  bool locked = lock_after_reads_ > 0 && lock_reads_ >= lock_after_reads_;
  return {code, uint8_t(locked ? 250 : 12)};
}

}  // namespace instrument
