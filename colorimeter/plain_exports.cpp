// The plain exports: each forwards its arguments to its multi-device
// export with the library's default block.
#include "colorimeter/vxsense.h"

int ChromaReturnCalHeader(uint8_t* destination) { return ChromaReturnCalHeader_M(VxsDefaultBlock(), destination); }
int ChromaReturnEEPROMStructure(uint8_t* destination) {
  return ChromaReturnEEPROMStructure_M(VxsDefaultBlock(), destination);
}
int ChromaOpenComm(int kind, int16_t number) { return ChromaOpenComm_M(VxsDefaultBlock(), kind, number); }
int ChromaSendGetData(uint32_t unused, const uint8_t* packet, uint16_t length, uint8_t* reply, uint16_t* replyLength) {
  return ChromaSendGetData_M(VxsDefaultBlock(), unused, packet, length, reply, replyLength);
}
int ChromaSendDataOnly(uint32_t unused, const uint8_t* bytes, uint16_t length) {
  return ChromaSendDataOnly_M(VxsDefaultBlock(), unused, bytes, length);
}
int ChromaClearBuffer(uint32_t unused, uint8_t* buffer, uint16_t* count) {
  return ChromaClearBuffer_M(VxsDefaultBlock(), unused, buffer, count);
}
int ChromaSetTimeOut(uint32_t unused, uint32_t seconds) {
  return ChromaSetTimeOut_M(VxsDefaultBlock(), unused, seconds);
}
int ChromaGetTimeOut(uint8_t* timeoutSync, int32_t* timeoutSeconds) {
  return ChromaGetTimeOut_M(VxsDefaultBlock(), timeoutSync, timeoutSeconds);
}
int ChromaSetMeasurementTimeOut(int32_t* previous) {
  return ChromaSetMeasurementTimeOut_M(VxsDefaultBlock(), previous);
}
int ChromaGetPortHandle(void** handle) { return ChromaGetPortHandle_M(VxsDefaultBlock(), handle); }
int ChromaExistingClose() { return ChromaExistingClose_M(VxsDefaultBlock()); }
int ChromaGetVersionString(char* buffer) { return ChromaGetVersionString_M(VxsDefaultBlock(), buffer); }
int ChromaMeasureRedChannel(uint32_t* count) { return ChromaMeasureRedChannel_M(VxsDefaultBlock(), count); }
int ChromaMeasureGreenChannel(uint32_t* count) { return ChromaMeasureGreenChannel_M(VxsDefaultBlock(), count); }
int ChromaMeasureBlueChannel(uint32_t* count) { return ChromaMeasureBlueChannel_M(VxsDefaultBlock(), count); }
int ChromaMeasurePeriod(uint32_t* count) { return ChromaMeasurePeriod_M(VxsDefaultBlock(), count); }
int ChromaMeasurePeriod25uSecRes(uint32_t* count) { return ChromaMeasurePeriod25uSecRes_M(VxsDefaultBlock(), count); }
int ChromaMeasurePeriodHighRes(uint32_t* count) { return ChromaMeasurePeriodHighRes_M(VxsDefaultBlock(), count); }
int ChromaSetIntegrationTime(uint32_t ticks) { return ChromaSetIntegrationTime_M(VxsDefaultBlock(), ticks); }
int ChromaGetIntegrationTime(uint32_t* ticks) { return ChromaGetIntegrationTime_M(VxsDefaultBlock(), ticks); }
int ChromaReadEEPROMByte(uint8_t address, uint8_t* value) {
  return ChromaReadEEPROMByte_M(VxsDefaultBlock(), address, value);
}
int ChromaWriteEEPROMByte(uint8_t address, uint8_t value) {
  return ChromaWriteEEPROMByte_M(VxsDefaultBlock(), address, value);
}
int ChromaForceWriteEEPROMByte(uint8_t address, uint8_t value) {
  return ChromaForceWriteEEPROMByte_M(VxsDefaultBlock(), address, value);
}
int ChromaMeasureRedPeriod(uint32_t* count, uint8_t periods) {
  return ChromaMeasureRedPeriod_M(VxsDefaultBlock(), count, periods);
}
int ChromaMeasureGreenPeriod(uint32_t* count, uint8_t periods) {
  return ChromaMeasureGreenPeriod_M(VxsDefaultBlock(), count, periods);
}
int ChromaMeasureBluePeriod(uint32_t* count, uint8_t periods) {
  return ChromaMeasureBluePeriod_M(VxsDefaultBlock(), count, periods);
}
int ChromaMeasureRGBPeriod(uint32_t* count, uint8_t red, uint8_t green, uint8_t blue) {
  return ChromaMeasureRGBPeriod_M(VxsDefaultBlock(), count, red, green, blue);
}
int ChromaMeasureLumEdge(uint32_t* count, uint8_t edges) {
  return ChromaMeasureLumEdge_M(VxsDefaultBlock(), count, edges);
}
int ChromaMeasureRedPeriodW(uint32_t* count, uint16_t periods) {
  return ChromaMeasureRedPeriodW_M(VxsDefaultBlock(), count, periods);
}
int ChromaMeasureGreenPeriodW(uint32_t* count, uint16_t periods) {
  return ChromaMeasureGreenPeriodW_M(VxsDefaultBlock(), count, periods);
}
int ChromaMeasureBluePeriodW(uint32_t* count, uint16_t periods) {
  return ChromaMeasureBluePeriodW_M(VxsDefaultBlock(), count, periods);
}
int ChromaMeasureRedChannelW(uint8_t selector, uint32_t* count) {
  return ChromaMeasureRedChannelW_M(VxsDefaultBlock(), selector, count);
}
int ChromaMeasureRGBEdgeW(uint32_t* count) { return ChromaMeasureRGBEdgeW_M(VxsDefaultBlock(), count); }
int ChromaMeasureRGBEdgeWC5(uint32_t* count, uint8_t* status) {
  return ChromaMeasureRGBEdgeWC5_M(VxsDefaultBlock(), count, status);
}
int ChromaMeasureRGBEdgeTO(uint32_t* count, uint8_t* status, uint8_t e1, uint8_t e2, uint8_t e3, uint8_t e4) {
  return ChromaMeasureRGBEdgeTO_M(VxsDefaultBlock(), count, status, e1, e2, e3, e4);
}
int ChromaGetGreenDataTO(uint32_t* count, uint8_t* status) {
  return ChromaGetGreenDataTO_M(VxsDefaultBlock(), count, status);
}
int ChromaGetBlueDataTO(uint32_t* count, uint8_t* status) {
  return ChromaGetBlueDataTO_M(VxsDefaultBlock(), count, status);
}
int ChromaSetNumEdgesForMeasW(uint8_t channel, uint16_t edges) {
  return ChromaSetNumEdgesForMeasW_M(VxsDefaultBlock(), channel, edges);
}
int ChromaGetNumEdgesForMeasW(uint8_t channel, uint16_t* edges) {
  return ChromaGetNumEdgesForMeasW_M(VxsDefaultBlock(), channel, edges);
}
int ChromaTakeSingleChannelFreqMeas(uint8_t a, uint8_t b, uint32_t* count, uint8_t* status) {
  return ChromaTakeSingleChannelFreqMeas_M(VxsDefaultBlock(), a, b, count, status);
}
int ChromaLEDControl(uint8_t a, uint8_t b, uint8_t* state) {
  return ChromaLEDControl_M(VxsDefaultBlock(), a, b, state);
}
int ChromaReadExtendedEEPROMByte(uint16_t address, uint8_t* value) {
  return ChromaReadExtendedEEPROMByte_M(VxsDefaultBlock(), address, value);
}
int ChromaWriteExtendedEEPROMByte(uint16_t address, uint8_t value) {
  return ChromaWriteExtendedEEPROMByte_M(VxsDefaultBlock(), address, value);
}
int ChromaReadEEPROM(uint16_t first, uint16_t end, uint8_t* buffer) {
  return ChromaReadEEPROM_M(VxsDefaultBlock(), first, end, buffer);
}
int ChromaDetermineCalibratorType(const char* version) {
  return ChromaDetermineCalibratorType_M(VxsDefaultBlock(), version);
}
int GammaDetermineCalibratorType(const char* version) {
  return GammaDetermineCalibratorType_M(VxsDefaultBlock(), version);
}
int ChromaDetermineEEPROMSize(uint16_t* size) { return ChromaDetermineEEPROMSize_M(VxsDefaultBlock(), size); }
int VXSParseChromaEEPROM() { return VXSParseChromaEEPROM_M(VxsDefaultBlock()); }
int VXSParseEEPROMpage2() { return VXSParseEEPROMpage2_M(VxsDefaultBlock()); }
int VXSParseExtendedEEPROM() { return VXSParseExtendedEEPROM_M(VxsDefaultBlock()); }
int GammaParsePS2EEPROM() { return GammaParsePS2EEPROM_M(VxsDefaultBlock()); }
int ChromaOpen(int16_t port, char* version, void* reserved) {
  return ChromaOpen_M(VxsDefaultBlock(), port, version, reserved);
}
int ChromaOpenDevice(int16_t number, char* version, void* reserved) {
  return ChromaOpenDevice_M(VxsDefaultBlock(), number, version, reserved);
}
int ChromaOpenDeviceEx(int16_t number, char* version, void* reserved) {
  return ChromaOpenDeviceEx_M(VxsDefaultBlock(), number, version, reserved);
}
int ChromaOpenUSBCalibrator(char* version, void* reserved) {
  return ChromaOpenUSBCalibrator_M(VxsDefaultBlock(), version, reserved, 1);
}
int ChromaOpenUSBCalibratorEx(int16_t number, char* version, void* reserved) {
  return ChromaOpenUSBCalibratorEx_M(VxsDefaultBlock(), number, version, reserved);
}
int ChromaOpenUSBAdapter(char* version, void* reserved) {
  return ChromaOpenUSBAdapter_M(VxsDefaultBlock(), version, reserved);
}
int ChromaOpenExistingDevice(void* handle, char* version, void* reserved) {
  return ChromaOpenExistingDevice_M(VxsDefaultBlock(), handle, version, reserved);
}
int ChromaInitialize() { return ChromaInitialize_M(VxsDefaultBlock()); }
int ChromaClose() { return ChromaClose_M(VxsDefaultBlock()); }
int SigmaSetPLLPeriod(uint32_t period) { return SigmaSetPLLPeriod_M(VxsDefaultBlock(), period); }
int SigmaGetPLLPeriod(uint32_t* period) { return SigmaGetPLLPeriod_M(VxsDefaultBlock(), period); }
int SigmaReadExtendedEEPROMByte(uint16_t address, uint8_t* value) {
  return SigmaReadExtendedEEPROMByte_M(VxsDefaultBlock(), address, value);
}
int SigmaWriteExtendedEEPROMByte(uint16_t address, uint8_t value) {
  return SigmaWriteExtendedEEPROMByte_M(VxsDefaultBlock(), address, value);
}
int SigmaSetDarkCurrent(uint32_t red, uint32_t green, uint32_t blue) {
  return SigmaSetDarkCurrent_M(VxsDefaultBlock(), red, green, blue);
}
int SigmaGetDarkCurrent(uint32_t* red, uint32_t* green, uint32_t* blue) {
  return SigmaGetDarkCurrent_M(VxsDefaultBlock(), red, green, blue);
}
int SigmaSetMeasDataFormat(uint8_t format) { return SigmaSetMeasDataFormat_M(VxsDefaultBlock(), format); }
int SigmaGetMeasDataFormat(uint8_t* format) { return SigmaGetMeasDataFormat_M(VxsDefaultBlock(), format); }
int SigmaSetTriggerMode(uint8_t mode) { return SigmaSetTriggerMode_M(VxsDefaultBlock(), mode); }
int SigmaGetTriggerMode(uint8_t* mode) { return SigmaGetTriggerMode_M(VxsDefaultBlock(), mode); }
int SigmaSetPLLRegisterC(uint8_t c) { return SigmaSetPLLRegisterC_M(VxsDefaultBlock(), c); }
int SigmaGetPLLRegisterC(uint8_t* c) { return SigmaGetPLLRegisterC_M(VxsDefaultBlock(), c); }
int SigmaSetPLLRegisterN(uint16_t n) { return SigmaSetPLLRegisterN_M(VxsDefaultBlock(), n); }
int SigmaGetPLLRegisterN(uint16_t* n) { return SigmaGetPLLRegisterN_M(VxsDefaultBlock(), n); }
int SigmaSetPLLRegisterR(uint16_t r) { return SigmaSetPLLRegisterR_M(VxsDefaultBlock(), r); }
int SigmaGetPLLRegisterR(uint16_t* r) { return SigmaGetPLLRegisterR_M(VxsDefaultBlock(), r); }
int SigmaReadLockDetect(uint8_t* value) { return SigmaReadLockDetect_M(VxsDefaultBlock(), value); }
int SigmaSetPLLPeriodEx(double refreshHz) { return SigmaSetPLLPeriodEx_M(VxsDefaultBlock(), refreshHz); }
int SigmaWaitForPLLToSettle() { return SigmaWaitForPLLToSettle_M(VxsDefaultBlock()); }
int SigmaReadEEPROM(uint16_t start, uint16_t count, uint8_t* buffer) {
  return SigmaReadEEPROM_M(VxsDefaultBlock(), start, count, buffer);
}
int GammaOpenSerial(int16_t port, char* version, void* reserved) {
  return GammaOpenSerial_M(VxsDefaultBlock(), port, version, reserved);
}
int GammaOpenUSB(char* version, void* reserved) { return GammaOpenUSB_M(VxsDefaultBlock(), version, reserved, 1); }
int GammaOpenDevice(int16_t number, char* version, void* reserved) {
  return GammaOpenDevice_M(VxsDefaultBlock(), number, version, reserved);
}
int GammaInitialize() { return GammaInitialize_M(VxsDefaultBlock()); }
int GammaClose() { return GammaClose_M(VxsDefaultBlock()); }
int GammaMeasureEdge(uint32_t* count, uint8_t edges) { return GammaMeasureEdge_M(VxsDefaultBlock(), count, edges); }
