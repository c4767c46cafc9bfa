// What the open instrument is and can do, its synchronisation mode, and
// the sensor values a wanted colour would give.
#include "colorimeter/date_text.h"
#include "colorimeter/measure_support.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

constexpr double kInverseUnitFactor = 0.2919695771375465;
// The caller's date buffer holds at least this many characters.
constexpr size_t kDateTextCapacity = 26;

// Types 19 and 20 need a format number above 600; 21, 22 and 25 qualify with any.
bool SyncSettable(const CaldataBlock* block) {
  return (VxsTypeIn(block, {19, 20}) && block->header.formatNumber > 600) || VxsTypeIn(block, {21, 22, 25});
}

int RgbFromYxy(CaldataBlock* block, uint16_t unit, double Y, double x, double y, double* rgb) {
  // Only unit 1 scales Y; every other unit value uses it as passed.
  if (unit == 1) Y *= kInverseUnitFactor;
  // Both quotients below divide by y, so a zero is refused before rgb is touched.
  if (y == 0) return kVxsOutOfRange;
  // With Y = 100, x = 0.25 and y = 0.5 this gives 50, 100, 50.
  const double xyz[3] = {Y * x / y, Y, Y * (1 - x - y) / y};
  return ChromaDetermineEquivalentRGBValuesEx_M(block, xyz, rgb);
}

// The two exports differ in one type: 18 is served only when ex is set.
int CheckRgbFromYxy(const CaldataBlock* block, bool ex) {
  if (!block->header.isOpen) return kVxsNotOpen;
  bool served = VxsTypeIn(block, {2, 3, 4, 9, 10, 11, 12, 19, 20, 22, 23, 24, 25}) ||
                (ex && block->header.calibratorType == 18);
  return served ? kVxsOk : kVxsUnsupportedType;
}

}  // namespace

// Only the low 16 bits of the type are returned, sign-extended. There is no open check, so the
// result is whatever the header holds.
int vxsGetCalibratorType_M(CaldataBlock* block) { return int16_t(block->header.calibratorType); }

uint32_t vxsGetCalibratorSerialNumber_M(CaldataBlock* block) { return block->eeprom.serialNumber; }

int vxsGetCalibrationDate_M(CaldataBlock* block, char* text) {
  if (!block->header.isOpen) return kVxsNotOpen;
  VxsDateText(block->eeprom.calibrationDate, true, text, kDateTextCapacity);
  return kVxsOk;
}

// Returns 1 or 0, not a status code, and an unknown code counts as not supported. The answer
// depends on the type alone except for code 5, which also looks at the format number.
int vxsSupportsFunction_M(CaldataBlock* block, int32_t code) {
  switch (code) {
    case 1:
      return block->header.calibratorType >= 8 && block->header.calibratorType <= 18;
    case 2:
      return VxsTypeIn(block, {3, 4, 8, 9, 10, 11, 12, 15, 16, 17, 19, 20, 23, 24});
    case 3:
      return VxsTypeIn(block, {2, 3, 4, 5, 6, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25});
    case 4:
      return VxsTypeIn(block, {20, 25});
    case 5:
      return SyncSettable(block);
    case 6:
      return VxsTypeIn(block, {8, 9, 12, 20, 21, 22, 24, 25});
    case 7:
      return block->header.calibratorType == 25;
    default:
      return 0;
  }
}

// Keeps the mode in the block and sends nothing to the instrument.
int vxsSetSyncMode_M(CaldataBlock* block, int32_t mode) {
  if (!SyncSettable(block)) return kVxsUnsupportedType;
  // Leaves mode 1 to types 19 and 20: type 20 with format 601 accepts it, type 22 gets
  // kVxsOutOfRange. Other mode values are stored unchecked.
  if (mode == 1 && VxsTypeIn(block, {21, 22, 25})) return kVxsOutOfRange;
  block->header.wRedChannelSelector = mode;
  return kVxsOk;
}

// On a refused type the caller's mode is left unwritten.
int vxsGetSyncMode_M(CaldataBlock* block, int32_t* mode) {
  if (!SyncSettable(block)) return kVxsUnsupportedType;
  *mode = block->header.wRedChannelSelector;
  return kVxsOk;
}

// The unnamed last double is ignored; z is derived as 1 - x - y instead.
int vxsGetRGBvaluesFromYxy_M(CaldataBlock* block, uint16_t unit, double Y, double x, double y, double, double* rgb) {
  int result = CheckRgbFromYxy(block, false);
  return result != kVxsOk ? result : RgbFromYxy(block, unit, Y, x, y, rgb);
}

// The array is ordered Y, x, y.
int vxsGetRGBvaluesFromYxyEx_M(CaldataBlock* block, uint16_t unit, const double* Yxy, double* rgb) {
  int result = CheckRgbFromYxy(block, true);
  return result != kVxsOk ? result : RgbFromYxy(block, unit, Yxy[0], Yxy[1], Yxy[2], rgb);
}
