#pragma once
// Building blocks of the instrument commands: a packet from a command code
// and its arguments, a reply buffer, the time-out policies and the checked
// reading of reply values.
#include <cstdint>
#include <initializer_list>

#include "colorimeter/caldata_block.h"
#include "colorimeter/transport.h"

struct VxsReply {
  uint8_t bytes[kVxsReplyCapacity];
  uint16_t length;
};

// Sends the code and its arguments (the count byte is prepended); the reply
// buffer is cleared first.
int VxsSend(CaldataBlock* block, std::initializer_list<uint8_t> codeAndArguments, VxsReply* reply);
// The same with the read time-out at `seconds` during the command; the kept
// time-out is back in force afterwards, also after a failure.
int VxsSendWithTimeout(CaldataBlock* block, uint32_t seconds, std::initializer_list<uint8_t> codeAndArguments,
                       VxsReply* reply);
// Sends until the reply echoes the code, at most five times.
int VxsSendUntilEcho(CaldataBlock* block, std::initializer_list<uint8_t> codeAndArguments, VxsReply* reply);
// The 32-bit value at reply byte 1 (-513 when the reply is shorter).
int VxsReplyValue32(const VxsReply& reply, uint32_t* value);
// Reads one byte of the extended memory (command 20) without any check.
int VxsReadExtendedByte(CaldataBlock* block, uint16_t address, uint8_t* value);

inline uint8_t VxsHigh(uint16_t v) { return uint8_t(v >> 8); }
inline uint8_t VxsLow(uint16_t v) { return uint8_t(v); }
