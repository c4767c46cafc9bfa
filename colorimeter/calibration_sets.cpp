// The pod's two calibration sets in the EEPROM: copying, storing,
// restoring and retrieving them, and which matrix the block measures with.
#include <cmath>
#include <cstring>

#include "colorimeter/eeprom_layout.h"
#include "colorimeter/measure_support.h"
#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// A matrix is nine 4-byte floats and a date is 4 bytes, so set 1 takes 4 to 39 and 50 to 53, and
// set 2 takes 54 to 93 without a gap. ChromaResetCalData_2_M relies on that unbroken run. The
// format word is at 126 and 127.
constexpr uint8_t kSet1Matrix = 4, kSet1Date = 50, kSet2Matrix = 54, kSet2Date = 90, kFormat = 126;
// The value four 0xFF bytes give, as ChromaResetCalData_2_M leaves them in the date of set 2.
constexpr uint32_t kNoSet = 0xFFFFFFFF;

int FormatWord(const CaldataBlock* block) { return block->eeprom.eepromFormat; }

int ReadSet(CaldataBlock* block, uint8_t matrixAddress, uint8_t dateAddress, float* matrix, uint32_t* date) {
  // For set 2 the last value, k = 8, starts at 54 + 32 = 86. A failed read ends the loop with the
  // earlier values already replaced in matrix.
  for (int k = 0; k < 9; ++k) {
    int result = VxsReadEepromFloat(block, uint8_t(matrixAddress + 4 * k), &matrix[k]);
    if (result != kVxsOk) return result;
  }
  return VxsReadEepromWord32(block, dateAddress, date);
}

int ReadSet1(CaldataBlock* block) {
  return ReadSet(block, kSet1Matrix, kSet1Date, block->eeprom.factoryMatrix1, &block->eeprom.calibrationDate);
}

int ReadSet2(CaldataBlock* block) {
  return ReadSet(block, kSet2Matrix, kSet2Date, block->eeprom.factoryMatrix2, &block->eeprom.secondCalibrationMark);
}

// Goes through the EEPROM byte commands, so a target byte that already holds the value is not
// written again. The first failure stops the copy and leaves the bytes before it in place.
int CopyBytes(CaldataBlock* block, uint8_t from, uint8_t to, int count) {
  for (int i = 0; i < count; ++i) {
    uint8_t value = 0;
    int result = ChromaReadEEPROMByte_M(block, uint8_t(from + i), &value);
    if (result == kVxsOk) result = ChromaWriteEEPROMByte_M(block, uint8_t(to + i), value);
    if (result != kVxsOk) return result;
  }
  return kVxsOk;
}

// A record's matrix goes to the EEPROM only when every value is finite
// and fits a float.
bool Storable(const CalibrationRecord& record) {
  // The limit lies just under the largest float, so the narrowing cast in StoreSet stays in range.
  for (double v : record.matrix)
    if (!std::isfinite(v) || std::fabs(v) > 3.4e38) return false;
  return true;
}

int StoreSet(CaldataBlock* block, const CalibrationRecord* record, uint8_t matrixAddress, uint8_t dateAddress) {
  // Tested before the first write, so a refused record leaves the stored set as it was.
  if (!Storable(*record)) return kVxsMatrixFailed;
  for (int k = 0; k < 9; ++k) {
    int result = VxsWriteEepromFloat(block, uint8_t(matrixAddress + 4 * k), float(record->matrix[k]));
    if (result != kVxsOk) return result;
  }
  return VxsWriteEepromWord32(block, dateAddress, record->date);
}

void Widen(const float* matrix, double* out) {
  for (int k = 0; k < 9; ++k) out[k] = matrix[k];
}

// Gate for switching between the sets: the instrument must be open, of a served type, and hold a
// second set. allow21 lets type 21 select a set but not restore one.
int CheckSelectable(const CaldataBlock* block, bool allow21) {
  if (!block->header.isOpen) return kVxsNotOpen;
  bool served = VxsTypeIn(block, {2, 3, 4, 9, 11, 12, 19, 20, 22, 23, 24, 25}) ||
                (allow21 && block->header.calibratorType == 21);
  if (!served) return kVxsUnsupportedType;
  int format = FormatWord(block);
  // These two formats are tested first because both are below 7 and would otherwise get the other
  // status: 6 gives kVxsFormatCannotStore, 5 gives kVxsNoSecondCalibration.
  if (format == 3 || format == 6) return kVxsFormatCannotStore;
  if (format < 7 || block->eeprom.secondCalibrationMark == kNoSet) return kVxsNoSecondCalibration;
  return kVxsOk;
}

void Retrieve(const float* matrix, uint32_t date, CalibrationRecord* record) {
  Widen(matrix, record->matrix);
  record->date = date;
}

}  // namespace

// Gives the pod a second set if it lacks one, by copying set 1 over it and marking the format as
// 7. A pod that already has one is left alone, so its set 2 is not overwritten.
int VxsPrepareSet2(CaldataBlock* block) {
  if (FormatWord(block) >= 7 && block->eeprom.secondCalibrationMark != kNoSet) return kVxsOk;
  ChromaCopyCalData_1_To_2_M(block);
  // The format word is stored high byte first, so 0 and 7 make 7.
  int result = ChromaWriteEEPROMByte_M(block, kFormat, 0);
  if (result == kVxsOk) result = ChromaWriteEEPROMByte_M(block, kFormat + 1, 7);
  uint8_t bytes[2];
  // Read back so that the block's format, which CheckSelectable tests, is what the EEPROM now
  // holds.
  if (result == kVxsOk) result = VxsReadEepromRun(block, kFormat, 2, bytes);
  if (result == kVxsOk) block->eeprom.eepromFormat = uint16_t(bytes[0] << 8 | bytes[1]);
  return result;
}

// Stores the record and makes it the calibration in use. The block changes its working matrix only
// after the store succeeded.
int VxsStoreAsSet(CaldataBlock* block, const CalibrationRecord* record, bool set1) {
  CalHeader& h = block->header;
  if (set1) {
    int result = ChromaStoreCalData_1_ToEEPROM_M(block, record);
    if (result != kVxsOk) return result;
    // The store has just read factoryMatrix1 back, so the block measures with the float-rounded
    // values the pod holds, not with the record's doubles.
    Widen(block->eeprom.factoryMatrix1, h.calibrationMatrix);
    h.activeCalibration = 1;
    return kVxsOk;
  }
  int result = ChromaStoreCalData_2_ToEEPROM_M(block, record);
  if (result != kVxsOk) return result;
  Widen(block->eeprom.factoryMatrix2, h.calibrationMatrix);
  // Storing set 2 also renews calibrationMatrix2, which storing set 1 leaves alone.
  Widen(block->eeprom.factoryMatrix2, h.calibrationMatrix2);
  h.activeCalibration = 0;
  return kVxsOk;
}

// Works from the block's copies and reads nothing from the EEPROM. The check applies to the user
// matrix too, so set 100 also needs a pod with a second set. Any other number than 0, 1 or 100
// changes nothing and still returns kVxsOk.
int vxsSelectCalibration_M(CaldataBlock* block, int32_t set) {
  int result = CheckSelectable(block, true);
  if (result != kVxsOk) return result;
  CalHeader& h = block->header;
  if (set == 1) Widen(block->eeprom.factoryMatrix1, h.calibrationMatrix);
  if (set == 0) Widen(block->eeprom.factoryMatrix2, h.calibrationMatrix);
  // userMatrix already holds doubles, so it is copied as it is, without Widen.
  if (set == 100) memcpy(h.calibrationMatrix, h.userMatrix, sizeof h.calibrationMatrix);
  if (set == 0 || set == 1 || set == 100) h.activeCalibration = set;
  return kVxsOk;
}

int vxsReturnActiveCalibration_M(CaldataBlock* block, int32_t* set) {
  *set = block->header.activeCalibration;
  return kVxsOk;
}

int vxsRestoreFactoryCalibration_M(CaldataBlock* block) {
  int result = CheckSelectable(block, false);
  if (result != kVxsOk) return result;
  ChromaRestoreCalData_2_To_1_M(block);
  Widen(block->eeprom.factoryMatrix2, block->header.calibrationMatrix);
  block->header.activeCalibration = 0;
  return kVxsOk;
}

// The block's copy of set 2 is renewed even when the answer is kVxsNoSecondCalibration.
int ChromaInitCalData_2_M(CaldataBlock* block) {
  int result = ReadSet2(block);
  if (result != kVxsOk) return result;
  return block->eeprom.secondCalibrationMark == kNoSet ? kVxsNoSecondCalibration : kVxsOk;
}

int ChromaCopyCalData_1_To_2_M(CaldataBlock* block) {
  // 36 bytes are the nine floats; the date follows, and the final read brings the block's copy in
  // line with the EEPROM.
  int result = CopyBytes(block, kSet1Matrix, kSet2Matrix, 36);
  if (result == kVxsOk) result = CopyBytes(block, kSet1Date, kSet2Date, 4);
  return result != kVxsOk ? result : ReadSet2(block);
}

int ChromaRestoreCalData_2_To_1_M(CaldataBlock* block) {
  int result = CopyBytes(block, kSet2Matrix, kSet1Matrix, 36);
  if (result == kVxsOk) result = CopyBytes(block, kSet2Date, kSet1Date, 4);
  return result != kVxsOk ? result : ReadSet1(block);
}

int ChromaResetCalData_2_M(CaldataBlock* block) {
  // Covers 54 to 93, so the date becomes kNoSet and the set counts as absent.
  for (int address = kSet2Matrix; address < kSet2Date + 4; ++address) {
    int result = ChromaWriteEEPROMByte_M(block, uint8_t(address), 0xFF);
    if (result != kVxsOk) return result;
  }
  // Run to renew the block's copy. With the mark erased it answers kVxsNoSecondCalibration even
  // when it works, so its status is not passed on.
  ChromaInitCalData_2_M(block);
  return kVxsOk;
}

int ChromaStoreCalData_1_ToEEPROM_M(CaldataBlock* block, const CalibrationRecord* record) {
  int result = StoreSet(block, record, kSet1Matrix, kSet1Date);
  return result != kVxsOk ? result : ReadSet1(block);
}

int ChromaStoreCalData_2_ToEEPROM_M(CaldataBlock* block, const CalibrationRecord* record) {
  int result = StoreSet(block, record, kSet2Matrix, kSet2Date);
  return result != kVxsOk ? result : ReadSet2(block);
}

int vxsStoreUserCalibrationDataToPod_M(CaldataBlock* block, CalibrationRecord record) {
  return vxsStoreUserCalibrationDataToPodEx_M(block, &record);
}

int vxsStoreUserCalibrationDataToPodEx_M(CaldataBlock* block, const CalibrationRecord* record) {
  // StoreSet tests this again, but VxsPrepareSet2 may write to the EEPROM before that; testing
  // here keeps a refused record from changing the pod.
  if (!Storable(*record)) return kVxsMatrixFailed;
  int result = VxsPrepareSet2(block);
  // The record goes into set 1, after VxsPrepareSet2 has seen to set 2.
  return result != kVxsOk ? result : VxsStoreAsSet(block, record, true);
}

// Overwrites set 1 without preparing set 2 first, unlike the user store.
int vxsStoreLCDCalibrationDataToPod_M(CaldataBlock* block, CalibrationRecord record) {
  return VxsStoreAsSet(block, &record, true);
}

int vxsStoreCRTCalibrationDataToPod_M(CaldataBlock* block, CalibrationRecord record) {
  return VxsStoreAsSet(block, &record, false);
}

// Reads the EEPROM afresh, which also renews the block's copy; the record is written only when the
// whole set was read.
int vxsRetrieveUserCalibrationDataFromPod_M(CaldataBlock* block, CalibrationRecord* record) {
  int result = ReadSet1(block);
  if (result == kVxsOk) Retrieve(block->eeprom.factoryMatrix1, block->eeprom.calibrationDate, record);
  return result;
}

// LCD and user calibrations share set 1, so whichever was stored last is returned.
int vxsRetrieveLCDCalibrationDataFromPod_M(CaldataBlock* block, CalibrationRecord* record) {
  return vxsRetrieveUserCalibrationDataFromPod_M(block, record);
}

int vxsRetrieveCRTCalibrationDataFromPod_M(CaldataBlock* block, CalibrationRecord* record) {
  int result = ReadSet2(block);
  // The mark that tells whether set 2 exists is also its date.
  if (result == kVxsOk) Retrieve(block->eeprom.factoryMatrix2, block->eeprom.secondCalibrationMark, record);
  return result;
}

int ChromaGetPodID_M(CaldataBlock* block, uint8_t* id) { return ChromaReadEEPROMByte_M(block, 121, id); }

int ChromaSetPodID_M(CaldataBlock* block, uint8_t id) { return ChromaWriteEEPROMByte_M(block, 121, id); }
