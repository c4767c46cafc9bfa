// Opening and closing the Chroma family's instruments.
#include "colorimeter/chroma_open.h"

#include "colorimeter/transport.h"
#include "colorimeter/transport_platform.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

constexpr uint32_t kSettleMs = 10;

int OpenAndReadVersion(CaldataBlock* block, int number, char* version) {
  int result = VxsOpenTransport(block, number);
  if (result != kVxsOk) return result;
  // Set as soon as the transport is open, before the version is read, so a failed read still
  // leaves the block open and the caller has to close it.
  block->header.isOpen = 1;
  // Gives the instrument 10 ms before its first command.
  VxsCurrentPlatform().clock->SleepMs(kSettleMs);
  return ChromaGetVersionString_M(block, version);
}

// A USB instrument that answered with an empty or broken text is opened once more.
int ReopenUsb(CaldataBlock* block, int number, char* version) {
  VxsCloseTransport(block);
  int result = VxsOpenTransport(block, number);
  if (result != kVxsOk) return result;
  block->header.isOpen = 1;
  return ChromaGetVersionString_M(block, version);
}

}  // namespace

int VxsOpenUsbByScan(CaldataBlock* block, bool scan, VxsOpenSequence open, char* version, void* reserved) {
  block->header.connection = kVxsUsb;
  int first = scan ? 0 : block->header.usbDeviceNumber;
  int last = scan ? 127 : block->header.usbDeviceNumber;
  // Without a scan, first and last are equal and one number is tried. If none opens, the result of
  // the last attempt is returned.
  int result = kVxsFailed;
  for (int number = first; number <= last; ++number) {
    // The number under trial is stored in the header, so after success it names the instrument
    // that answered.
    block->header.usbDeviceNumber = int16_t(number);
    result = open(block, int16_t(number), version, reserved);
    if (result == kVxsOk) break;
    // An attempt can fail after the transport opened, for example at the version read. Closing it
    // here keeps the handle from being lost when the next number is tried.
    if (block->transport.usbHandle) VxsCloseTransport(block);
  }
  return result;
}

int ChromaOpen_M(CaldataBlock* block, int16_t port, char* version, void* reserved) {
  block->header.connection = port == 0 ? kVxsUsb : kVxsSerial;
  return ChromaOpenDevice_M(block, port, version, reserved);
}

int ChromaOpenDevice_M(CaldataBlock* block, int16_t number, char* version, void*) {
  int result = OpenAndReadVersion(block, number, version);
  // Only a missing reply over USB earns a second try; other errors and serial failures are
  // returned at once.
  if (result == kVxsNoReply && block->header.connection == kVxsUsb) result = ReopenUsb(block, number, version);
  if (result != kVxsOk) return result;
  // This step takes the version text as input, so the text has to be read first.
  return ChromaDetermineCalibratorType_M(block, version);
}

// Unlike ChromaOpenDevice_M, this sequence ends with the version text and does not determine the
// calibrator type.
int ChromaOpenDeviceEx_M(CaldataBlock* block, int16_t number, char* version, void*) {
  if (number == 0) block->header.connection = kVxsUsb;
  int result = OpenAndReadVersion(block, number, version);
  if (block->header.connection != kVxsUsb || block->header.isOpen == 0) return result;
  if (version[0] == 0) {
    VxsCloseTransport(block);
    result = VxsOpenTransport(block, number);
    if (result != kVxsOk) return result;
    block->header.isOpen = 1;
  }
  return ChromaGetVersionString_M(block, version);
}

int ChromaOpenUSBCalibrator_M(CaldataBlock* block, char* version, void* reserved, int scan) {
  return VxsOpenUsbByScan(block, scan != 0, ChromaOpenDevice_M, version, reserved);
}

int ChromaOpenUSBCalibratorEx_M(CaldataBlock* block, int16_t number, char* version, void* reserved) {
  block->header.connection = kVxsUsb;
  block->header.usbDeviceNumber = number;
  return ChromaOpenDevice_M(block, number, version, reserved);
}

int ChromaOpenUSBAdapter_M(CaldataBlock* block, char* version, void* reserved) {
  return ChromaOpenUSBCalibrator_M(block, version, reserved, 1);
}

int ChromaOpenExistingDevice_M(CaldataBlock* block, void* handle, char* version, void*) {
  block->header.connection = kVxsSerial;
  // The handle was opened elsewhere and is only attached here, with no settling pause before the
  // first command.
  int result = VxsAttachSerialHandle(block, reinterpret_cast<uintptr_t>(handle));
  if (result != kVxsOk) return result;
  block->header.isOpen = 1;
  result = ChromaGetVersionString_M(block, version);
  if (result != kVxsOk) return result;
  return ChromaDetermineCalibratorType_M(block, version);
}

int ChromaClose_M(CaldataBlock* block) {
  block->header.isOpen = 0;
  VxsCloseTransport(block);
  return kVxsOk;
}
