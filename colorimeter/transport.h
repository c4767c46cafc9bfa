#pragma once
// The one transfer routine of the driver and the opening, closing and
// time-outs of its two connections (serial port, USB driver).
#include <cstddef>
#include <cstdint>

#include "colorimeter/caldata_block.h"

constexpr int kVxsSerial = 0;
constexpr int kVxsUsb = 1;

// Every reply buffer handed to a transfer holds this many bytes.
constexpr size_t kVxsReplyCapacity = 12;
// Longest packet a transfer sends (the command layers send at most 6).
constexpr size_t kVxsMaxPacket = 64;
// A buffer given to the clear-buffer export holds this many bytes (the
// serial port's input buffer).
constexpr size_t kVxsClearBufferCapacity = 1024;

int VxsOpenTransport(CaldataBlock* block, int number);
int VxsCloseTransport(CaldataBlock* block);
// Sends one packet, receives its reply (at most kVxsReplyCapacity bytes).
int VxsTransfer(CaldataBlock* block, const uint8_t* packet, uint16_t length, uint8_t* reply, uint16_t* replyLength);
void VxsSetReadTimeout(CaldataBlock* block, uint32_t seconds);
// Raises the read time-out for the current integration time; the previous
// setting goes to *previous.
int VxsSetMeasurementTimeout(CaldataBlock* block, uint32_t* previous);
// Adopts a serial port handle that the caller opened.
int VxsAttachSerialHandle(CaldataBlock* block, uintptr_t handle);
