/*
 * Builds the commands for calibrator types 10, 11 and 12 and decodes their answers. Nearly every
 * call first tests that the block is open and its type is on the list for that command, then sends
 * one code byte with its values high byte first. Getters skip the first reply byte and write the
 * caller's variable only after the reply proves long enough. To tune the PLL, a search turns a
 * refresh rate into two register values, the registers are written, and a separate call then polls
 * for lock.
 */
#include "colorimeter/sigma_family.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "colorimeter/byte_order.h"
#include "colorimeter/chroma_commands.h"
#include "colorimeter/transport_platform.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

using Types = std::initializer_list<int>;
const Types kPllPeriodTypes = {10};
const Types kSigmaTypes = {10, 11, 12};
const Types kTriggerTypes = {11};
const Types kRegisterTypes = {11, 12};

constexpr uint8_t kRegisterC = 240;
constexpr uint8_t kLocked = 240;
constexpr double kLockWaitSeconds = 15;

// The open test comes first, so a closed block reports kVxsNotOpen whatever type it still holds.
int Check(const CaldataBlock* block, Types types) {
  if (block->header.isOpen == 0) return kVxsNotOpen;
  int type = block->header.calibratorType;
  return std::find(types.begin(), types.end(), type) != types.end() ? kVxsOk : kVxsUnsupportedType;
}

int Set(CaldataBlock* block, Types types, std::initializer_list<uint8_t> command) {
  int result = Check(block, types);
  if (result != kVxsOk) return result;
  VxsReply reply;
  return VxsSend(block, command, &reply);
}

// A get command answered by `size` value bytes from reply byte 1 on.
int Get(CaldataBlock* block, Types types, uint8_t code, int size, uint32_t* value) {
  int result = Check(block, types);
  if (result != kVxsOk) return result;
  VxsReply reply;
  result = VxsSend(block, {code}, &reply);
  if (result != kVxsOk) return result;
  if (reply.length < 1 + size) return kVxsReplyTooShort;
  *value = 0;
  // Joins the bytes high first: 1 then 2 gives 1 * 256 + 2 = 258.
  for (int i = 0; i < size; ++i) *value = *value << 8 | reply.bytes[1 + i];
  return kVxsOk;
}

int GetByte(CaldataBlock* block, Types types, uint8_t code, uint8_t* value) {
  // The wide temporary lets the shared reader serve narrow outputs and keeps the caller's byte
  // untouched on failure.
  uint32_t wide = 0;
  int result = Get(block, types, code, 1, &wide);
  if (result == kVxsOk) *value = uint8_t(wide);
  return result;
}

int GetWord(CaldataBlock* block, Types types, uint8_t code, uint16_t* value) {
  uint32_t wide = 0;
  int result = Get(block, types, code, 2, &wide);
  if (result == kVxsOk) *value = uint16_t(wide);
  return result;
}

int SetLong(CaldataBlock* block, Types types, uint8_t code, uint32_t v) {
  return Set(block, types, {code, uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

struct PllConstants {
  double reference;
  int nLow, nHigh;
  uint16_t nDefault, rDefault;
};

}  // namespace

// Finds the N and R for which reference * R / N comes closest to the wanted frequency. For type 11
// at 60 Hz the target is 60 * 2560 = 153600; N = 376 gives R = 77, and 750000 * 77 / 376 is about
// 153590.
bool VxsPllSearch(int calibratorType, double refreshHz, uint16_t* n, uint16_t* r) {
  // Written as !(refreshHz > 0) so that NaN is refused too.
  if (calibratorType < 10 || calibratorType > 12 || !(refreshHz > 0) || !std::isfinite(refreshHz)) return false;
  PllConstants k =
      calibratorType == 10 ? PllConstants{1000000, 475, 525, 521, 80} : PllConstants{750000, 350, 400, 376, 77};
  // Rates above 120 Hz are halved: 144 Hz is tuned as 72 Hz, giving 184320, while 120 Hz itself
  // stays whole.
  double target = (refreshHz > 120 ? refreshHz / 2 : refreshHz) * 2560;
  // Errors are relative, so 100 is a loose starting limit. The defaults remain if no R fits the
  // register.
  double best = 100;
  *n = k.nDefault;
  *r = k.rDefault;
  for (int candidateN = k.nLow; candidateN <= k.nHigh; ++candidateN) {
    double r1 = std::trunc(candidateN * target / k.reference + 0.5);
    for (double candidateR : {r1, r1 + 1}) {
      double error = std::fabs(1 - target / (k.reference * candidateR / candidateN));
      // The range test protects the 16-bit casts below and drops R = 0. The strict comparison
      // keeps the lowest N on a tie.
      if (candidateR >= 1 && candidateR <= 0xFFFF && error < best) {
        best = error;
        *n = uint16_t(candidateN);
        *r = uint16_t(candidateR);
      }
    }
  }
  return true;
}

int SigmaSetPLLPeriod_M(CaldataBlock* block, uint32_t period) { return SetLong(block, kPllPeriodTypes, 17, period); }

int SigmaGetPLLPeriod_M(CaldataBlock* block, uint32_t* period) { return Get(block, kPllPeriodTypes, 18, 4, period); }

int SigmaReadExtendedEEPROMByte_M(CaldataBlock* block, uint16_t address, uint8_t* value) {
  int result = Check(block, kSigmaTypes);
  return result != kVxsOk ? result : VxsReadExtendedByte(block, address, value);
}

int SigmaWriteExtendedEEPROMByte_M(CaldataBlock* block, uint16_t address, uint8_t value) {
  uint8_t stored = 0;
  int result = SigmaReadExtendedEEPROMByte_M(block, address, &stored);
  // Returns early on a read error or when the byte already matches, which spares a needless EEPROM
  // write.
  if (result != kVxsOk || stored == value) return result;
  return Set(block, kSigmaTypes, {19, VxsHigh(address), VxsLow(address), value});
}

int SigmaSetDarkCurrent_M(CaldataBlock* block, uint32_t red, uint32_t green, uint32_t blue) {
  const uint32_t values[3] = {red, green, blue};
  for (int channel = 0; channel < 3; ++channel) {
    int result = SetLong(block, kSigmaTypes, uint8_t(21 + channel), values[channel]);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}

int SigmaGetDarkCurrent_M(CaldataBlock* block, uint32_t* red, uint32_t* green, uint32_t* blue) {
  int result = Check(block, kSigmaTypes);
  if (result != kVxsOk || block->header.calibratorType == 10) return result;
  uint32_t* outputs[3] = {red, green, blue};
  for (int channel = 0; channel < 3; ++channel) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
      // Each channel takes four bytes, high byte first: red at 103 to 106, green at 107 to 110,
      // blue at 111 to 114.
      result = ChromaReadEEPROMByte_M(block, uint8_t(103 + 4 * channel + i), &bytes[i]);
      if (result != kVxsOk) return result;
    }
    *outputs[channel] = VxsBe32(bytes);
  }
  return kVxsOk;
}

int SigmaSetMeasDataFormat_M(CaldataBlock* block, uint8_t format) { return Set(block, kSigmaTypes, {26, format}); }
int SigmaGetMeasDataFormat_M(CaldataBlock* block, uint8_t* format) { return GetByte(block, kSigmaTypes, 27, format); }
int SigmaSetTriggerMode_M(CaldataBlock* block, uint8_t mode) { return Set(block, kTriggerTypes, {28, mode}); }
int SigmaGetTriggerMode_M(CaldataBlock* block, uint8_t* mode) { return GetByte(block, kTriggerTypes, 29, mode); }
int SigmaSetPLLRegisterC_M(CaldataBlock* block, uint8_t c) { return Set(block, kRegisterTypes, {30, c}); }
int SigmaGetPLLRegisterC_M(CaldataBlock* block, uint8_t* c) { return GetByte(block, kRegisterTypes, 31, c); }

int SigmaSetPLLRegisterN_M(CaldataBlock* block, uint16_t n) {
  int result = Check(block, kRegisterTypes);
  if (result != kVxsOk) return result;
  // Set repeats the type check, but the earlier one is needed so that a wrong type is reported
  // ahead of a bad value.
  if (n < 40) return kVxsOutOfRange;
  return Set(block, kRegisterTypes, {32, VxsHigh(n), VxsLow(n)});
}

int SigmaGetPLLRegisterN_M(CaldataBlock* block, uint16_t* n) { return GetWord(block, kRegisterTypes, 33, n); }

int SigmaSetPLLRegisterR_M(CaldataBlock* block, uint16_t r) {
  return Set(block, kRegisterTypes, {34, VxsHigh(r), VxsLow(r)});
}

int SigmaGetPLLRegisterR_M(CaldataBlock* block, uint16_t* r) { return GetWord(block, kRegisterTypes, 35, r); }
int SigmaReadLockDetect_M(CaldataBlock* block, uint8_t* value) { return GetByte(block, kRegisterTypes, 36, value); }

int SigmaSetPLLPeriodEx_M(CaldataBlock* block, double refreshHz) {
  int result = Check(block, kSigmaTypes);
  if (result != kVxsOk) return result;
  uint16_t n = 0, r = 0;
  if (!VxsPllSearch(block->header.calibratorType, refreshHz, &n, &r)) return kVxsOutOfRange;
  // C, N and R are sent in this order, each only if the one before succeeded, so an error can
  // leave the registers partly updated.
  result = SigmaSetPLLRegisterC_M(block, kRegisterC);
  if (result == kVxsOk) result = SigmaSetPLLRegisterN_M(block, n);
  if (result == kVxsOk) result = SigmaSetPLLRegisterR_M(block, r);
  return result;
}

int SigmaWaitForPLLToSettle_M(CaldataBlock* block) {
  int result = Check(block, kRegisterTypes);
  if (result != kVxsOk) return result;
  VxsClock& clock = *VxsCurrentPlatform().clock;
  double deadline = clock.NowSeconds() + kLockWaitSeconds;
  for (;;) {
    uint8_t lock = 0;
    result = SigmaReadLockDetect_M(block, &lock);
    if (result != kVxsOk) return result;
    // The deadline is tested after a reading, so at least one is always taken.
    if (lock >= kLocked || clock.NowSeconds() >= deadline) return kVxsOk;
  }
}

int SigmaReadEEPROM_M(CaldataBlock* block, uint16_t start, uint16_t count, uint8_t* buffer) {
  int result = Check(block, kRegisterTypes);
  if (result != kVxsOk) return result;
  if (count > 8192) return kVxsFailed;
  // The sum may equal 0x10000: start 65535 with count 1 reads the last address, while count 2 is
  // refused.
  if (uint32_t(start) + count > 0x10000) return kVxsOutOfRange;
  for (uint32_t i = 0; i < count; ++i) {
    result = VxsReadExtendedByte(block, uint16_t(start + i), buffer + i);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}
