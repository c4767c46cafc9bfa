#pragma once
// The exports of the colorimeter driver.  Every instrument operation comes
// twice: NAME_M works on the CaldataBlock given first, NAME forwards the
// same arguments to NAME_M with the library's default block.  Results are
// the codes of vxs_codes.h.  Reply and version buffers hold 12 bytes; the
// clear-buffer export's buffer holds 1024.
#include <cstdint>

#include "colorimeter/caldata_block.h"

#define VXS_EXPORT extern "C"

// Block, revision, byte order.
VXS_EXPORT int vxsGetCaldataBlockAddress(CaldataBlock** block);
VXS_EXPORT int ChromaReturnCalHeader_M(CaldataBlock* block, uint8_t* destination);
VXS_EXPORT int ChromaReturnCalHeader(uint8_t* destination);
VXS_EXPORT int ChromaReturnEEPROMStructure_M(CaldataBlock* block, uint8_t* destination);
VXS_EXPORT int ChromaReturnEEPROMStructure(uint8_t* destination);
VXS_EXPORT int vxsGetToolkitRev_M(char* text);
VXS_EXPORT int vxsGetToolkitRev(char* text);
VXS_EXPORT void VXSConvertToWord(const uint8_t* source, uint16_t* value);
VXS_EXPORT void VXSConvertToLong(const uint8_t* source, uint32_t* value);
VXS_EXPORT void VXSConvertToFloat(const uint8_t* source, float* value);

// Transport.
VXS_EXPORT int ChromaSetCommDebugging(int on);
VXS_EXPORT int ChromaSendSerialHeader(int on);
VXS_EXPORT int ChromaOpenComm_M(CaldataBlock* block, int kind, int16_t number);
VXS_EXPORT int ChromaOpenComm(int kind, int16_t number);
VXS_EXPORT int ChromaSendGetData_M(CaldataBlock* block, uint32_t unused, const uint8_t* packet, uint16_t length,
                                   uint8_t* reply, uint16_t* replyLength);
VXS_EXPORT int ChromaSendGetData(uint32_t unused, const uint8_t* packet, uint16_t length, uint8_t* reply,
                                 uint16_t* replyLength);
VXS_EXPORT int ChromaSendDataOnly_M(CaldataBlock* block, uint32_t unused, const uint8_t* bytes, uint16_t length);
VXS_EXPORT int ChromaSendDataOnly(uint32_t unused, const uint8_t* bytes, uint16_t length);
VXS_EXPORT int ChromaClearBuffer_M(CaldataBlock* block, uint32_t unused, uint8_t* buffer, uint16_t* count);
VXS_EXPORT int ChromaClearBuffer(uint32_t unused, uint8_t* buffer, uint16_t* count);
VXS_EXPORT int ChromaSetTimeOut_M(CaldataBlock* block, uint32_t unused, uint32_t seconds);
VXS_EXPORT int ChromaSetTimeOut(uint32_t unused, uint32_t seconds);
VXS_EXPORT int ChromaGetTimeOut_M(CaldataBlock* block, uint8_t* timeoutSync, int32_t* timeoutSeconds);
VXS_EXPORT int ChromaGetTimeOut(uint8_t* timeoutSync, int32_t* timeoutSeconds);
VXS_EXPORT int ChromaSetMeasurementTimeOut_M(CaldataBlock* block, int32_t* previous);
VXS_EXPORT int ChromaSetMeasurementTimeOut(int32_t* previous);
VXS_EXPORT int ChromaGetPortHandle_M(CaldataBlock* block, void** handle);
VXS_EXPORT int ChromaGetPortHandle(void** handle);
VXS_EXPORT int ChromaExistingClose_M(CaldataBlock* block);
VXS_EXPORT int ChromaExistingClose();

// Chroma commands.
VXS_EXPORT int ChromaGetVersionString_M(CaldataBlock* block, char* buffer);
VXS_EXPORT int ChromaGetVersionString(char* buffer);
VXS_EXPORT int ChromaMeasureRedChannel_M(CaldataBlock* block, uint32_t* count);
VXS_EXPORT int ChromaMeasureRedChannel(uint32_t* count);
VXS_EXPORT int ChromaMeasureGreenChannel_M(CaldataBlock* block, uint32_t* count);
VXS_EXPORT int ChromaMeasureGreenChannel(uint32_t* count);
VXS_EXPORT int ChromaMeasureBlueChannel_M(CaldataBlock* block, uint32_t* count);
VXS_EXPORT int ChromaMeasureBlueChannel(uint32_t* count);
VXS_EXPORT int ChromaMeasurePeriod_M(CaldataBlock* block, uint32_t* count);
VXS_EXPORT int ChromaMeasurePeriod(uint32_t* count);
VXS_EXPORT int ChromaMeasurePeriod25uSecRes_M(CaldataBlock* block, uint32_t* count);
VXS_EXPORT int ChromaMeasurePeriod25uSecRes(uint32_t* count);
VXS_EXPORT int ChromaMeasurePeriodHighRes_M(CaldataBlock* block, uint32_t* count);
VXS_EXPORT int ChromaMeasurePeriodHighRes(uint32_t* count);
VXS_EXPORT int ChromaSetIntegrationTime_M(CaldataBlock* block, uint32_t ticks);
VXS_EXPORT int ChromaSetIntegrationTime(uint32_t ticks);
VXS_EXPORT int ChromaGetIntegrationTime_M(CaldataBlock* block, uint32_t* ticks);
VXS_EXPORT int ChromaGetIntegrationTime(uint32_t* ticks);
VXS_EXPORT int ChromaReadEEPROMByte_M(CaldataBlock* block, uint8_t address, uint8_t* value);
VXS_EXPORT int ChromaReadEEPROMByte(uint8_t address, uint8_t* value);
VXS_EXPORT int ChromaWriteEEPROMByte_M(CaldataBlock* block, uint8_t address, uint8_t value);
VXS_EXPORT int ChromaWriteEEPROMByte(uint8_t address, uint8_t value);
VXS_EXPORT int ChromaForceWriteEEPROMByte_M(CaldataBlock* block, uint8_t address, uint8_t value);
VXS_EXPORT int ChromaForceWriteEEPROMByte(uint8_t address, uint8_t value);
VXS_EXPORT int ChromaMeasureRedPeriod_M(CaldataBlock* block, uint32_t* count, uint8_t periods);
VXS_EXPORT int ChromaMeasureRedPeriod(uint32_t* count, uint8_t periods);
VXS_EXPORT int ChromaMeasureGreenPeriod_M(CaldataBlock* block, uint32_t* count, uint8_t periods);
VXS_EXPORT int ChromaMeasureGreenPeriod(uint32_t* count, uint8_t periods);
VXS_EXPORT int ChromaMeasureBluePeriod_M(CaldataBlock* block, uint32_t* count, uint8_t periods);
VXS_EXPORT int ChromaMeasureBluePeriod(uint32_t* count, uint8_t periods);
VXS_EXPORT int ChromaMeasureRGBPeriod_M(CaldataBlock* block, uint32_t* count, uint8_t red, uint8_t green, uint8_t blue);
VXS_EXPORT int ChromaMeasureRGBPeriod(uint32_t* count, uint8_t red, uint8_t green, uint8_t blue);
VXS_EXPORT int ChromaMeasureLumEdge_M(CaldataBlock* block, uint32_t* count, uint8_t edges);
VXS_EXPORT int ChromaMeasureLumEdge(uint32_t* count, uint8_t edges);
VXS_EXPORT int ChromaMeasureRedPeriodW_M(CaldataBlock* block, uint32_t* count, uint16_t periods);
VXS_EXPORT int ChromaMeasureRedPeriodW(uint32_t* count, uint16_t periods);
VXS_EXPORT int ChromaMeasureGreenPeriodW_M(CaldataBlock* block, uint32_t* count, uint16_t periods);
VXS_EXPORT int ChromaMeasureGreenPeriodW(uint32_t* count, uint16_t periods);
VXS_EXPORT int ChromaMeasureBluePeriodW_M(CaldataBlock* block, uint32_t* count, uint16_t periods);
VXS_EXPORT int ChromaMeasureBluePeriodW(uint32_t* count, uint16_t periods);
VXS_EXPORT int ChromaMeasureRedChannelW_M(CaldataBlock* block, uint8_t selector, uint32_t* count);
VXS_EXPORT int ChromaMeasureRedChannelW(uint8_t selector, uint32_t* count);
VXS_EXPORT int ChromaMeasureRGBEdgeW_M(CaldataBlock* block, uint32_t* count);
VXS_EXPORT int ChromaMeasureRGBEdgeW(uint32_t* count);
VXS_EXPORT int ChromaMeasureRGBEdgeWC5_M(CaldataBlock* block, uint32_t* count, uint8_t* status);
VXS_EXPORT int ChromaMeasureRGBEdgeWC5(uint32_t* count, uint8_t* status);
VXS_EXPORT int ChromaMeasureRGBEdgeTO_M(CaldataBlock* block, uint32_t* count, uint8_t* status, uint8_t e1, uint8_t e2,
                                        uint8_t e3, uint8_t e4);
VXS_EXPORT int ChromaMeasureRGBEdgeTO(uint32_t* count, uint8_t* status, uint8_t e1, uint8_t e2, uint8_t e3, uint8_t e4);
VXS_EXPORT int ChromaGetGreenDataTO_M(CaldataBlock* block, uint32_t* count, uint8_t* status);
VXS_EXPORT int ChromaGetGreenDataTO(uint32_t* count, uint8_t* status);
VXS_EXPORT int ChromaGetBlueDataTO_M(CaldataBlock* block, uint32_t* count, uint8_t* status);
VXS_EXPORT int ChromaGetBlueDataTO(uint32_t* count, uint8_t* status);
VXS_EXPORT int ChromaSetNumEdgesForMeasW_M(CaldataBlock* block, uint8_t channel, uint16_t edges);
VXS_EXPORT int ChromaSetNumEdgesForMeasW(uint8_t channel, uint16_t edges);
VXS_EXPORT int ChromaGetNumEdgesForMeasW_M(CaldataBlock* block, uint8_t channel, uint16_t* edges);
VXS_EXPORT int ChromaGetNumEdgesForMeasW(uint8_t channel, uint16_t* edges);
VXS_EXPORT int ChromaTakeSingleChannelFreqMeas_M(CaldataBlock* block, uint8_t a, uint8_t b, uint32_t* count,
                                                 uint8_t* status);
VXS_EXPORT int ChromaTakeSingleChannelFreqMeas(uint8_t a, uint8_t b, uint32_t* count, uint8_t* status);
VXS_EXPORT int ChromaLEDControl_M(CaldataBlock* block, uint8_t a, uint8_t b, uint8_t* state);
VXS_EXPORT int ChromaLEDControl(uint8_t a, uint8_t b, uint8_t* state);
VXS_EXPORT int ChromaReadExtendedEEPROMByte_M(CaldataBlock* block, uint16_t address, uint8_t* value);
VXS_EXPORT int ChromaReadExtendedEEPROMByte(uint16_t address, uint8_t* value);
VXS_EXPORT int ChromaWriteExtendedEEPROMByte_M(CaldataBlock* block, uint16_t address, uint8_t value);
VXS_EXPORT int ChromaWriteExtendedEEPROMByte(uint16_t address, uint8_t value);
VXS_EXPORT int ChromaReadEEPROM_M(CaldataBlock* block, uint16_t first, uint16_t end, uint8_t* buffer);
VXS_EXPORT int ChromaReadEEPROM(uint16_t first, uint16_t end, uint8_t* buffer);

// EEPROM layout and type determination.
VXS_EXPORT int ChromaDetermineCalibratorType_M(CaldataBlock* block, const char* version);
VXS_EXPORT int ChromaDetermineCalibratorType(const char* version);
VXS_EXPORT int GammaDetermineCalibratorType_M(CaldataBlock* block, const char* version);
VXS_EXPORT int GammaDetermineCalibratorType(const char* version);
VXS_EXPORT int ChromaDetermineEEPROMSize_M(CaldataBlock* block, uint16_t* size);
VXS_EXPORT int ChromaDetermineEEPROMSize(uint16_t* size);
VXS_EXPORT int VXSParseChromaEEPROM_M(CaldataBlock* block);
VXS_EXPORT int VXSParseChromaEEPROM();
VXS_EXPORT int VXSParseEEPROMpage2_M(CaldataBlock* block);
VXS_EXPORT int VXSParseEEPROMpage2();
VXS_EXPORT int VXSParseExtendedEEPROM_M(CaldataBlock* block);
VXS_EXPORT int VXSParseExtendedEEPROM();
VXS_EXPORT int GammaParsePS2EEPROM_M(CaldataBlock* block);
VXS_EXPORT int GammaParsePS2EEPROM();

// Open, close, initialisation.
VXS_EXPORT int ChromaOpen_M(CaldataBlock* block, int16_t port, char* version, void* reserved);
VXS_EXPORT int ChromaOpen(int16_t port, char* version, void* reserved);
VXS_EXPORT int ChromaOpenDevice_M(CaldataBlock* block, int16_t number, char* version, void* reserved);
VXS_EXPORT int ChromaOpenDevice(int16_t number, char* version, void* reserved);
VXS_EXPORT int ChromaOpenDeviceEx_M(CaldataBlock* block, int16_t number, char* version, void* reserved);
VXS_EXPORT int ChromaOpenDeviceEx(int16_t number, char* version, void* reserved);
VXS_EXPORT int ChromaOpenUSBCalibrator_M(CaldataBlock* block, char* version, void* reserved, int scan);
VXS_EXPORT int ChromaOpenUSBCalibrator(char* version, void* reserved);
VXS_EXPORT int ChromaOpenUSBCalibratorEx_M(CaldataBlock* block, int16_t number, char* version, void* reserved);
VXS_EXPORT int ChromaOpenUSBCalibratorEx(int16_t number, char* version, void* reserved);
VXS_EXPORT int ChromaOpenUSBAdapter_M(CaldataBlock* block, char* version, void* reserved);
VXS_EXPORT int ChromaOpenUSBAdapter(char* version, void* reserved);
VXS_EXPORT int ChromaOpenExistingDevice_M(CaldataBlock* block, void* handle, char* version, void* reserved);
VXS_EXPORT int ChromaOpenExistingDevice(void* handle, char* version, void* reserved);
VXS_EXPORT int ChromaInitialize_M(CaldataBlock* block);
VXS_EXPORT int ChromaInitialize();
VXS_EXPORT int ChromaClose_M(CaldataBlock* block);
VXS_EXPORT int ChromaClose();

// Sigma family (programmable PLL clock).
VXS_EXPORT int SigmaSetPLLPeriod_M(CaldataBlock* block, uint32_t period);
VXS_EXPORT int SigmaSetPLLPeriod(uint32_t period);
VXS_EXPORT int SigmaGetPLLPeriod_M(CaldataBlock* block, uint32_t* period);
VXS_EXPORT int SigmaGetPLLPeriod(uint32_t* period);
VXS_EXPORT int SigmaReadExtendedEEPROMByte_M(CaldataBlock* block, uint16_t address, uint8_t* value);
VXS_EXPORT int SigmaReadExtendedEEPROMByte(uint16_t address, uint8_t* value);
VXS_EXPORT int SigmaWriteExtendedEEPROMByte_M(CaldataBlock* block, uint16_t address, uint8_t value);
VXS_EXPORT int SigmaWriteExtendedEEPROMByte(uint16_t address, uint8_t value);
VXS_EXPORT int SigmaSetDarkCurrent_M(CaldataBlock* block, uint32_t red, uint32_t green, uint32_t blue);
VXS_EXPORT int SigmaSetDarkCurrent(uint32_t red, uint32_t green, uint32_t blue);
VXS_EXPORT int SigmaGetDarkCurrent_M(CaldataBlock* block, uint32_t* red, uint32_t* green, uint32_t* blue);
VXS_EXPORT int SigmaGetDarkCurrent(uint32_t* red, uint32_t* green, uint32_t* blue);
VXS_EXPORT int SigmaSetMeasDataFormat_M(CaldataBlock* block, uint8_t format);
VXS_EXPORT int SigmaSetMeasDataFormat(uint8_t format);
VXS_EXPORT int SigmaGetMeasDataFormat_M(CaldataBlock* block, uint8_t* format);
VXS_EXPORT int SigmaGetMeasDataFormat(uint8_t* format);
VXS_EXPORT int SigmaSetTriggerMode_M(CaldataBlock* block, uint8_t mode);
VXS_EXPORT int SigmaSetTriggerMode(uint8_t mode);
VXS_EXPORT int SigmaGetTriggerMode_M(CaldataBlock* block, uint8_t* mode);
VXS_EXPORT int SigmaGetTriggerMode(uint8_t* mode);
VXS_EXPORT int SigmaSetPLLRegisterC_M(CaldataBlock* block, uint8_t c);
VXS_EXPORT int SigmaSetPLLRegisterC(uint8_t c);
VXS_EXPORT int SigmaGetPLLRegisterC_M(CaldataBlock* block, uint8_t* c);
VXS_EXPORT int SigmaGetPLLRegisterC(uint8_t* c);
VXS_EXPORT int SigmaSetPLLRegisterN_M(CaldataBlock* block, uint16_t n);
VXS_EXPORT int SigmaSetPLLRegisterN(uint16_t n);
VXS_EXPORT int SigmaGetPLLRegisterN_M(CaldataBlock* block, uint16_t* n);
VXS_EXPORT int SigmaGetPLLRegisterN(uint16_t* n);
VXS_EXPORT int SigmaSetPLLRegisterR_M(CaldataBlock* block, uint16_t r);
VXS_EXPORT int SigmaSetPLLRegisterR(uint16_t r);
VXS_EXPORT int SigmaGetPLLRegisterR_M(CaldataBlock* block, uint16_t* r);
VXS_EXPORT int SigmaGetPLLRegisterR(uint16_t* r);
VXS_EXPORT int SigmaReadLockDetect_M(CaldataBlock* block, uint8_t* value);
VXS_EXPORT int SigmaReadLockDetect(uint8_t* value);
VXS_EXPORT int SigmaSetPLLPeriodEx_M(CaldataBlock* block, double refreshHz);
VXS_EXPORT int SigmaSetPLLPeriodEx(double refreshHz);
VXS_EXPORT int SigmaWaitForPLLToSettle_M(CaldataBlock* block);
VXS_EXPORT int SigmaWaitForPLLToSettle();
VXS_EXPORT int SigmaReadEEPROM_M(CaldataBlock* block, uint16_t start, uint16_t count, uint8_t* buffer);
VXS_EXPORT int SigmaReadEEPROM(uint16_t start, uint16_t count, uint8_t* buffer);

// Gamma family (luminance meters).
VXS_EXPORT int GammaOpenSerial_M(CaldataBlock* block, int16_t port, char* version, void* reserved);
VXS_EXPORT int GammaOpenSerial(int16_t port, char* version, void* reserved);
VXS_EXPORT int GammaOpenUSB_M(CaldataBlock* block, char* version, void* reserved, int scan);
VXS_EXPORT int GammaOpenUSB(char* version, void* reserved);
VXS_EXPORT int GammaOpenDevice_M(CaldataBlock* block, int16_t number, char* version, void* reserved);
VXS_EXPORT int GammaOpenDevice(int16_t number, char* version, void* reserved);
VXS_EXPORT int GammaInitialize_M(CaldataBlock* block);
VXS_EXPORT int GammaInitialize();
VXS_EXPORT int GammaClose_M(CaldataBlock* block);
VXS_EXPORT int GammaClose();
VXS_EXPORT int GammaMeasureEdge_M(CaldataBlock* block, uint32_t* count, uint8_t edges);
VXS_EXPORT int GammaMeasureEdge(uint32_t* count, uint8_t edges);

// Small matrix kernel (row-major doubles).
int VxsMatrixMultiply(const double* a, int rows, int columns, const double* b, int rows2, int columns2, double* c);
void VxsMatrixTranspose(const double* a, int rows, int columns, double* b);
void VxsMatrixInvert(double* m, int n);
int VxsLeastSquares(const double* p, int rows, int n, const double* q, int sourceRows, double* r);
