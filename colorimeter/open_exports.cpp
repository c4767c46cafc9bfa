// The exports that open an instrument on a block, check its family,
// initialise it, close it again, probe one USB device, and keep the
// library-wide inventory of USB calibrators.
#include <initializer_list>

#include "colorimeter/measure_support.h"
#include "colorimeter/transport.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// Equals the number of device numbers vxsFindUSBDevice_M accepts, 0 to 127, so a full scan cannot
// overrun the entries.
constexpr int kMaxInventory = 128;

// Says when the family is checked relative to ChromaInitialize_M: kBefore rejects a wrong family
// before it is initialised, kAfter judges the type that stands after initialisation, and kAny
// accepts whatever connects.
enum class TypeCheck { kAny, kBefore, kAfter };

// The type list is a view that does not own its numbers. A braced list at the call lives only
// until that call ends, so a policy must not be kept beyond OpenWith.
struct OpenPolicy {
  TypeCheck check;
  std::initializer_list<int> types;
  int (*cleanup)(CaldataBlock*);
};

const std::initializer_list<int> kSerialChroma = {2, 3, 4, 9, 10, 11, 12};
// Holds every serial type plus 18, 19, 20, 22, 23, 24 and 25, which are accepted over USB only.
const std::initializer_list<int> kUsbChroma = {2, 3, 4, 9, 10, 11, 12, 18, 19, 20, 22, 23, 24, 25};

// Runs the connection step, the type checks and the initialisation; any
// failure closes the block again and is returned.
template <class Connect>
int OpenWith(CaldataBlock* block, const OpenPolicy& policy, Connect connect) {
  // Returns before the cleanup can be reached, so a refused second open does not close the
  // connection in use.
  if (block->header.isOpen == 1) return kVxsAlreadyOpen;
  int result = connect();
  // This check reads calibratorType ahead of initialisation, so the connection step must have
  // filled it.
  if (result == kVxsOk && policy.check == TypeCheck::kBefore && !VxsTypeIn(block, policy.types))
    result = kVxsWrongFamily;
  if (result == kVxsOk) result = ChromaInitialize_M(block);
  if (result == kVxsOk && policy.check == TypeCheck::kAfter && !VxsTypeIn(block, policy.types))
    result = kVxsWrongFamily;
  // The cleanup also runs when connecting itself failed. Its own result is dropped so that the
  // caller sees the first cause, and the type is cleared so that the close exports that test the
  // family refuse this block.
  if (result != kVxsOk) {
    policy.cleanup(block);
    block->header.isOpen = 0;
    block->header.calibratorType = 0;
  }
  return result;
}

// The type is cleared even if closing fails; a second vxsCloseSerialChroma_M then answers
// kVxsNotOpen.
int CloseAndForget(CaldataBlock* block) {
  int result = ChromaClose_M(block);
  block->header.calibratorType = 0;
  return result;
}

int GammaCloseAndForget(CaldataBlock* block) {
  int result = GammaClose_M(block);
  block->header.isOpen = 0;
  block->header.calibratorType = 0;
  return result;
}

int SerialOpen(CaldataBlock* block, int16_t port, char* version, void* reserved, TypeCheck check,
               std::initializer_list<int> types) {
  // Capturing by reference is sound because OpenWith runs the lambda before it returns.
  return OpenWith(block, {check, types, ChromaClose_M}, [&] { return ChromaOpen_M(block, port, version, reserved); });
}

int UsbNumberOpen(CaldataBlock* block, int16_t number, char* version, void* reserved, TypeCheck check,
                  std::initializer_list<int> types) {
  return OpenWith(block, {check, types, ChromaClose_M},
                  [&] { return ChromaOpenUSBCalibratorEx_M(block, number, version, reserved); });
}

int UsbScanOpen(CaldataBlock* block, char* version, void* reserved, int scan, TypeCheck check,
                std::initializer_list<int> types) {
  return OpenWith(block, {check, types, ChromaClose_M},
                  [&] { return ChromaOpenUSBCalibrator_M(block, version, reserved, scan); });
}

// Cleans up with ChromaExistingClose_M, the same call vxsCloseExistingCalibrator_M uses, rather
// than the ordinary close.
int ExistingOpen(CaldataBlock* block, void* handle, char* version, void* reserved, std::initializer_list<int> types) {
  return OpenWith(block, {TypeCheck::kAfter, types, ChromaExistingClose_M},
                  [&] { return ChromaOpenExistingDevice_M(block, handle, version, reserved); });
}

// Only the first `count` entries are valid. The probing block belongs to the inventory, so a scan
// does not touch a block held by a caller.
struct Inventory {
  int32_t count = 0;
  CalibratorPresence entries[kMaxInventory] = {};
  CaldataBlock block{};
};

// Built on the first call and kept until the program ends; every inventory export shares this one
// object.
Inventory& TheInventory() {
  static Inventory inventory;
  return inventory;
}

}  // namespace

int vxsOpenCalibrator_M(CaldataBlock* block, int16_t port, char* version, void* reserved) {
  return SerialOpen(block, port, version, reserved, TypeCheck::kAny, {});
}

int vxsOpenSerialChroma_M(CaldataBlock* block, int16_t port, char* version, void* reserved) {
  return SerialOpen(block, port, version, reserved, TypeCheck::kAfter, kSerialChroma);
}

int vxsOpenSerialWRLum_M(CaldataBlock* block, int16_t port, char* version, void* reserved) {
  return SerialOpen(block, port, version, reserved, TypeCheck::kAfter, {7});
}

// Accepts type 9 only and checks it before initialisation, unlike vxsOpenSerialChroma_M, which
// takes 9 among others and checks afterwards.
int vxsOpenSerialLCDChroma_M(CaldataBlock* block, int16_t port, char* version, void* reserved) {
  return SerialOpen(block, port, version, reserved, TypeCheck::kBefore, {9});
}

int vxsOpenSerialLCDChromaLum_M(CaldataBlock* block, int16_t port, char* version, void* reserved) {
  return SerialOpen(block, port, version, reserved, TypeCheck::kBefore, {8});
}

// Failure must be cleaned up with GammaClose_M here, which is why the policy carries its own close
// function.
int vxsOpenSerialGamma_M(CaldataBlock* block, int16_t port, char* version, void* reserved) {
  return OpenWith(block, {TypeCheck::kAny, {}, GammaClose_M},
                  [&] { return GammaOpenSerial_M(block, port, version, reserved); });
}

int vxsOpenUSBAdapter_M(CaldataBlock* block, char* version, void* reserved) {
  return OpenWith(block, {TypeCheck::kAny, {}, ChromaClose_M},
                  [&] { return ChromaOpenUSBAdapter_M(block, version, reserved); });
}

int vxsOpenUSBCalibrator_M(CaldataBlock* block, char* version, void* reserved, int scan) {
  return UsbScanOpen(block, version, reserved, scan, TypeCheck::kAny, {});
}

int vxsOpenUSBChroma_M(CaldataBlock* block, char* version, void* reserved, int scan) {
  return UsbScanOpen(block, version, reserved, scan, TypeCheck::kAfter, kUsbChroma);
}

int vxsOpenUSBChromaEx_M(CaldataBlock* block, int16_t number, char* version, void* reserved) {
  return UsbNumberOpen(block, number, version, reserved, TypeCheck::kAfter, kUsbChroma);
}

int vxsOpenUSBLCDChroma_M(CaldataBlock* block, int16_t number, char* version, void* reserved) {
  return UsbNumberOpen(block, number, version, reserved, TypeCheck::kBefore, {9});
}

int vxsOpenUSBLCDChromaLum_M(CaldataBlock* block, int16_t number, char* version, void* reserved) {
  return UsbNumberOpen(block, number, version, reserved, TypeCheck::kBefore, {8});
}

int vxsOpenUSBWRLum_M(CaldataBlock* block, char* version, void* reserved) {
  return UsbScanOpen(block, version, reserved, 1, TypeCheck::kAfter, {7, 16});
}

int vxsOpenUSBGamma_M(CaldataBlock* block, char* version, void* reserved) {
  return OpenWith(block, {TypeCheck::kAny, {}, GammaClose_M},
                  [&] { return GammaOpenUSB_M(block, version, reserved, 1); });
}

int vxsOpenExistingSerialChroma_M(CaldataBlock* block, void* handle, char* version, void* reserved) {
  return ExistingOpen(block, handle, version, reserved, kSerialChroma);
}

int vxsOpenExistingSerialWRLum_M(CaldataBlock* block, void* handle, char* version, void* reserved) {
  return ExistingOpen(block, handle, version, reserved, {7});
}

// Opens by connection kind without a family check and reports the type found. On USB it tries
// either the one number already in the header or, with scan set, 0 to 127 until one opens.
int vxsOpenDevice_M(CaldataBlock* block, int32_t kind, int16_t port, void* reserved, int32_t* type, char* text,
                    char* version, int scan) {
  CalHeader& h = block->header;
  if (h.isOpen) return kVxsAlreadyOpen;
  h.connection = kind;
  if (kind == kVxsUsb) {
    int first = scan ? 0 : h.usbDeviceNumber, last = scan ? 127 : h.usbDeviceNumber;
    for (int number = first; number <= last; ++number) {
      // Written before each attempt, so after a success the header names the device that answered.
      h.usbDeviceNumber = int16_t(number);
      if (ChromaOpenDevice_M(block, int16_t(number), version, reserved) == kVxsOk) break;
      // A failed attempt can leave a handle behind; it is released before the next number is tried
      // on the same block.
      if (block->transport.usbHandle) VxsCloseTransport(block);
      h.isOpen = 0;
    }
  } else {
    int result = ChromaOpenDevice_M(block, port, version, reserved);
    if (result != kVxsOk) return result;
  }
  int result = ChromaInitialize_M(block);
  if (result != kVxsOk) return result;
  // The text result is just a terminator, so the caller's buffer needs at least one byte.
  text[0] = 0;
  *type = h.calibratorType;
  return kVxsOk;
}

int vxsCloseCalibrator_M(CaldataBlock* block) {
  if (!block->header.isOpen) return kVxsNotOpen;
  return CloseAndForget(block);
}

// Tests the family instead of isOpen. That works because closing and failed opens set the type to
// 0, which is in no list.
int vxsCloseSerialChroma_M(CaldataBlock* block) {
  if (!VxsTypeIn(block, kSerialChroma)) return kVxsNotOpen;
  return CloseAndForget(block);
}

int vxsCloseGamma_M(CaldataBlock* block) {
  if (!VxsTypeIn(block, {5, 6})) return kVxsNotOpen;
  return GammaCloseAndForget(block);
}

// Clears isOpen and the type whatever the close returned, so the block can be opened again.
int vxsCloseExistingCalibrator_M(CaldataBlock* block) {
  if (!block->header.isOpen) return kVxsNotOpen;
  int result = ChromaExistingClose_M(block);
  block->header.isOpen = 0;
  block->header.calibratorType = 0;
  return result;
}

// A probe leaves its block closed whatever happened, so that the next
// number can be probed on the same block.
int vxsFindUSBDevice_M(CaldataBlock* block, int16_t number, int32_t* type) {
  if (block->header.isOpen) return kVxsAlreadyOpen;
  if (number < 0 || number > 127) return kVxsFailed;
  block->header.connection = kVxsUsb;
  block->header.usbDeviceNumber = number;
  char version[kVxsReplyCapacity] = {};
  int result = ChromaOpenDeviceEx_M(block, number, version, nullptr);
  if (result != kVxsOk) {
    *type = 0;
    // A failed open may still have left a handle or the open mark, and either one would get in the
    // way of the next probe.
    if (block->header.isOpen || block->transport.usbHandle) CloseAndForget(block);
    return result;
  }
  result = ChromaDetermineCalibratorType_M(block, version);
  *type = block->header.calibratorType;
  // Comes after the type has been copied out, because closing resets it to 0. The close result is
  // ignored in favour of the one from the type detection.
  vxsCloseCalibrator_M(block);
  return result;
}

// Rebuilds the list from scratch by probing every number. Finding nothing is no error: the result
// is kVxsOk with a count of 0.
int vxsInventoryCalibrators_M() {
  Inventory& inventory = TheInventory();
  inventory.count = 0;
  inventory.block.header.connection = kVxsUsb;
  for (int number = 0; number < kMaxInventory; ++number) {
    inventory.block.header.usbDeviceNumber = int16_t(number);
    int32_t type = 0;
    if (vxsFindUSBDevice_M(&inventory.block, int16_t(number), &type) != kVxsOk) continue;
    // Entries are packed in ascending device order, so an index is not a device number: devices 3
    // and 7 become entries 0 and 1.
    inventory.entries[inventory.count++] = CalibratorPresence{1, type, int16_t(number)};
  }
  return kVxsOk;
}

// Reports the last scan and does not probe; before the first vxsInventoryCalibrators_M the count
// is 0.
int vxsGetCalibratorCount_M(int32_t* count) {
  *count = TheInventory().count;
  return kVxsOk;
}

int vxsGetCalibratorPresence_M(int32_t index, CalibratorPresence* presence) {
  const Inventory& inventory = TheInventory();
  // An index outside the list also returns kVxsOk but leaves the record untouched, so a caller
  // should clear `present` beforehand to tell the cases apart.
  if (index < 0 || index >= inventory.count) return kVxsOk;
  // Field by field: the caller's record may end right after the device number.
  presence->present = inventory.entries[index].present;
  presence->calibratorType = inventory.entries[index].calibratorType;
  presence->usbDeviceNumber = inventory.entries[index].usbDeviceNumber;
  return kVxsOk;
}

// Accepts both numbers and ignores them; nothing in the block or the inventory changes.
int vxsSetVendorProduct(int32_t, int32_t) { return kVxsOk; }
