// The plain exports: each forwards its arguments to its multi-device
// export with the library's default block.
#include "colorimeter/vxsense.h"

// The status passes back unchanged, and the destination pointer goes on untested. No state is kept
// in these wrappers: VxsDefaultBlock() is asked on every call, so plain calls made one after
// another work on the same default block. A program that drives two devices at once has to use the
// _M exports and give each device its own block.
int ChromaReturnCalHeader(uint8_t* destination) { return ChromaReturnCalHeader_M(VxsDefaultBlock(), destination); }
int ChromaReturnEEPROMStructure(uint8_t* destination) {
  return ChromaReturnEEPROMStructure_M(VxsDefaultBlock(), destination);
}
// kind comes before number, and both are integers. Swapped arguments would therefore still compile
// and just be converted, for example a number of 3 read as kind 3.
int ChromaOpenComm(int kind, int16_t number) { return ChromaOpenComm_M(VxsDefaultBlock(), kind, number); }
// The first parameter is named unused but is still handed on, so the _M export receives it too.
// length is 16 bits wide: a caller that passes 65539 has it reduced modulo 65536 before this body
// runs, and 3 is what gets forwarded.
int ChromaSendGetData(uint32_t unused, const uint8_t* packet, uint16_t length, uint8_t* reply, uint16_t* replyLength) {
  return ChromaSendGetData_M(VxsDefaultBlock(), unused, packet, length, reply, replyLength);
}
// Unlike ChromaSendGetData, this signature has no reply buffer or reply length, so its int result
// is all the caller gets back directly.
int ChromaSendDataOnly(uint32_t unused, const uint8_t* bytes, uint16_t length) {
  return ChromaSendDataOnly_M(VxsDefaultBlock(), unused, bytes, length);
}
int ChromaClearBuffer(uint32_t unused, uint8_t* buffer, uint16_t* count) {
  return ChromaClearBuffer_M(VxsDefaultBlock(), unused, buffer, count);
}
// seconds is a whole unsigned number, so conversion happens at the call: 1.9 arrives as 1, and an
// int of -1 arrives as 4294967295. ChromaGetTimeOut reports through a signed 32-bit value instead,
// so keep to the range both types share, 0 to 2147483647.
int ChromaSetTimeOut(uint32_t unused, uint32_t seconds) {
  return ChromaSetTimeOut_M(VxsDefaultBlock(), unused, seconds);
}
int ChromaGetTimeOut(uint8_t* timeoutSync, int32_t* timeoutSeconds) {
  return ChromaGetTimeOut_M(VxsDefaultBlock(), timeoutSync, timeoutSeconds);
}
// Despite its name, this takes no new time-out value. The only thing the caller supplies is the
// pointer named previous.
int ChromaSetMeasurementTimeOut(int32_t* previous) {
  return ChromaSetMeasurementTimeOut_M(VxsDefaultBlock(), previous);
}
int ChromaGetPortHandle(void** handle) { return ChromaGetPortHandle_M(VxsDefaultBlock(), handle); }
int ChromaExistingClose() { return ChromaExistingClose_M(VxsDefaultBlock()); }
// No buffer size crosses this interface, so neither this wrapper nor its _M export can learn from
// the arguments how much room the caller has. The caller must provide enough for the longest
// string the _M export writes.
int ChromaGetVersionString(char* buffer) { return ChromaGetVersionString_M(VxsDefaultBlock(), buffer); }
int ChromaMeasureRedChannel(uint32_t* count) { return ChromaMeasureRedChannel_M(VxsDefaultBlock(), count); }
int ChromaMeasureGreenChannel(uint32_t* count) { return ChromaMeasureGreenChannel_M(VxsDefaultBlock(), count); }
int ChromaMeasureBlueChannel(uint32_t* count) { return ChromaMeasureBlueChannel_M(VxsDefaultBlock(), count); }
int ChromaMeasurePeriod(uint32_t* count) { return ChromaMeasurePeriod_M(VxsDefaultBlock(), count); }
int ChromaMeasurePeriod25uSecRes(uint32_t* count) { return ChromaMeasurePeriod25uSecRes_M(VxsDefaultBlock(), count); }
int ChromaMeasurePeriodHighRes(uint32_t* count) { return ChromaMeasurePeriodHighRes_M(VxsDefaultBlock(), count); }
// ticks is an integer, whereas vxsSetIntegrationTime takes its time as a double. Mixing the two
// compiles: a call with 0.5 here is converted to 0 ticks before it is forwarded.
int ChromaSetIntegrationTime(uint32_t ticks) { return ChromaSetIntegrationTime_M(VxsDefaultBlock(), ticks); }
int ChromaGetIntegrationTime(uint32_t* ticks) { return ChromaGetIntegrationTime_M(VxsDefaultBlock(), ticks); }
// An 8-bit address reaches 0 to 255 only. A larger number is cut at the call, so 256 would address
// byte 0; ChromaReadExtendedEEPROMByte takes the 16-bit form.
int ChromaReadEEPROMByte(uint8_t address, uint8_t* value) {
  return ChromaReadEEPROMByte_M(VxsDefaultBlock(), address, value);
}
// address and value are both 8 bits wide and stand side by side, so the compiler cannot catch a
// swap. Writing 7 to address 200 must be passed as 200, 7.
int ChromaWriteEEPROMByte(uint8_t address, uint8_t value) {
  return ChromaWriteEEPROMByte_M(VxsDefaultBlock(), address, value);
}
// This reaches a different _M export from ChromaWriteEEPROMByte although the parameters are the
// same. Redirecting one to the other would compile and change which write routine runs.
int ChromaForceWriteEEPROMByte(uint8_t address, uint8_t value) {
  return ChromaForceWriteEEPROMByte_M(VxsDefaultBlock(), address, value);
}
// periods holds at most 255 here. A request for 300 would be converted to 44 (300 - 256) at the
// call; the W variant further down takes 16 bits and keeps 300.
int ChromaMeasureRedPeriod(uint32_t* count, uint8_t periods) {
  return ChromaMeasureRedPeriod_M(VxsDefaultBlock(), count, periods);
}
int ChromaMeasureGreenPeriod(uint32_t* count, uint8_t periods) {
  return ChromaMeasureGreenPeriod_M(VxsDefaultBlock(), count, periods);
}
int ChromaMeasureBluePeriod(uint32_t* count, uint8_t periods) {
  return ChromaMeasureBluePeriod_M(VxsDefaultBlock(), count, periods);
}
// One count pointer is followed by three separate 8-bit settings, passed on in the order red,
// green, blue. They share a type, so that order is the only thing that ties a number to its
// channel.
int ChromaMeasureRGBPeriod(uint32_t* count, uint8_t red, uint8_t green, uint8_t blue) {
  return ChromaMeasureRGBPeriod_M(VxsDefaultBlock(), count, red, green, blue);
}
int ChromaMeasureLumEdge(uint32_t* count, uint8_t edges) {
  return ChromaMeasureLumEdge_M(VxsDefaultBlock(), count, edges);
}
// The 16-bit count is what sets the W exports apart at this interface: values up to 65535 arrive
// whole, where the variant without W stops at 255.
int ChromaMeasureRedPeriodW(uint32_t* count, uint16_t periods) {
  return ChromaMeasureRedPeriodW_M(VxsDefaultBlock(), count, periods);
}
int ChromaMeasureGreenPeriodW(uint32_t* count, uint16_t periods) {
  return ChromaMeasureGreenPeriodW_M(VxsDefaultBlock(), count, periods);
}
int ChromaMeasureBluePeriodW(uint32_t* count, uint16_t periods) {
  return ChromaMeasureBluePeriodW_M(VxsDefaultBlock(), count, periods);
}
// The selector comes first and the result pointer second, the reverse of the period exports above,
// where the pointer leads.
int ChromaMeasureRedChannelW(uint8_t selector, uint32_t* count) {
  return ChromaMeasureRedChannelW_M(VxsDefaultBlock(), selector, count);
}
int ChromaMeasureRGBEdgeW(uint32_t* count) { return ChromaMeasureRGBEdgeW_M(VxsDefaultBlock(), count); }
int ChromaMeasureRGBEdgeWC5(uint32_t* count, uint8_t* status) {
  return ChromaMeasureRGBEdgeWC5_M(VxsDefaultBlock(), count, status);
}
// The four trailing bytes have one type and are forwarded strictly in position, so a changed order
// compiles without complaint. Each holds 0 to 255; a setting of 256 would arrive as 0.
int ChromaMeasureRGBEdgeTO(uint32_t* count, uint8_t* status, uint8_t e1, uint8_t e2, uint8_t e3, uint8_t e4) {
  return ChromaMeasureRGBEdgeTO_M(VxsDefaultBlock(), count, status, e1, e2, e3, e4);
}
// No edge settings are taken here, in contrast to ChromaMeasureRGBEdgeTO. The caller supplies just
// the two places for results, and the rest has to come from the block.
int ChromaGetGreenDataTO(uint32_t* count, uint8_t* status) {
  return ChromaGetGreenDataTO_M(VxsDefaultBlock(), count, status);
}
int ChromaGetBlueDataTO(uint32_t* count, uint8_t* status) {
  return ChromaGetBlueDataTO_M(VxsDefaultBlock(), count, status);
}
// channel is 8 bits and edges 16, both plain integers. Swapped arguments compile, and an edge
// count such as 300 in the channel position would be cut to 44.
int ChromaSetNumEdgesForMeasW(uint8_t channel, uint16_t edges) {
  return ChromaSetNumEdgesForMeasW_M(VxsDefaultBlock(), channel, edges);
}
int ChromaGetNumEdgesForMeasW(uint8_t channel, uint16_t* edges) {
  return ChromaGetNumEdgesForMeasW_M(VxsDefaultBlock(), channel, edges);
}
// The two input bytes come before the two output pointers. Both inputs are uint8_t, so only their
// position tells them apart in the _M export.
int ChromaTakeSingleChannelFreqMeas(uint8_t a, uint8_t b, uint32_t* count, uint8_t* status) {
  return ChromaTakeSingleChannelFreqMeas_M(VxsDefaultBlock(), a, b, count, status);
}
int ChromaLEDControl(uint8_t a, uint8_t b, uint8_t* state) {
  return ChromaLEDControl_M(VxsDefaultBlock(), a, b, state);
}
// The 16-bit address covers 0 to 65535, against 0 to 255 for ChromaReadEEPROMByte. Address 300 is
// kept here, while the 8-bit export would turn it into 44.
int ChromaReadExtendedEEPROMByte(uint16_t address, uint8_t* value) {
  return ChromaReadExtendedEEPROMByte_M(VxsDefaultBlock(), address, value);
}
int ChromaWriteExtendedEEPROMByte(uint16_t address, uint8_t value) {
  return ChromaWriteExtendedEEPROMByte_M(VxsDefaultBlock(), address, value);
}
// The second number is named end, not count as in SigmaReadEEPROM. The two exports have identical
// parameter types, so a call moved from one to the other still compiles, and its second argument
// has to be worked out afresh.
int ChromaReadEEPROM(uint16_t first, uint16_t end, uint8_t* buffer) {
  return ChromaReadEEPROM_M(VxsDefaultBlock(), first, end, buffer);
}
// version is taken as const, so the string is an input here, whereas the open exports take a
// writable char pointer under the same name.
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
// version is a writable buffer passed without its size, and reserved is handed on as received.
// Both go straight to the _M export, so any rule about null pointers is decided there.
int ChromaOpen(int16_t port, char* version, void* reserved) {
  return ChromaOpen_M(VxsDefaultBlock(), port, version, reserved);
}
int ChromaOpenDevice(int16_t number, char* version, void* reserved) {
  return ChromaOpenDevice_M(VxsDefaultBlock(), number, version, reserved);
}
int ChromaOpenDeviceEx(int16_t number, char* version, void* reserved) {
  return ChromaOpenDeviceEx_M(VxsDefaultBlock(), number, version, reserved);
}
// The last argument of the _M export is fixed at 1, because this signature has no parameter for
// it. A caller that needs another value must call the _M export itself.
int ChromaOpenUSBCalibrator(char* version, void* reserved) {
  return ChromaOpenUSBCalibrator_M(VxsDefaultBlock(), version, reserved, 1);
}
int ChromaOpenUSBCalibratorEx(int16_t number, char* version, void* reserved) {
  return ChromaOpenUSBCalibratorEx_M(VxsDefaultBlock(), number, version, reserved);
}
int ChromaOpenUSBAdapter(char* version, void* reserved) {
  return ChromaOpenUSBAdapter_M(VxsDefaultBlock(), version, reserved);
}
// The caller brings an already open handle as an untyped pointer, so the compiler accepts a
// pointer to anything here. Passing the address of a handle variable instead of its content would
// compile as well.
int ChromaOpenExistingDevice(void* handle, char* version, void* reserved) {
  return ChromaOpenExistingDevice_M(VxsDefaultBlock(), handle, version, reserved);
}
// The block is the only thing passed, so whatever this step needs from earlier calls has to be
// found through it.
int ChromaInitialize() { return ChromaInitialize_M(VxsDefaultBlock()); }
int ChromaClose() { return ChromaClose_M(VxsDefaultBlock()); }
// Accepted for calibrator type 10 only; other types get kVxsUnsupportedType before anything is
// sent. The period travels high byte first after command 17, so 0x00012345 goes out as 17, 0x00,
// 0x01, 0x23, 0x45.
int SigmaSetPLLPeriod(uint32_t period) { return SigmaSetPLLPeriod_M(VxsDefaultBlock(), period); }
// period is written only after a long enough reply has arrived: one leading byte and four value
// bytes. On failure the caller's variable keeps its earlier content.
int SigmaGetPLLPeriod(uint32_t* period) { return SigmaGetPLLPeriod_M(VxsDefaultBlock(), period); }
int SigmaReadExtendedEEPROMByte(uint16_t address, uint8_t* value) {
  return SigmaReadExtendedEEPROMByte_M(VxsDefaultBlock(), address, value);
}
// The byte is read first, and a write command goes out only if the stored value differs. Storing 5
// over 5 therefore returns kVxsOk without a write, and a failed read stops the call before the
// write.
int SigmaWriteExtendedEEPROMByte(uint16_t address, uint8_t value) {
  return SigmaWriteExtendedEEPROMByte_M(VxsDefaultBlock(), address, value);
}
// The three values go out as three commands in the order red, green, blue, and the first failure
// ends the call. If green fails, red has already been sent and blue has not, so repeat the whole
// call after an error.
int SigmaSetDarkCurrent(uint32_t red, uint32_t green, uint32_t blue) {
  return SigmaSetDarkCurrent_M(VxsDefaultBlock(), red, green, blue);
}
// Type 10 returns kVxsOk without writing any of the three outputs, so set them to a known value
// beforehand. For types 11 and 12 they are filled one by one, and a read error in blue leaves red
// and green already replaced.
int SigmaGetDarkCurrent(uint32_t* red, uint32_t* green, uint32_t* blue) {
  return SigmaGetDarkCurrent_M(VxsDefaultBlock(), red, green, blue);
}
int SigmaSetMeasDataFormat(uint8_t format) { return SigmaSetMeasDataFormat_M(VxsDefaultBlock(), format); }
int SigmaGetMeasDataFormat(uint8_t* format) { return SigmaGetMeasDataFormat_M(VxsDefaultBlock(), format); }
// Only calibrator type 11 passes the type check, a narrower rule than for the data format exports
// just above, which take types 10, 11 and 12.
int SigmaSetTriggerMode(uint8_t mode) { return SigmaSetTriggerMode_M(VxsDefaultBlock(), mode); }
int SigmaGetTriggerMode(uint8_t* mode) { return SigmaGetTriggerMode_M(VxsDefaultBlock(), mode); }
// The register exports from here to SigmaReadLockDetect accept types 11 and 12. Type 10 is turned
// away with kVxsUnsupportedType before any command is sent.
int SigmaSetPLLRegisterC(uint8_t c) { return SigmaSetPLLRegisterC_M(VxsDefaultBlock(), c); }
int SigmaGetPLLRegisterC(uint8_t* c) { return SigmaGetPLLRegisterC_M(VxsDefaultBlock(), c); }
// Values below 40 are refused with kVxsOutOfRange, so 39 fails and 40 is sent. The open and type
// checks come first, which means a closed block reports kVxsNotOpen even for a value of 39.
int SigmaSetPLLRegisterN(uint16_t n) { return SigmaSetPLLRegisterN_M(VxsDefaultBlock(), n); }
int SigmaGetPLLRegisterN(uint16_t* n) { return SigmaGetPLLRegisterN_M(VxsDefaultBlock(), n); }
int SigmaSetPLLRegisterR(uint16_t r) { return SigmaSetPLLRegisterR_M(VxsDefaultBlock(), r); }
int SigmaGetPLLRegisterR(uint16_t* r) { return SigmaGetPLLRegisterR_M(VxsDefaultBlock(), r); }
// Delivers one raw reading and does not interpret it. SigmaWaitForPLLToSettle treats a reading of
// 240 or more as locked, so use the same limit when polling by hand.
int SigmaReadLockDetect(uint8_t* value) { return SigmaReadLockDetect_M(VxsDefaultBlock(), value); }
// Takes a refresh rate in hertz and derives the register values from it, unlike SigmaSetPLLPeriod,
// which sends its integer as given. Zero, negative, infinite and NaN rates return kVxsOutOfRange.
int SigmaSetPLLPeriodEx(double refreshHz) { return SigmaSetPLLPeriodEx_M(VxsDefaultBlock(), refreshHz); }
// Can block for about 15 seconds. kVxsOk comes back both when lock is seen and when the time runs
// out, so a caller that must know which it was has to read SigmaReadLockDetect afterwards.
int SigmaWaitForPLLToSettle() { return SigmaWaitForPLLToSettle_M(VxsDefaultBlock()); }
// buffer must hold count bytes. More than 8192 returns kVxsFailed, and a range that runs past
// address 65535 returns kVxsOutOfRange, both before any byte is read. An error midway leaves the
// bytes read so far in the buffer.
int SigmaReadEEPROM(uint16_t start, uint16_t count, uint8_t* buffer) {
  return SigmaReadEEPROM_M(VxsDefaultBlock(), start, count, buffer);
}
int GammaOpenSerial(int16_t port, char* version, void* reserved) {
  return GammaOpenSerial_M(VxsDefaultBlock(), port, version, reserved);
}
// As in ChromaOpenUSBCalibrator, the final argument is fixed at 1 here and can be chosen only
// through the _M export.
int GammaOpenUSB(char* version, void* reserved) { return GammaOpenUSB_M(VxsDefaultBlock(), version, reserved, 1); }
int GammaOpenDevice(int16_t number, char* version, void* reserved) {
  return GammaOpenDevice_M(VxsDefaultBlock(), number, version, reserved);
}
int GammaInitialize() { return GammaInitialize_M(VxsDefaultBlock()); }
int GammaClose() { return GammaClose_M(VxsDefaultBlock()); }
int GammaMeasureEdge(uint32_t* count, uint8_t edges) { return GammaMeasureEdge_M(VxsDefaultBlock(), count, edges); }
int ChromaMeasureRawData(uint32_t* counts) { return ChromaMeasureRawData_M(VxsDefaultBlock(), counts); }
int ChromaMeasureRGBScaled(double* rgb) { return ChromaMeasureRGBScaled_M(VxsDefaultBlock(), rgb); }
int ChromaMeasureRGBScaledEx(double* rgb) { return ChromaMeasureRGBScaledEx_M(VxsDefaultBlock(), rgb); }
int ChromaMeasureRGBScaledW(double* rgb) { return ChromaMeasureRGBScaledW_M(VxsDefaultBlock(), rgb); }
// nR, nG and nB are 8-bit settings passed by position, each limited to 255.
int ChromaMeasureRGBbyPeriodScaled(double* rgb, uint8_t nR, uint8_t nG, uint8_t nB) { return ChromaMeasureRGBbyPeriodScaled_M(VxsDefaultBlock(), rgb, nR, nG, nB); }
int ChromaMeasureRGBAvg(double* rgb) { return ChromaMeasureRGBAvg_M(VxsDefaultBlock(), rgb); }
int ChromaMeasureXYZ(double* xyz) { return ChromaMeasureXYZ_M(VxsDefaultBlock(), xyz); }
int ChromaMeasureXYZW(double* xyz) { return ChromaMeasureXYZW_M(VxsDefaultBlock(), xyz); }
int ChromaMeasureXYZbyPeriod(double* xyz, uint8_t nR, uint8_t nG, uint8_t nB) { return ChromaMeasureXYZbyPeriod_M(VxsDefaultBlock(), xyz, nR, nG, nB); }
// Both result arrays are double pointers, so exchanging xyz and rgb compiles. count is a signed
// 16-bit number: 40000 does not fit and would arrive as -25536 on the usual two's complement
// machines.
int ChromaMeasureXYZAvg(double* xyz, double* rgb, int16_t count) { return ChromaMeasureXYZAvg_M(VxsDefaultBlock(), xyz, rgb, count); }
int ChromaMeasureLCDLum(double* luminance) { return ChromaMeasureLCDLum_M(VxsDefaultBlock(), luminance); }
int ChromaMeasureLCDLumEdge(double* luminance) { return ChromaMeasureLCDLumEdge_M(VxsDefaultBlock(), luminance); }
int ChromaMeasureLCDLumEdgeEx(double* luminance) { return ChromaMeasureLCDLumEdgeEx_M(VxsDefaultBlock(), luminance); }
int ChromaMeasureLCDLumPeriod(double* luminance) { return ChromaMeasureLCDLumPeriod_M(VxsDefaultBlock(), luminance); }
int ChromaMeasureLCDRed(double* value) { return ChromaMeasureLCDRed_M(VxsDefaultBlock(), value); }
int ChromaMeasureLCDGreen(double* value) { return ChromaMeasureLCDGreen_M(VxsDefaultBlock(), value); }
int ChromaMeasureLCDBlue(double* value) { return ChromaMeasureLCDBlue_M(VxsDefaultBlock(), value); }
int ChromaConvertRGBToYxyThroughMatrix(const double* rgb, YxyMeasurement* out) { return ChromaConvertRGBToYxyThroughMatrix_M(VxsDefaultBlock(), rgb, out); }
// The three inputs are separate doubles and must stay in the order X, Y, Z.
// ChromaDetermineEquivalentRGBValuesEx takes them as one array instead, through an _M export of
// its own.
int ChromaDetermineEquivalentRGBValues(double X, double Y, double Z, double* rgb) { return ChromaDetermineEquivalentRGBValues_M(VxsDefaultBlock(), X, Y, Z, rgb); }
int ChromaDetermineEquivalentRGBValuesEx(const double* xyz, double* rgb) { return ChromaDetermineEquivalentRGBValuesEx_M(VxsDefaultBlock(), xyz, rgb); }
int ChromaResetCalHeaderMeasData() { return ChromaResetCalHeaderMeasData_M(VxsDefaultBlock()); }
int ChromaStoreDarkCurrent(const double* dark) { return ChromaStoreDarkCurrent_M(VxsDefaultBlock(), dark); }
int ChromaResetDarkCurrent() { return ChromaResetDarkCurrent_M(VxsDefaultBlock()); }
int vxsG5Measure(uint16_t unit, int32_t mode, YxyMeasurement* out) { return vxsG5Measure_M(VxsDefaultBlock(), unit, mode, out); }
int vxsMeasureLCDYxySimW(uint16_t unit, YxyMeasurement* out) { return vxsMeasureLCDYxySimW_M(VxsDefaultBlock(), unit, out); }
int vxsMeasureAmbient(uint16_t unit, YxyMeasurement* out) { return vxsMeasureAmbient_M(VxsDefaultBlock(), unit, out); }
int vxsMeasureAmbientLuminance(uint16_t unit, double* luminance) { return vxsMeasureAmbientLuminance_M(VxsDefaultBlock(), unit, luminance); }
int vxsAutoMeasureYxy(uint16_t unit, YxyMeasurement* out) { return vxsAutoMeasureYxy_M(VxsDefaultBlock(), unit, out); }
int vxsMeasureYxyEx(uint16_t unit, YxyMeasurement* out) { return vxsMeasureYxyEx_M(VxsDefaultBlock(), unit, out); }
int vxsMeasureYxy(uint16_t unit, YxyMeasurement* out) { return vxsMeasureYxy_M(VxsDefaultBlock(), unit, out); }
int vxsG4CLMeasure(uint16_t unit, int32_t mode, YxyMeasurement* out) { return vxsG4CLMeasure_M(VxsDefaultBlock(), unit, mode, out); }
// Here the Yxy result has its own struct type, so the compiler does catch an exchange with rgb,
// unlike in ChromaMeasureXYZAvg.
int vxsMeasureYxyAvg(uint16_t unit, YxyMeasurement* out, double* rgb, int16_t count) { return vxsMeasureYxyAvg_M(VxsDefaultBlock(), unit, out, rgb, count); }
// periods is an input and frequency an output of the same call. By contrast,
// vxsMeasureMonitorFrequency takes no period count.
int vxsMeasMonFreqAndSetIntTime(uint16_t periods, double* frequency) { return vxsMeasMonFreqAndSetIntTime_M(VxsDefaultBlock(), periods, frequency); }
int vxsMeasureMonitorFrequency(double* frequency) { return vxsMeasureMonitorFrequency_M(VxsDefaultBlock(), frequency); }
int vxsSetIntegrationTime(double seconds) { return vxsSetIntegrationTime_M(VxsDefaultBlock(), seconds); }
int vxsGetIntegrationTime(double* seconds) { return vxsGetIntegrationTime_M(VxsDefaultBlock(), seconds); }
int vxsSetNumPeriodsToMeasure(uint16_t periods) { return vxsSetNumPeriodsToMeasure_M(VxsDefaultBlock(), periods); }
int vxsGetNumPeriodsToMeasure(uint16_t* periods) { return vxsGetNumPeriodsToMeasure_M(VxsDefaultBlock(), periods); }
int vxsSetLCDTargetTime(double seconds) { return vxsSetLCDTargetTime_M(VxsDefaultBlock(), seconds); }
int vxsGetLCDTargetTime(double* seconds) { return vxsGetLCDTargetTime_M(VxsDefaultBlock(), seconds); }
// count is signed and no range is tested in this wrapper, so zero and negative numbers reach the
// _M export as they are.
int vxsSetNumMeasToAvg(int16_t count) { return vxsSetNumMeasToAvg_M(VxsDefaultBlock(), count); }
int vxsGetNumMeasToAvg(int16_t* count) { return vxsGetNumMeasToAvg_M(VxsDefaultBlock(), count); }
int vxsSetNumDarkMeas(int16_t count) { return vxsSetNumDarkMeas_M(VxsDefaultBlock(), count); }
int vxsSigmaSetNumDarkMeas(int16_t count) { return vxsSigmaSetNumDarkMeas_M(VxsDefaultBlock(), count); }
int vxsGetNumDarkMeas(int16_t* count) { return vxsGetNumDarkMeas_M(VxsDefaultBlock(), count); }
int vxsMeasureLCDYxy(uint16_t unit, YxyMeasurement* out) { return vxsMeasureLCDYxy_M(VxsDefaultBlock(), unit, out); }
int vxsMeasureLCDYxySim(uint16_t unit, YxyMeasurement* out) { return vxsMeasureLCDYxySim_M(VxsDefaultBlock(), unit, out); }
int vxsMeasureLCDYxySimTO(uint16_t unit, YxyMeasurement* out) { return vxsMeasureLCDYxySimTO_M(VxsDefaultBlock(), unit, out); }
int vxsMeasureLCDYxySeq(uint16_t unit, YxyMeasurement* out) { return vxsMeasureLCDYxySeq_M(VxsDefaultBlock(), unit, out); }
int vxsMeasureYxyProgressive(uint16_t unit, YxyMeasurement* out) { return vxsMeasureYxyProgressive_M(VxsDefaultBlock(), unit, out); }
// Three 32-bit raw values are followed by a 16-bit flag. All four are integers, so a misplaced
// argument is converted silently, and the flag position would cut a large count to 16 bits.
int vxsDarkMeasureYxy(uint16_t unit, uint32_t red, uint32_t green, uint32_t blue, int16_t simultaneous, YxyMeasurement* out) { return vxsDarkMeasureYxy_M(VxsDefaultBlock(), unit, red, green, blue, simultaneous, out); }
int vxsSetDarkCurrent(int16_t count) { return vxsSetDarkCurrent_M(VxsDefaultBlock(), count); }
// Takes no count, unlike vxsSetDarkCurrent. The exports that follow differ only in the _M routine
// they select, so the choice of name is the whole choice of procedure.
int vxsSetDarkCurrentEx() { return vxsSetDarkCurrentEx_M(VxsDefaultBlock()); }
int vxsSetChromaDarkCurrent() { return vxsSetChromaDarkCurrent_M(VxsDefaultBlock()); }
int vxsSetLCDDarkCurrent() { return vxsSetLCDDarkCurrent_M(VxsDefaultBlock()); }
int vxsSetLCDDarkCurrentSim() { return vxsSetLCDDarkCurrentSim_M(VxsDefaultBlock()); }
int vxsSetLCDDarkCurrentSeq() { return vxsSetLCDDarkCurrentSeq_M(VxsDefaultBlock()); }
int vxsSetGammaPlusDarkCurrent() { return vxsSetGammaPlusDarkCurrent_M(VxsDefaultBlock()); }
int vxsSetGammaPlusDarkCurrentEdge() { return vxsSetGammaPlusDarkCurrentEdge_M(VxsDefaultBlock()); }
int vxsSetGammaPlusDarkCurrentPeriod() { return vxsSetGammaPlusDarkCurrentPeriod_M(VxsDefaultBlock()); }
int vxsSetLCDLumDarkCurrent() { return vxsSetLCDLumDarkCurrent_M(VxsDefaultBlock()); }
int vxsSetLCDGammaDarkCurrent() { return vxsSetLCDGammaDarkCurrent_M(VxsDefaultBlock()); }
int vxsChannel1SetDarkCurrent() { return vxsChannel1SetDarkCurrent_M(VxsDefaultBlock()); }
// Delivers doubles through a single array pointer, whereas vxsGetDarkCurrent fills three separate
// 32-bit integers. The two are not interchangeable without changing the caller's storage.
int vxsGetDarkCurrentEx(double* dark) { return vxsGetDarkCurrentEx_M(VxsDefaultBlock(), dark); }
int vxsGetDarkCurrent(uint32_t* red, uint32_t* green, uint32_t* blue) { return vxsGetDarkCurrent_M(VxsDefaultBlock(), red, green, blue); }
int vxsOpenCalibrator(int16_t port, char* version, void* reserved) { return vxsOpenCalibrator_M(VxsDefaultBlock(), port, version, reserved); }
int vxsOpenSerialChroma(int16_t port, char* version, void* reserved) { return vxsOpenSerialChroma_M(VxsDefaultBlock(), port, version, reserved); }
int vxsOpenSerialWRLum(int16_t port, char* version, void* reserved) { return vxsOpenSerialWRLum_M(VxsDefaultBlock(), port, version, reserved); }
int vxsOpenSerialLCDChroma(int16_t port, char* version, void* reserved) { return vxsOpenSerialLCDChroma_M(VxsDefaultBlock(), port, version, reserved); }
int vxsOpenSerialLCDChromaLum(int16_t port, char* version, void* reserved) { return vxsOpenSerialLCDChromaLum_M(VxsDefaultBlock(), port, version, reserved); }
int vxsOpenSerialGamma(int16_t port, char* version, void* reserved) { return vxsOpenSerialGamma_M(VxsDefaultBlock(), port, version, reserved); }
int vxsOpenUSBAdapter(char* version, void* reserved) { return vxsOpenUSBAdapter_M(VxsDefaultBlock(), version, reserved); }
// scan is left to the caller here, unlike ChromaOpenUSBCalibrator, which always forwards 1 as its
// last argument.
int vxsOpenUSBCalibrator(char* version, void* reserved, int scan) { return vxsOpenUSBCalibrator_M(VxsDefaultBlock(), version, reserved, scan); }
int vxsOpenUSBChroma(char* version, void* reserved, int scan) { return vxsOpenUSBChroma_M(VxsDefaultBlock(), version, reserved, scan); }
int vxsOpenUSBChromaEx(int16_t number, char* version, void* reserved) { return vxsOpenUSBChromaEx_M(VxsDefaultBlock(), number, version, reserved); }
int vxsOpenUSBLCDChroma(int16_t number, char* version, void* reserved) { return vxsOpenUSBLCDChroma_M(VxsDefaultBlock(), number, version, reserved); }
int vxsOpenUSBLCDChromaLum(int16_t number, char* version, void* reserved) { return vxsOpenUSBLCDChromaLum_M(VxsDefaultBlock(), number, version, reserved); }
int vxsOpenUSBWRLum(char* version, void* reserved) { return vxsOpenUSBWRLum_M(VxsDefaultBlock(), version, reserved); }
int vxsOpenUSBGamma(char* version, void* reserved) { return vxsOpenUSBGamma_M(VxsDefaultBlock(), version, reserved); }
int vxsOpenExistingSerialChroma(void* handle, char* version, void* reserved) { return vxsOpenExistingSerialChroma_M(VxsDefaultBlock(), handle, version, reserved); }
int vxsOpenExistingSerialWRLum(void* handle, char* version, void* reserved) { return vxsOpenExistingSerialWRLum_M(VxsDefaultBlock(), handle, version, reserved); }
// text and version are neighbouring writable char pointers, so swapping them compiles and would
// exchange the two buffers. Neither comes with a size.
int vxsOpenDevice(int32_t kind, int16_t port, void* reserved, int32_t* type, char* text, char* version, int scan) { return vxsOpenDevice_M(VxsDefaultBlock(), kind, port, reserved, type, text, version, scan); }
// Each close export from here to vxsCloseExistingCalibrator reaches its own _M routine on the
// default block. None takes a handle, so what gets closed is decided by the block and not by an
// argument.
int vxsCloseCalibrator() { return vxsCloseCalibrator_M(VxsDefaultBlock()); }
int vxsCloseSerialChroma() { return vxsCloseSerialChroma_M(VxsDefaultBlock()); }
int vxsCloseGamma() { return vxsCloseGamma_M(VxsDefaultBlock()); }
int vxsCloseExistingCalibrator() { return vxsCloseExistingCalibrator_M(VxsDefaultBlock()); }
int vxsFindUSBDevice(int16_t number, int32_t* type) { return vxsFindUSBDevice_M(VxsDefaultBlock(), number, type); }
int vxsSelectCalibration(int32_t set) { return vxsSelectCalibration_M(VxsDefaultBlock(), set); }
int vxsReturnActiveCalibration(int32_t* set) { return vxsReturnActiveCalibration_M(VxsDefaultBlock(), set); }
int vxsRestoreFactoryCalibration() { return vxsRestoreFactoryCalibration_M(VxsDefaultBlock()); }
int ChromaInitCalData_2() { return ChromaInitCalData_2_M(VxsDefaultBlock()); }
int ChromaCopyCalData_1_To_2() { return ChromaCopyCalData_1_To_2_M(VxsDefaultBlock()); }
int ChromaRestoreCalData_2_To_1() { return ChromaRestoreCalData_2_To_1_M(VxsDefaultBlock()); }
int ChromaResetCalData_2() { return ChromaResetCalData_2_M(VxsDefaultBlock()); }
// The record goes by const pointer and is not copied in this wrapper, so it must stay valid until
// the call returns.
int ChromaStoreCalData_1_ToEEPROM(const CalibrationRecord* record) { return ChromaStoreCalData_1_ToEEPROM_M(VxsDefaultBlock(), record); }
int ChromaStoreCalData_2_ToEEPROM(const CalibrationRecord* record) { return ChromaStoreCalData_2_ToEEPROM_M(VxsDefaultBlock(), record); }
// The record is passed by value: one copy is made for this call and another for the _M export, and
// the caller's own struct is left alone. Its size and layout are part of the binary interface, so
// callers must be rebuilt whenever CalibrationRecord changes.
int vxsStoreUserCalibrationDataToPod(CalibrationRecord record) { return vxsStoreUserCalibrationDataToPod_M(VxsDefaultBlock(), record); }
int vxsStoreUserCalibrationDataToPodEx(const CalibrationRecord* record) { return vxsStoreUserCalibrationDataToPodEx_M(VxsDefaultBlock(), record); }
int vxsStoreLCDCalibrationDataToPod(CalibrationRecord record) { return vxsStoreLCDCalibrationDataToPod_M(VxsDefaultBlock(), record); }
int vxsStoreCRTCalibrationDataToPod(CalibrationRecord record) { return vxsStoreCRTCalibrationDataToPod_M(VxsDefaultBlock(), record); }
// The record comes back through a pointer to the caller's struct, so storage for a complete
// CalibrationRecord must exist before the call.
int vxsRetrieveUserCalibrationDataFromPod(CalibrationRecord* record) { return vxsRetrieveUserCalibrationDataFromPod_M(VxsDefaultBlock(), record); }
int vxsRetrieveLCDCalibrationDataFromPod(CalibrationRecord* record) { return vxsRetrieveLCDCalibrationDataFromPod_M(VxsDefaultBlock(), record); }
int vxsRetrieveCRTCalibrationDataFromPod(CalibrationRecord* record) { return vxsRetrieveCRTCalibrationDataFromPod_M(VxsDefaultBlock(), record); }
int ChromaGetPodID(uint8_t* id) { return ChromaGetPodID_M(VxsDefaultBlock(), id); }
int ChromaSetPodID(uint8_t id) { return ChromaSetPodID_M(VxsDefaultBlock(), id); }
// reference and measured have the same type, so the compiler accepts them in either order. The
// reference readings must come first.
int vxsStoreUserCalibration(const YxyMeasurement* reference, const YxyMeasurement* measured) { return vxsStoreUserCalibration_M(VxsDefaultBlock(), reference, measured); }
int vxsStoreUserCalibrationEx(const YxyMeasurement* reference, const double* sensor) { return vxsStoreUserCalibrationEx_M(VxsDefaultBlock(), reference, sensor); }
int vxsStoreUserCalibrationRGB(const YxyMeasurement* reference, const double* sensor) { return vxsStoreUserCalibrationRGB_M(VxsDefaultBlock(), reference, sensor); }
int vxsStoreUserCalibrationNColors(const YxyMeasurement* reference, const double* sensor, int32_t n) { return vxsStoreUserCalibrationNColors_M(VxsDefaultBlock(), reference, sensor, n); }
// n and lcd are both 32-bit integers, so a call with them swapped compiles: 4 colours with lcd 1
// would be read as 1 colour with lcd 4.
int vxsStoreCalibrationData(const YxyMeasurement* reference, const double* sensor, int32_t n, int32_t lcd) { return vxsStoreCalibrationData_M(VxsDefaultBlock(), reference, sensor, n, lcd); }
// sensor and weight are both const double pointers and sit next to each other, so their order
// needs the same care as n and lcd.
int vxsStoreWeightedCalibrationData(const YxyMeasurement* reference, const double* sensor, const double* weight, int32_t n, int32_t lcd) { return vxsStoreWeightedCalibrationData_M(VxsDefaultBlock(), reference, sensor, weight, n, lcd); }
int vxsMeasureLuminance(uint16_t unit, double* luminance) { return vxsMeasureLuminance_M(VxsDefaultBlock(), unit, luminance); }
int vxsAutoMeasureLuminance(uint16_t unit, double* luminance) { return vxsAutoMeasureLuminance_M(VxsDefaultBlock(), unit, luminance); }
int vxsMeasureWRLuminance(uint16_t unit, double* luminances) { return vxsMeasureWRLuminance_M(VxsDefaultBlock(), unit, luminances); }
int vxsMeasureLCDLuminance(uint16_t unit, double* luminance) { return vxsMeasureLCDLuminance_M(VxsDefaultBlock(), unit, luminance); }
int vxsMeasureLCDLuminanceEdge(uint16_t unit, double* luminance) { return vxsMeasureLCDLuminanceEdge_M(VxsDefaultBlock(), unit, luminance); }
int vxsMeasureLCDLuminanceEdgeEx(uint16_t unit, double* luminance) { return vxsMeasureLCDLuminanceEdgeEx_M(VxsDefaultBlock(), unit, luminance); }
int vxsMeasureLCDLuminancePeriod(uint16_t unit, double* luminance) { return vxsMeasureLCDLuminancePeriod_M(VxsDefaultBlock(), unit, luminance); }
int vxsMeasureLCDRawDataScaled(double* value) { return vxsMeasureLCDRawDataScaled_M(VxsDefaultBlock(), value); }
int vxsMeasureRawDataScaled(double* values) { return vxsMeasureRawDataScaled_M(VxsDefaultBlock(), values); }
int vxsMeasureRawData(uint32_t* counts) { return vxsMeasureRawData_M(VxsDefaultBlock(), counts); }
int vxsChannel1Measure(uint16_t unit, int32_t mode, uint16_t index, double* luminance) { return vxsChannel1Measure_M(VxsDefaultBlock(), unit, mode, index, luminance); }
int vxsReturnWRLumCalFactors(double* factors) { return vxsReturnWRLumCalFactors_M(VxsDefaultBlock(), factors); }
int vxsReturnLumCalFactor(double* factor) { return vxsReturnLumCalFactor_M(VxsDefaultBlock(), factor); }
int vxsSendGetData(uint32_t reserved, const uint8_t* packet, uint16_t length, uint8_t* reply, uint16_t* replyLength) { return vxsSendGetData_M(VxsDefaultBlock(), reserved, packet, length, reply, replyLength); }
// The type comes back as the return value itself, not through a pointer, so this int is not a
// plain status like that of the measuring exports.
int vxsGetCalibratorType() { return vxsGetCalibratorType_M(VxsDefaultBlock()); }
// Returns an unsigned 32-bit number where the other exports return int. There is no separate
// status, and a negative code could not be told from a large serial number.
uint32_t vxsGetCalibratorSerialNumber() { return vxsGetCalibratorSerialNumber_M(VxsDefaultBlock()); }
int vxsGetCalibrationDate(char* text) { return vxsGetCalibrationDate_M(VxsDefaultBlock(), text); }
int vxsSupportsFunction(int32_t code) { return vxsSupportsFunction_M(VxsDefaultBlock(), code); }
int vxsSetSyncMode(int32_t mode) { return vxsSetSyncMode_M(VxsDefaultBlock(), mode); }
int vxsGetSyncMode(int32_t* mode) { return vxsGetSyncMode_M(VxsDefaultBlock(), mode); }
// Y leads, then x and y, so the two names that differ only in case are the first and third of four
// doubles. The fourth, named ignored, is still forwarded.
int vxsGetRGBvaluesFromYxy(uint16_t unit, double Y, double x, double y, double ignored, double* rgb) { return vxsGetRGBvaluesFromYxy_M(VxsDefaultBlock(), unit, Y, x, y, ignored, rgb); }
int vxsGetRGBvaluesFromYxyEx(uint16_t unit, const double* Yxy, double* rgb) { return vxsGetRGBvaluesFromYxyEx_M(VxsDefaultBlock(), unit, Yxy, rgb); }
// image carries no length, so the caller must size the buffer for the whole memory of the
// connected device; ChromaDetermineEEPROMSize takes a pointer for a size.
int ChromaReadEntireEEPROM(uint8_t* image) { return ChromaReadEntireEEPROM_M(VxsDefaultBlock(), image); }
int ChromaWriteEntireEEPROM(const uint8_t* image) { return ChromaWriteEntireEEPROM_M(VxsDefaultBlock(), image); }
int ChromaReadEEPROMStruct(uint8_t* report) { return ChromaReadEEPROMStruct_M(VxsDefaultBlock(), report); }
// Input comes first and output second. When both buffers are writable byte arrays the compiler
// accepts them swapped, and the source image would then be the one written to.
int ChromaParseEEPROMStruct(const uint8_t* image, uint8_t* report) { return ChromaParseEEPROMStruct_M(VxsDefaultBlock(), image, report); }
int ChromaReadExtendedEEPROMStruct(uint8_t* report) { return ChromaReadExtendedEEPROMStruct_M(VxsDefaultBlock(), report); }
int ChromaParseExtendedEEPROMStruct(const uint8_t* image, uint8_t* report) { return ChromaParseExtendedEEPROMStruct_M(VxsDefaultBlock(), image, report); }
