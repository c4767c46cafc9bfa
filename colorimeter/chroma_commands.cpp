/*
 * Builds the instrument's command packets and decodes the replies. An export picks a command code
 * and its arguments, a helper sends them through VxsSend with the wanted time-out, and the answer
 * is taken from fixed positions in the reply, where multi-byte values have the high byte first.
 * Replies start with one byte ahead of the data, so a 32-bit value needs five bytes. Some helpers
 * change the block's read time-out around the transfer, so commands on one block must not overlap.
 */
#include "colorimeter/chroma_commands.h"

#include <cstring>

#include "colorimeter/byte_order.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

// The packet is a count byte followed by the code and its arguments, so {8, 5} goes out as 2, 8, 5
// with length 3. With the 8-byte packet, code and arguments together may take at most 7 bytes.
int VxsSend(CaldataBlock* block, std::initializer_list<uint8_t> codeAndArguments, VxsReply* reply) {
  uint8_t packet[8] = {uint8_t(codeAndArguments.size())};
  memcpy(packet + 1, codeAndArguments.begin(), codeAndArguments.size());
  // Cleared so that bytes the transfer does not fill read as zero; LongValueAndStatus and
  // ChromaLEDControl_M use the reply even after a failure.
  memset(reply, 0, sizeof *reply);
  return VxsTransfer(block, packet, uint16_t(codeAndArguments.size() + 1), reply->bytes, &reply->length);
}

int VxsSendWithTimeout(CaldataBlock* block, uint32_t seconds, std::initializer_list<uint8_t> codeAndArguments,
                       VxsReply* reply) {
  uint32_t kept = block->transport.timeoutSeconds;
  VxsSetReadTimeout(block, seconds);
  int result = VxsSend(block, codeAndArguments, reply);
  // The earlier time-out comes back whether or not the send worked.
  VxsSetReadTimeout(block, kept);
  return result;
}

// Repeats the command, up to five times in all, while the reply is empty or does not start with
// the command's code. A failed transfer is returned at once and not repeated.
int VxsSendUntilEcho(CaldataBlock* block, std::initializer_list<uint8_t> codeAndArguments, VxsReply* reply) {
  uint8_t code = *codeAndArguments.begin();
  for (int send = 0; send < 5; ++send) {
    int result = VxsSend(block, codeAndArguments, reply);
    if (result != kVxsOk) return result;
    if (reply->length > 0 && reply->bytes[0] == code) return kVxsOk;
  }
  return kVxsWrongEcho;
}

// The value follows the first byte: 04 00 00 01 00 gives 256. A shorter reply leaves value
// untouched.
int VxsReplyValue32(const VxsReply& reply, uint32_t* value) {
  if (reply.length < 5) return kVxsReplyTooShort;
  *value = VxsBe32(reply.bytes + 1);
  return kVxsOk;
}

// Does not check the instrument's type; the exports that use it do so first.
int VxsReadExtendedByte(CaldataBlock* block, uint16_t address, uint8_t* value) {
  VxsReply reply;
  int result = VxsSend(block, {20, VxsHigh(address), VxsLow(address)}, &reply);
  if (result != kVxsOk) return result;
  // The value is the fourth byte of the reply.
  if (reply.length < 4) return kVxsReplyTooShort;
  *value = reply.bytes[3];
  return kVxsOk;
}

namespace {

constexpr uint32_t kLongCommandSeconds = 60;

// A command answered by a 32-bit value.
int Value32(CaldataBlock* block, std::initializer_list<uint8_t> command, uint32_t* count) {
  VxsReply reply;
  int result = VxsSend(block, command, &reply);
  return result != kVxsOk ? result : VxsReplyValue32(reply, count);
}

// A command answered by a 32-bit value, run with the 60-second time-out.
int LongValue32(CaldataBlock* block, std::initializer_list<uint8_t> command, uint32_t* count) {
  VxsReply reply;
  int result = VxsSendWithTimeout(block, kLongCommandSeconds, command, &reply);
  return result != kVxsOk ? result : VxsReplyValue32(reply, count);
}

// A 60-second command answered by a count and a status byte; both outputs
// are written after every transfer.
int LongValueAndStatus(CaldataBlock* block, std::initializer_list<uint8_t> command, uint32_t* count, uint8_t* status) {
  VxsReply reply;
  // Both outputs are taken from the reply before the result is tested, so the caller must look at
  // the returned status before using them.
  int result = VxsSendWithTimeout(block, kLongCommandSeconds, command, &reply);
  *count = VxsBe32(reply.bytes + 1);
  *status = reply.bytes[5];
  if (result != kVxsOk) return result;
  // One leading byte, four of count and one of status make six.
  return reply.length < 6 ? kVxsReplyTooShort : kVxsOk;
}

// What happens to the read time-out after a channel command: kRestore sets the kept value again,
// kBackToThreeSeconds sets 3 seconds. If kept is 10, the first gives 10 and the second 3; if kept
// is 0, the first sets 0 and the second changes nothing.
enum class AfterChannel { kRestore, kBackToThreeSeconds };

// A channel measurement under the measurement time-out.
int ChannelCommand(CaldataBlock* block, std::initializer_list<uint8_t> command, AfterChannel after, VxsReply* reply) {
  uint32_t kept = 0;
  VxsSetMeasurementTimeout(block, &kept);
  // The result is held back until the time-out has been dealt with, so a failed command does not
  // leave the measurement time-out in force by returning early.
  int result = VxsSend(block, command, reply);
  if (after == AfterChannel::kRestore) {
    VxsSetReadTimeout(block, kept);
  } else if (kept != 0) {
    VxsSetReadTimeout(block, 3);
  }
  return result;
}

int ChannelValue(CaldataBlock* block, std::initializer_list<uint8_t> command, AfterChannel after, uint32_t* count) {
  VxsReply reply;
  int result = ChannelCommand(block, command, after, &reply);
  return result != kVxsOk ? result : VxsReplyValue32(reply, count);
}

// Unlike LongValueAndStatus, this writes the outputs only after a successful transfer with a full
// six-byte reply.
int ChannelValueAndStatus(CaldataBlock* block, uint8_t code, uint32_t* count, uint8_t* status) {
  VxsReply reply;
  int result = ChannelCommand(block, {code}, AfterChannel::kBackToThreeSeconds, &reply);
  if (result != kVxsOk) return result;
  if (reply.length < 6) return kVxsReplyTooShort;
  *count = VxsBe32(reply.bytes + 1);
  *status = reply.bytes[5];
  return kVxsOk;
}

// Types 10 to 12 are the ones allowed to use the extended EEPROM exports below.
bool IsSigmaType(const CaldataBlock* block) {
  int type = block->header.calibratorType;
  return type >= 10 && type <= 12;
}

}  // namespace

// An empty text, or one with a byte outside printable ASCII, is no version:
// the buffer gets an empty text and the status says so.
int ChromaGetVersionString_M(CaldataBlock* block, char* buffer) {
  VxsReply reply;
  int result = VxsSend(block, {0}, &reply);
  if (result != kVxsOk) return result;
  // The first byte is not part of the text. The test keeps an empty reply from turning 0 - 1 into
  // a huge size.
  size_t length = reply.length > 1 ? reply.length - 1 : 0;
  bool plain = length > 0;
  for (size_t i = 0; i < length && plain; ++i) plain = reply.bytes[1 + i] >= 0x20 && reply.bytes[1 + i] <= 0x7E;
  if (!plain) {
    buffer[0] = 0;
    return kVxsNoReply;
  }
  // No size is passed, so the buffer needs room for the text and its final zero.
  memcpy(buffer, reply.bytes + 1, length);
  buffer[length] = 0;
  return kVxsOk;
}

// Red puts the caller's time-out back, while green and blue go to 3 seconds.
int ChromaMeasureRedChannel_M(CaldataBlock* block, uint32_t* count) {
  return ChannelValue(block, {1}, AfterChannel::kRestore, count);
}

int ChromaMeasureGreenChannel_M(CaldataBlock* block, uint32_t* count) {
  return ChannelValue(block, {2}, AfterChannel::kBackToThreeSeconds, count);
}

int ChromaMeasureBlueChannel_M(CaldataBlock* block, uint32_t* count) {
  return ChannelValue(block, {3}, AfterChannel::kBackToThreeSeconds, count);
}

int ChromaMeasurePeriod_M(CaldataBlock* block, uint32_t* count) { return Value32(block, {4}, count); }

int ChromaMeasurePeriod25uSecRes_M(CaldataBlock* block, uint32_t* count) { return Value32(block, {9}, count); }

// Sends the same code as ChromaMeasurePeriod25uSecRes_M, but repeats it until the reply starts
// with that code.
int ChromaMeasurePeriodHighRes_M(CaldataBlock* block, uint32_t* count) {
  VxsReply reply;
  int result = VxsSendUntilEcho(block, {9}, &reply);
  return result != kVxsOk ? result : VxsReplyValue32(reply, count);
}

// The ticks go out high byte first: 1000000 is sent as 00 0F 42 40. The instrument is then asked
// for its setting, so header.integrationTicks holds what it reports rather than what was
// requested.
int ChromaSetIntegrationTime_M(CaldataBlock* block, uint32_t ticks) {
  VxsReply reply;
  int result =
      VxsSend(block, {5, uint8_t(ticks >> 24), uint8_t(ticks >> 16), uint8_t(ticks >> 8), uint8_t(ticks)}, &reply);
  if (result != kVxsOk) return result;
  return ChromaGetIntegrationTime_M(block, &block->header.integrationTicks);
}

int ChromaGetIntegrationTime_M(CaldataBlock* block, uint32_t* ticks) { return Value32(block, {6}, ticks); }

// The value is the third byte of the reply, and a missing echo makes the command go out again.
int ChromaReadEEPROMByte_M(CaldataBlock* block, uint8_t address, uint8_t* value) {
  VxsReply reply;
  int result = VxsSendUntilEcho(block, {8, address}, &reply);
  if (result != kVxsOk) return result;
  if (reply.length < 3) return kVxsReplyTooShort;
  *value = reply.bytes[2];
  return kVxsOk;
}

// Reads first and writes only a differing byte, which spares needless EEPROM writes. If the read
// fails, nothing is written.
int ChromaWriteEEPROMByte_M(CaldataBlock* block, uint8_t address, uint8_t value) {
  uint8_t stored = 0;
  int result = ChromaReadEEPROMByte_M(block, address, &stored);
  if (result != kVxsOk) return result;
  if (stored == value) return kVxsOk;
  return ChromaForceWriteEEPROMByte_M(block, address, value);
}

// Writes without comparing and does not examine the reply, so kVxsOk tells only that the transfer
// worked.
int ChromaForceWriteEEPROMByte_M(CaldataBlock* block, uint8_t address, uint8_t value) {
  VxsReply reply;
  return VxsSend(block, {7, address, value}, &reply);
}

int ChromaMeasureRedPeriod_M(CaldataBlock* block, uint32_t* count, uint8_t periods) {
  return LongValue32(block, {10, periods}, count);
}

int ChromaMeasureGreenPeriod_M(CaldataBlock* block, uint32_t* count, uint8_t periods) {
  return LongValue32(block, {11, periods}, count);
}

int ChromaMeasureBluePeriod_M(CaldataBlock* block, uint32_t* count, uint8_t periods) {
  return LongValue32(block, {12, periods}, count);
}

// Three period counts go out, but one 32-bit value comes back, so count needs room for just one.
int ChromaMeasureRGBPeriod_M(CaldataBlock* block, uint32_t* count, uint8_t red, uint8_t green, uint8_t blue) {
  return LongValue32(block, {13, red, green, blue}, count);
}

// The same command as ChromaMeasureRGBPeriod_M, with one number used for all three channels.
int ChromaMeasureLumEdge_M(CaldataBlock* block, uint32_t* count, uint8_t edges) {
  return LongValue32(block, {13, edges, edges, edges}, count);
}

// The W forms take 16-bit period counts, sent high byte first: 300 goes out as 01 2C.
int ChromaMeasureRedPeriodW_M(CaldataBlock* block, uint32_t* count, uint16_t periods) {
  return LongValue32(block, {16, VxsHigh(periods), VxsLow(periods)}, count);
}

int ChromaMeasureGreenPeriodW_M(CaldataBlock* block, uint32_t* count, uint16_t periods) {
  return LongValue32(block, {17, VxsHigh(periods), VxsLow(periods)}, count);
}

int ChromaMeasureBluePeriodW_M(CaldataBlock* block, uint32_t* count, uint16_t periods) {
  return LongValue32(block, {18, VxsHigh(periods), VxsLow(periods)}, count);
}

int ChromaMeasureRedChannelW_M(CaldataBlock* block, uint8_t selector, uint32_t* count) {
  return ChannelValue(block, {19, selector}, AfterChannel::kRestore, count);
}

int ChromaMeasureRGBEdgeW_M(CaldataBlock* block, uint32_t* count) { return LongValue32(block, {22}, count); }

// Sends the same code as ChromaMeasureRGBEdgeW_M but also expects a status byte, so a five-byte
// reply that satisfies that one is too short here.
int ChromaMeasureRGBEdgeWC5_M(CaldataBlock* block, uint32_t* count, uint8_t* status) {
  return LongValueAndStatus(block, {22}, count, status);
}

// Code 16 again, here with four argument bytes; ChromaMeasureRedPeriodW_M sends it with two.
int ChromaMeasureRGBEdgeTO_M(CaldataBlock* block, uint32_t* count, uint8_t* status, uint8_t e1, uint8_t e2, uint8_t e3,
                             uint8_t e4) {
  return LongValueAndStatus(block, {16, e1, e2, e3, e4}, count, status);
}

int ChromaGetGreenDataTO_M(CaldataBlock* block, uint32_t* count, uint8_t* status) {
  return ChannelValueAndStatus(block, 17, count, status);
}

int ChromaGetBlueDataTO_M(CaldataBlock* block, uint32_t* count, uint8_t* status) {
  return ChannelValueAndStatus(block, 18, count, status);
}

// The channel goes last, after the high and low byte of the count. VxsReadExtendedByte uses the
// same code 20 with two arguments.
int ChromaSetNumEdgesForMeasW_M(CaldataBlock* block, uint8_t channel, uint16_t edges) {
  VxsReply reply;
  return VxsSend(block, {20, VxsHigh(edges), VxsLow(edges), channel}, &reply);
}

int ChromaGetNumEdgesForMeasW_M(CaldataBlock* block, uint8_t channel, uint16_t* edges) {
  VxsReply reply;
  int result = VxsSend(block, {21, channel}, &reply);
  if (result != kVxsOk) return result;
  // The edge count sits in the third and fourth byte.
  if (reply.length < 4) return kVxsReplyTooShort;
  *edges = VxsBe16(reply.bytes + 2);
  return kVxsOk;
}

int ChromaTakeSingleChannelFreqMeas_M(CaldataBlock* block, uint8_t a, uint8_t b, uint32_t* count, uint8_t* status) {
  return LongValueAndStatus(block, {23, a, b}, count, status);
}

// state is written even when the transfer failed, and is 0 if no second byte arrived.
int ChromaLEDControl_M(CaldataBlock* block, uint8_t a, uint8_t b, uint8_t* state) {
  VxsReply reply;
  int result = VxsSend(block, {24, a, b}, &reply);
  *state = reply.bytes[1];
  return result;
}

int ChromaReadExtendedEEPROMByte_M(CaldataBlock* block, uint16_t address, uint8_t* value) {
  if (!IsSigmaType(block)) return kVxsUnsupportedType;
  return VxsReadExtendedByte(block, address, value);
}

int ChromaWriteExtendedEEPROMByte_M(CaldataBlock* block, uint16_t address, uint8_t value) {
  uint8_t stored = 0;
  int result = ChromaReadExtendedEEPROMByte_M(block, address, &stored);
  // Returns the read's failure, including kVxsUnsupportedType, or kVxsOk when the byte already
  // holds the value; the write is sent only past this point.
  if (result != kVxsOk || stored == value) return result;
  VxsReply reply;
  return VxsSend(block, {19, VxsHigh(address), VxsLow(address), value}, &reply);
}

// Reads from first up to but not including end, so 256 and 260 fill four bytes of buffer. If end
// is not above first, nothing is read and the result is kVxsOk. A failure part way leaves the
// bytes read so far in buffer.
int ChromaReadEEPROM_M(CaldataBlock* block, uint16_t first, uint16_t end, uint8_t* buffer) {
  if (!IsSigmaType(block)) return kVxsUnsupportedType;
  for (uint32_t address = first; address < end; ++address) {
    int result = VxsReadExtendedByte(block, uint16_t(address), buffer++);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}
