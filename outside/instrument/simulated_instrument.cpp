/*
 * Answers command packets from a light model and a set of registers. Answer logs the packet,
 * refreshes the light, checks the length and passes the code to Dispatch, whose handlers return
 * the reply; an empty one means silence. A reading goes from the light's XYZ to sensor units, then
 * to a frequency, then to a count or a time in clock ticks. The Read... methods add scatter on the
 * way, while their const counterparts give the exact model values. Integration time, edge settings
 * and stored edge results persist between packets, so the order of commands matters.
 */
#include "outside/instrument/simulated_instrument.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace instrument {
namespace {

// Sensor units are the values the driver scales its readings to: the
// light's XYZ through the inverse calibration matrix.  The factory matrix
// gives a display's luminance in foot-lamberts, the instruments' own unit
// (the driver's unit code 1 turns it into cd/m2 with its factor
// 3.425014379251237); room light stays as given.  A colour sensor's
// frequency is its units (plus its dark signal) divided by the channel's
// reference time, so that a count times the channel factor over the
// integration time gives the units back; a luminance meter's frequency is
// its luminance over the luminance factor.
constexpr double kMaxCounter = 4294967295.0;
constexpr double kCandelasPerFootLambert = 3.425014379251237;

bool OneOf(int type, std::initializer_list<int> types) {
  for (int t : types)
    if (t == type) return true;
  return false;
}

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
  // Returns before writing inverse, so the caller needs its own fallback values.
  if (std::fabs(det) < 1e-12) return false;
  // These are the cofactors already transposed, so dividing by det gives the inverse row by row.
  double adj[9] = {e * i - f * h, c * h - b * i, b * f - c * e, f * g - d * i, a * i - c * g,
                   c * d - a * f, d * h - e * g, b * g - a * h, a * e - b * d};
  for (int k = 0; k < 9; ++k) inverse[k] = adj[k] / det;
  return true;
}

}  // namespace

SimulatedInstrument::SimulatedInstrument(InstrumentProfile profile) : profile_(std::move(profile)) {
  // Reads profile_ because the parameter has been moved from. A period of 0 falls back to 1000 ns,
  // giving 1e9 / 1000 = 1000000 ticks.
  uint16_t clockNs = profile_.calibration.clockPeriodNs ? profile_.calibration.clockPeriodNs : 1000;
  integration_ticks_ = uint32_t(1e9 / clockNs);  // one second
}

int SimulatedInstrument::CountPackets(uint8_t code) const {
  int n = 0;
  // packets_ also holds packets that got no answer, so those count too.
  for (const auto& p : packets_)
    if (p.size() > 1 && p[1] == code) ++n;
  return n;
}

double SimulatedInstrument::IntegrationSeconds() const {
  return integration_ticks_ * profile_.calibration.clockPeriodNs * 1e-9;
}

// The matrix the sensors' response follows: the factory matrix, or for
// the ambient diffuser of type 20 the mean of both sets with the row gains.
void SensorMatrix(const InstrumentProfile& p, bool ambient, float* m) {
  const Calibration& c = p.calibration;
  for (int k = 0; k < 9; ++k) {
    m[k] = c.matrix1[k];
    // k / 3 is the row: page2Gain[0] scales entries 0 to 2, page2Gain[1] entries 3 to 5.
    if (ambient && p.calibratorType == 20) m[k] = (c.matrix1[k] + c.matrix2[k]) * 0.5f * c.page2Gain[k / 3];
  }
}

double SimulatedInstrument::SensorUnits(int channel) const {
  double xyz[3];
  LightXyz(light_, xyz);
  return SensorUnitsOf(channel, xyz);
}

// A sensor's reading that integrates for the time, scattered as the
// family states it for light in cd/m2: each sensor's units taken as the
// luminance of daylight that gives them.
double SimulatedInstrument::ReadUnits(int channel, double seconds) {
  const double units = SensorUnits(channel);
  const double daylight[3] = {0.9505, 1.0, 1.089};  // 1 cd/m2
  // The dark signal is taken off to leave the pure slope, units per cd/m2. With a slope of 0.3, a
  // reading of 30.2 units is scattered as 100.67 cd/m2 and then scaled back.
  const double perCdm2 = SensorUnitsOf(channel, daylight) - dark_units_[channel];
  // A channel that does not respond to daylight has no usable slope, so its reading stays exact.
  // The negated test also catches NaN.
  if (!(perCdm2 > 0)) return units;
  return noise_.Read(units / perCdm2, seconds) * perCdm2;
}

double SimulatedInstrument::SensorUnitsOf(int channel, const double light[3]) const {
  double xyz[3] = {light[0], light[1], light[2]};
  // A display of 120 cd/m2 becomes 35.04 foot-lamberts here.
  if (!light_.ambient)
    for (double& v : xyz) v /= kCandelasPerFootLambert;
  const float* m = profile_.calibration.matrix1;
  int type = profile_.calibratorType;
  // These types use one luminance factor, matrix1[0], whatever the channel; only the dark signal
  // differs.
  if (OneOf(type, {5, 6, 8, 13, 14, 21})) return xyz[1] / m[0] + dark_units_[channel];
  if (type == 7 || type == 16) {
    // Type 7 swaps the first two factors: channel 0 uses m[1] and channel 1 uses m[0]. Type 16
    // takes them in order, and channel 2 uses m[2] on both.
    int factor = channel == 2 ? 2 : (type == 7 ? 1 - channel : channel);
    return xyz[1] / m[factor] + dark_units_[channel];
  }
  float sensorMatrix[9];
  SensorMatrix(profile_, light_.ambient, sensorMatrix);
  // Preset to the luminance, which all three sensors keep when the matrix cannot be inverted.
  double inverse[9], true_units[3] = {xyz[1], xyz[1], xyz[1]};
  if (Invert3(sensorMatrix, inverse)) {
    for (int r = 0; r < 3; ++r) true_units[r] = inverse[r * 3] * xyz[0] + inverse[r * 3 + 1] * xyz[1] + inverse[r * 3 + 2] * xyz[2];
  }
  // Row `channel` of the error matrix mixes the three true responses; the default identity matrix
  // changes nothing.
  const double* e = response_error_ + channel * 3;
  double units = e[0] * true_units[0] + e[1] * true_units[1] + e[2] * true_units[2];
  // The matrix can give negative units for some colours. They are raised to 0 before the dark
  // signal is added, so darkness still shows its own signal.
  return std::fmax(units, 0.0) + dark_units_[channel];
}

double SimulatedInstrument::ReferenceSeconds(int channel) const {
  const Calibration& c = profile_.calibration;
  // Either value at 0 gives one second, which avoids a division by zero here and in HzOf.
  if (c.referenceTicks == 0 || c.channelReference[channel] == 0) return 1.0;
  return 100.0 * c.channelReference[channel] / c.referenceTicks;
}

double SimulatedInstrument::HzOf(int channel, double units) const {
  int type = profile_.calibratorType;
  // For these types SensorUnitsOf has already divided by the luminance factor, so the units are
  // hertz.
  if (OneOf(type, {5, 6, 7, 8, 13, 14, 16, 21})) return units;
  return units / ReferenceSeconds(channel);
}

double SimulatedInstrument::SensorHz(int channel) const { return HzOf(channel, SensorUnits(channel)); }

bool SimulatedInstrument::CountsBothEdges() const { return OneOf(profile_.calibratorType, {19, 20, 22, 25}); }

uint32_t SimulatedInstrument::CountOf(int channel, double units) const {
  // Fixed counts win over everything else, including the Sigma path; edge timings do not pass
  // through here and still follow the light.
  if (fixed_counts_) return fixed_[channel];
  // Sigma counts do not depend on the integration time. The dark value stored by commands 21 to 23
  // is subtracted, and a result below 0 becomes 0.
  if (profile_.sigma) return uint32_t(std::lround(std::fmax(units - sigma_dark_[channel], 0.0)));
  // 50 Hz over one second counts 50, or 100 on the types that count both edges.
  double count = HzOf(channel, units) * IntegrationSeconds() * (CountsBothEdges() ? 2 : 1);
  return uint32_t(std::lround(std::fmin(std::fmax(count, 0.0), kMaxCounter)));
}

uint32_t SimulatedInstrument::ChannelCount(int channel) const { return CountOf(channel, SensorUnits(channel)); }

uint32_t SimulatedInstrument::ReadCount(int channel) {
  return CountOf(channel, ReadUnits(channel, IntegrationSeconds()));
}

uint32_t SimulatedInstrument::EdgeTicksAt(double hz, uint32_t edges) const {
  if (!(hz > 0) || profile_.periodClock <= 0) return 0;
  // An edge is half a period: 10 edges at 50 Hz last 0.1 s, or 100000 ticks of a 1 us clock.
  double ticks = edges / (2 * hz) / profile_.periodClock;
  return ticks > kMaxCounter ? 0 : uint32_t(std::lround(ticks));
}

uint32_t SimulatedInstrument::EdgeTicks(int channel, uint32_t edges) const {
  return EdgeTicksAt(SensorHz(channel), edges);
}

// Timing edges integrates for as long as they take.
uint32_t SimulatedInstrument::ReadEdgeTicks(int channel, uint32_t edges) {
  // The exact frequency fixes how long the timing lasts, and that duration then sets how much the
  // reading scatters.
  const double hz = SensorHz(channel);
  if (!(hz > 0)) return 0;
  return EdgeTicksAt(HzOf(channel, ReadUnits(channel, edges / (2 * hz))), edges);
}

uint32_t SimulatedInstrument::PeriodTicks() const {
  if (light_.refreshHz <= 0 || profile_.periodClock <= 0) return 0;
  // A 60 Hz display gives 16667 ticks with a 1 us clock.
  return uint32_t(std::lround(1.0 / light_.refreshHz / profile_.periodClock));
}

std::vector<uint8_t> SimulatedInstrument::EdgeCommand(uint8_t code, const uint32_t edges[3]) {
  // Channel 0 is answered at once. The other two wait for the channel commands: 2 and 3, or 17 and
  // 18 without arguments.
  pending_edges_[0] = ReadEdgeTicks(1, edges[1]);
  pending_edges_[1] = ReadEdgeTicks(2, edges[2]);
  pending_reads_ = 2;
  return EchoAnd32Status(code, ReadEdgeTicks(0, edges[0]), 0);
}

bool SimulatedInstrument::Answer(const uint8_t* packet, size_t length, std::vector<uint8_t>* reply) {
  // Logged before any check, so malformed packets and those sent to an unplugged instrument are
  // recorded too.
  packets_.emplace_back(packet, packet + length);
  // A watched source replaces whatever SetLight stored, on each packet.
  if (watched_) light_ = watched_();
  // The count byte excludes itself, so a packet of count 5 is 6 bytes long. The length test comes
  // first, so packet[0] is not read from an empty packet.
  if (unplug_after_ == 0 || length < 2 || packet[0] + 1u != length) return false;
  // The default of -1 is left alone and never runs out; a positive value counts down to 0, which
  // means silence.
  if (unplug_after_ > 0) --unplug_after_;
  // Stored edge results survive only while the host is fetching them. After 13, commands 2 and 3
  // return them, but a command 1 in between discards them and 2 then takes a fresh count.
  bool pendingRead = packet[1] == 2 || packet[1] == 3 || ((packet[1] == 17 || packet[1] == 18) && length == 2);
  if (!pendingRead) pending_reads_ = 0;
  *reply = Dispatch(packet[1], packet + 2, packet[0] - 1u);
  if (reply->empty()) return false;
  // Runs after the test for silence, so a reply cut to 0 bytes still counts as an answer.
  ApplyFaults(reply);
  return true;
}

void SimulatedInstrument::ApplyFaults(std::vector<uint8_t>* reply) {
  // The echo is changed before the cut, because a cut to 0 bytes would leave no first byte to
  // change.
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
  // An empty Sigma reply means the packet has another meaning and falls through. Code 18 with two
  // arguments, for example, ends up in PeriodCommand. Code 24 was taken above and does not get
  // here.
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
    case 2:
    case 3:
      // The code picks the stored value and pending_reads_ only limits how many are served: asking
      // for code 2 twice returns the same stored value twice, and a third request measures.
      if (pending_reads_ > 0) {
        --pending_reads_;
        return EchoAnd32(code, pending_edges_[code - 2]);
      }
      return EchoAnd32(code, ReadCount(code - 1));
    case 1:
      return EchoAnd32(code, ReadCount(0));
    case 4:
      return EchoAnd32(code, PeriodTicks());
    case 5:
      // With fewer than four bytes the old time stays, though the echo looks the same.
      if (count >= 4) integration_ticks_ = Be32(args);
      return {code};
    case 6:
      return EchoAnd32(code, integration_ticks_);
    case 7:
      // A write to read-only memory is dropped but still echoed, so the host has to read back to
      // notice. With 128 bytes, address 200 wraps to 72.
      if (count >= 2 && profile_.eepromWritable) profile_.eeprom[Wrap(args[0])] = args[1];
      return {code};
    case 8:
      if (count < 1) return {code};
      return {code, args[0], profile_.eeprom[Wrap(args[0])]};
    case 9: {
      double period = light_.refreshHz > 0 ? 1.0 / light_.refreshHz : 0;
      // The refresh period in steps of 25 us: 60 Hz gives 667, steady light 0.
      return EchoAnd32(code, uint32_t(std::lround(period / 25e-6)));
    }
    default:  // 24: LED control
      if (count >= 2) led_ = args[1];
      return {code, led_};
  }
}

// Sensor periods and edges, 60-second commands.  The channel period
// commands time whole sensor periods (half periods on types 19 and 20).
std::vector<uint8_t> SimulatedInstrument::PeriodCommand(uint8_t code, const uint8_t* args, size_t count) {
  int type = profile_.calibratorType;
  if (code == 13 && count >= 3) {
    uint32_t edges[3] = {args[0], args[1], args[2]};
    return EdgeCommand(code, edges);
  }
  // The argument count decides what code 16 means: four bytes start an edge command whose last
  // byte is ignored here, two bytes time channel 0 below.
  if (code == 16 && count == 4) {
    uint32_t edges[3] = {args[0], args[1], args[2]};
    return EdgeCommand(code, edges);
  }
  if ((code == 17 || code == 18) && count == 0) {
    uint32_t value = pending_reads_ > 0 ? pending_edges_[code - 17] : ReadCount(code - 16);
    if (pending_reads_ > 0) --pending_reads_;
    return EchoAnd32Status(code, value, 0);
  }
  // Codes 14 and 15, and argument counts not matched below, time one period of channel 0.
  uint32_t periods = 1;
  int channel = 0;
  if (code >= 10 && code <= 12) {
    periods = count >= 1 ? args[0] : 1;
    channel = code - 10;
  } else if (code >= 16 && code <= 18 && count == 2) {
    periods = Be16(args);
    channel = code - 16;
  }
  // The number of periods is passed as edges, which yields half the time, and is doubled below
  // except on types 19 and 20. Ten periods at 50 Hz with a 1 us clock give 100000 here and 200000
  // in the reply.
  uint32_t halfPeriods = ReadEdgeTicks(channel, periods);
  bool halves = type == 19 || type == 20;
  // 64 bits hold the doubled value, so an overflow is seen and answered as 0 rather than wrapping.
  uint64_t ticks = halves ? halfPeriods : uint64_t(halfPeriods) * 2;
  if (type == 21 && code == 17) ticks *= 2;  // the channel-1 period counts both clock edges
  return EchoAnd32(code, ticks > 0xFFFFFFFFu ? 0 : uint32_t(ticks));
}

std::vector<uint8_t> SimulatedInstrument::WModeCommand(uint8_t code, const uint8_t* args, size_t count) {
  switch (code) {
    case 19:
      return EchoAnd32(code, ReadCount(0));
    case 20:
      // The arguments are a 16-bit edge count, then the channel. Other lengths or channels store
      // nothing but are still echoed.
      if (count == 3 && args[2] < 3) edges_w_[args[2]] = Be16(args);
      return {code};
    case 21: {
      uint16_t edges = count >= 1 && args[0] < 3 ? edges_w_[args[0]] : 0;
      return {code, count >= 1 ? args[0] : uint8_t(0), uint8_t(edges >> 8), uint8_t(edges)};
    }
    case 22: {
      uint32_t edges[3] = {edges_w_[0], edges_w_[1], edges_w_[2]};
      return EdgeCommand(code, edges);
    }
    case 23: {
      double xyz[3];
      LightXyz(light_, xyz);
      // Uses the light's luminance directly, with no foot-lambert conversion, dark signal or
      // scatter. A gain of 0 answers 0.
      double gain = profile_.calibration.page2Gain[1];
      return EchoAnd32Status(code, gain > 0 ? uint32_t(std::lround(xyz[1] / gain)) : 0, 0);
    }
    default:
      // Unhandled codes get a bare echo, since an empty reply would be silence.
      return {code};
  }
}

std::vector<uint8_t> SimulatedInstrument::SigmaCommand(uint8_t code, const uint8_t* args, size_t count) {
  if (code == 17 || code == 18 || code >= 30) return PllCommand(code, args, count);
  switch (code) {
    case 19:
      if (count != 3) break;
      // Sigma profiles need non-empty extended memory, because addresses wrap at its size.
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
      // The conditional picks which register is assigned: format_ for 26, trigger_ for 28.
      if (count >= 1) (code == 26 ? format_ : trigger_) = args[0];
      return {code};
    case 27:
      return {code, format_};
    case 29:
      return {code, trigger_};
    default:
      break;
  }
  // Tells Dispatch to try the other handlers.
  return {};
}

// The programmable clock: the period of type 10, the C, N and R registers
// and the lock detector of types 11 and 12.
std::vector<uint8_t> SimulatedInstrument::PllCommand(uint8_t code, const uint8_t* args, size_t count) {
  if (code == 17 || code == 18) {  // other packet lengths are the period and channel commands
    // Other Sigma types return empty here, so Dispatch goes on to PeriodCommand.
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
    // Each write command restarts the lock count, even one too short to change its register.
    lock_reads_ = 0;
    return {code};
  }
  if (code == 31) return {code, pll_c_};
  if (code == 33) return {code, uint8_t(pll_n_ >> 8), uint8_t(pll_n_)};
  if (code == 35) return {code, uint8_t(pll_r_ >> 8), uint8_t(pll_r_)};
  ++lock_reads_;  // 36: lock detect
  // With LockAfterReads(3), the first two reads after a register write answer 12 and the third
  // 250. The default of 1 locks on the first read.
  bool locked = lock_after_reads_ > 0 && lock_reads_ >= lock_after_reads_;
  return {code, uint8_t(locked ? 250 : 12)};
}

}  // namespace instrument
