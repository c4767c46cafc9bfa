// The EDID block of the simulated monitor (version 1.3).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "outside/virtualmonitor/virtual_monitor.h"

namespace {

// 1920 x 1200 at 60 Hz with reduced blanking, 518 x 324 mm.
constexpr uint8_t kDetailedTiming[18] = {0x28, 0x3C, 0x80, 0xA0, 0x70, 0xB0, 0x23, 0x40, 0x30,
                                         0x20, 0x36, 0x00, 0x06, 0x44, 0x21, 0x00, 0x00, 0x1A};
// Range limits: 56-76 Hz, 30-83 kHz, 170 MHz.
constexpr uint8_t kRangeLimits[18] = {0x00, 0x00, 0x00, 0xFD, 0x00, 0x38, 0x4C, 0x1E, 0x53,
                                      0x11, 0x00, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20};

// Rounds a 0..1 coordinate to 1024ths. The clamp keeps 1.0 at 1023, since 1024 would need an
// eleventh bit.
int TenBits(double v) { return std::clamp(static_cast<int>(std::lround(v * 1024)), 0, 1023); }

// A text descriptor: 13 characters, a line feed after a shorter text and blanks.
void TextDescriptor(uint8_t* d, uint8_t tag, const std::string& text) {
  // The zeros in the first two bytes mark the block as a descriptor rather than a detailed timing.
  std::memset(d, 0, 5);
  d[3] = tag;
  const size_t n = std::min<size_t>(text.size(), 13);
  std::memset(d + 5, 0x20, 13);
  std::memcpy(d + 5, text.data(), n);
  // A text of 13 or more characters fills the field and gets no line feed; "VM246001" gets it at
  // d[13], with blanks after.
  if (n < 13) d[5 + n] = 0x0A;
}

void Chromaticities(uint8_t* b, const VirtualPanel& p) {
  const int v[8] = {TenBits(p.red[0]),   TenBits(p.red[1]),  TenBits(p.green[0]),       TenBits(p.green[1]),
                    TenBits(p.blue[0]),  TenBits(p.blue[1]), TenBits(p.nativeWhite[0]), TenBits(p.nativeWhite[1])};
  // Low two bits of each value go here, the upper eight below: red x 0.640 gives 655, so 3 lands
  // in the top bits of b[25] and 163 in b[27].
  b[25] = static_cast<uint8_t>(((v[0] & 3) << 6) | ((v[1] & 3) << 4) | ((v[2] & 3) << 2) | (v[3] & 3));
  b[26] = static_cast<uint8_t>(((v[4] & 3) << 6) | ((v[5] & 3) << 4) | ((v[6] & 3) << 2) | (v[7] & 3));
  for (int i = 0; i < 8; ++i) b[27 + i] = static_cast<uint8_t>(v[i] >> 2);
}

void IdentityBytes(uint8_t* b, const VirtualMonitorIdentity& id) {
  const std::string& m = id.manufacturer;
  // Five bits per letter with A as 1, so the code must be three capitals: "KSA" gives 11, 19, 1
  // and packs to 0x2E61.
  const int packed = ((m[0] - '@') << 10) | ((m[1] - '@') << 5) | (m[2] - '@');
  b[8] = static_cast<uint8_t>(packed >> 8);  // big-endian
  b[9] = static_cast<uint8_t>(packed);
  b[10] = static_cast<uint8_t>(id.productCode);
  b[11] = static_cast<uint8_t>(id.productCode >> 8);
  // Low byte first, unlike the manufacturer code: 0x00A1B2C3 is stored as C3 B2 A1 00.
  for (int i = 0; i < 4; ++i) b[12 + i] = static_cast<uint8_t>(id.serialNumber >> (8 * i));
  b[16] = 12;    // week
  b[17] = 36;    // 2026
}

}  // namespace

// Clearing first leaves bytes not written below at zero, among them the extension count b[126];
// the checksum must come last.
void VirtualMonitor::Edid(uint8_t b[128]) const {
  static const uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::memset(b, 0, 128);
  std::memcpy(b, kHeader, 8);
  IdentityBytes(b, identity_);
  b[18] = 1;
  b[19] = 3;
  b[20] = 0x80;  // digital input
  b[21] = 52;    // cm
  b[22] = 32;
  b[23] = static_cast<uint8_t>(std::lround(VirtualStatedGamma(panel_.tone[1]) * 100) - 100);
  // Green's tone stands for all channels; a gamma of 2.2 is stored as 120, and only 1.00 to 3.55
  // fits the byte.
  b[24] = 0x0A;  // RGB colour, preferred timing first
  Chromaticities(b, panel_);
  b[35] = 0x21;
  b[36] = 0x08;
  b[38] = 0xD1;  // 1920 x 1200 at 60 Hz
  b[39] = 0x00;
  // Pairs of 0x01 mark the seven remaining standard timings as unused.
  for (int i = 40; i < 54; ++i) b[i] = 0x01;
  std::memcpy(b + 54, kDetailedTiming, 18);
  TextDescriptor(b + 72, 0xFF, identity_.serialText);
  TextDescriptor(b + 90, 0xFC, identity_.modelName);
  std::memcpy(b + 108, kRangeLimits, 18);
  int sum = 0;
  for (int i = 0; i < 127; ++i) sum += b[i];
  // Brings the sum of all 128 bytes to a multiple of 256; the outer remainder turns 256 into 0
  // when the sum already is one.
  b[127] = static_cast<uint8_t>((256 - sum % 256) % 256);
}
