/*
 * Declares the driver's C-linkage interface, the structures that cross it and the matrix kernel
 * the calibration code uses. Work centres on a CaldataBlock: an open export prepares it, the
 * measuring, calibration and storage exports take it as their first argument, and a close export
 * ends its use. The plain forms all meet in one default block, so they share one instrument's
 * state. Colours travel as YxyMeasurement in both directions, as readings and as the references of
 * a fit, and a fitted matrix travels as a CalibrationRecord. Data comes back through pointers,
 * while the return value is normally a result code.
 */
#pragma once
// The exports of the colorimeter driver.  Every instrument operation comes
// twice: NAME_M works on the CaldataBlock given first, NAME forwards the
// same arguments to NAME_M with the library's default block.  Results are
// the codes of vxs_codes.h.  Reply and version buffers hold 12 bytes; the
// clear-buffer export's buffer holds 1024.
#include <cstdint>

#include "colorimeter/caldata_block.h"

// C linkage keeps the symbol names free of C++ mangling, so callers can find them by plain name.
// It also rules out overloading, hence the separate _M and Ex names. Linkage does not carry
// parameter types: a caller built against an older signature still links, so a changed parameter
// list needs all callers rebuilt.
#define VXS_EXPORT extern "C"

// One colour measurement: luminance and chromaticities.
struct YxyMeasurement {
  // Luminance comes first, and Y and y are different members. The user calibration reads Y, x and
  // y but never z, so z need not be filled in a reference colour. None of the three it reads may
  // be 0.
  double Y, x, y, z;
};
// Callers pass arrays of these, and colour k is found 32 * k bytes in. A new member would shift
// every colour after the first for callers built earlier.
static_assert(sizeof(YxyMeasurement) == 32, "a measurement is four doubles");

// A calibration set as the storing and retrieving exports exchange it.
struct CalibrationRecord {
  // Element (r, c) is matrix[r * 3 + c], so X = matrix[0] * R + matrix[1] * G + matrix[2] * B. A
  // transposed matrix has the same type and size and would be taken without complaint.
  double matrix[9];  // sensor RGB to XYZ, row-major
  // The fitting exports fill this from the system clock just before storing. As an unsigned 32-bit
  // count it lasts until 2106, whereas a signed reading of it ends in 2038.
  uint32_t date;     // seconds since 1970
  // Fills the four bytes that 8-byte alignment would otherwise leave as padding: 72 + 4 + 4 = 80.
  // As a named member it is zeroed when a record is value-initialised, as the fitting code does.
  uint32_t unused;
};
// Some store exports take the record by value, so its size is part of their calling convention as
// well as of the memory layout.
static_assert(sizeof(CalibrationRecord) == 80, "a calibration record spans 80 bytes");

// One instrument found by the USB inventory.
struct CalibratorPresence {
  // The members take 4 + 4 + 2 bytes, but 4-byte alignment rounds the structure up to 12. A caller
  // declaring it in another language must allow for the two trailing bytes.
  int32_t present;
  int32_t calibratorType;
  int16_t usbDeviceNumber;
};

// Sizes of the EEPROM report buffers (little-endian, written field by field).
constexpr int kVxsEepromReportSize = 332;
// The extended report is 68 bytes longer than the basic one. The report exports take no buffer
// length, so the caller must provide the full size, and the bytes should be decoded by offset and
// not by laying a structure over them.
constexpr int kVxsEepromReportExtendedSize = 400;

// Block, revision, byte order.
VXS_EXPORT int vxsGetCaldataBlockAddress(CaldataBlock** block);
// The destination is a bare byte pointer with no size argument, here and in the EEPROM structure
// export below, so nothing in the call can tell the driver that the buffer is short.
VXS_EXPORT int ChromaReturnCalHeader_M(CaldataBlock* block, uint8_t* destination);
VXS_EXPORT int ChromaReturnCalHeader(uint8_t* destination);
VXS_EXPORT int ChromaReturnEEPROMStructure_M(CaldataBlock* block, uint8_t* destination);
VXS_EXPORT int ChromaReturnEEPROMStructure(uint8_t* destination);
// Carries the _M suffix but takes no block, so it and its twin have identical signatures. The
// toolkit revision can be asked for without supplying an instrument.
VXS_EXPORT int vxsGetToolkitRev_M(char* text);
VXS_EXPORT int vxsGetToolkitRev(char* text);
// The three conversions return void and so have no way to report a failure; both pointers must be
// valid. They take no block and therefore have no _M form.
VXS_EXPORT void VXSConvertToWord(const uint8_t* source, uint16_t* value);
VXS_EXPORT void VXSConvertToLong(const uint8_t* source, uint32_t* value);
VXS_EXPORT void VXSConvertToFloat(const uint8_t* source, float* value);

// Transport.
VXS_EXPORT int ChromaSetCommDebugging(int on);
// Like the debugging switch above, this takes no block, so a caller cannot direct it at one
// instrument.
VXS_EXPORT int ChromaSendSerialHeader(int on);
// The kind of connection and the number are separate arguments of different widths. An unsupported
// kind gives kVxsFailed, and a serial port number outside 1 to 8 gives kVxsBadPort.
VXS_EXPORT int ChromaOpenComm_M(CaldataBlock* block, int kind, int16_t number);
VXS_EXPORT int ChromaOpenComm(int kind, int16_t number);
// The second argument is unused but holds its position in the signature, so callers must still
// pass something there. The reply goes to the caller's 12-byte buffer and its length to a 16-bit
// variable, not an int.
VXS_EXPORT int ChromaSendGetData_M(CaldataBlock* block, uint32_t unused, const uint8_t* packet, uint16_t length,
                                   uint8_t* reply, uint16_t* replyLength);
VXS_EXPORT int ChromaSendGetData(uint32_t unused, const uint8_t* packet, uint16_t length, uint8_t* reply,
                                 uint16_t* replyLength);
// Has no reply parameters, so anything the instrument answers is not delivered by this call.
VXS_EXPORT int ChromaSendDataOnly_M(CaldataBlock* block, uint32_t unused, const uint8_t* bytes, uint16_t length);
VXS_EXPORT int ChromaSendDataOnly(uint32_t unused, const uint8_t* bytes, uint16_t length);
// The buffer must hold 1024 bytes, far more than the 12 of a normal reply; reusing a reply buffer
// here would be too small.
VXS_EXPORT int ChromaClearBuffer_M(CaldataBlock* block, uint32_t unused, uint8_t* buffer, uint16_t* count);
VXS_EXPORT int ChromaClearBuffer(uint32_t unused, uint8_t* buffer, uint16_t* count);
// The time-out is given in whole seconds as an unsigned value, while the getter delivers it as a
// signed one. A fraction passed here is cut off by the conversion: 0.5 becomes 0.
VXS_EXPORT int ChromaSetTimeOut_M(CaldataBlock* block, uint32_t unused, uint32_t seconds);
VXS_EXPORT int ChromaSetTimeOut(uint32_t unused, uint32_t seconds);
// Two outputs of different widths, one byte and one 32-bit integer; swapped pointers do not
// compile in C++.
VXS_EXPORT int ChromaGetTimeOut_M(CaldataBlock* block, uint8_t* timeoutSync, int32_t* timeoutSeconds);
VXS_EXPORT int ChromaGetTimeOut(uint8_t* timeoutSync, int32_t* timeoutSeconds);
// The only parameter besides the block is an output for the previous value; no new time-out can be
// passed in.
VXS_EXPORT int ChromaSetMeasurementTimeOut_M(CaldataBlock* block, int32_t* previous);
VXS_EXPORT int ChromaSetMeasurementTimeOut(int32_t* previous);
// The handle leaves as a void pointer, the same form ChromaOpenExistingDevice takes in. A missing
// handle has its own code, kVxsNoPortHandle.
VXS_EXPORT int ChromaGetPortHandle_M(CaldataBlock* block, void** handle);
VXS_EXPORT int ChromaGetPortHandle(void** handle);
VXS_EXPORT int ChromaExistingClose_M(CaldataBlock* block);
VXS_EXPORT int ChromaExistingClose();

// Chroma commands.
VXS_EXPORT int ChromaGetVersionString_M(CaldataBlock* block, char* buffer);
VXS_EXPORT int ChromaGetVersionString(char* buffer);
// The channel exports deliver a raw 32-bit count through the pointer, and the return value is only
// the result code. Test the code before using the count.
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
// The address is 8 bits wide and reaches only 0 to 255. An argument of 256 is reduced to 0 by the
// conversion and names the first byte; higher addresses need the extended form with its 16-bit
// address.
VXS_EXPORT int ChromaReadEEPROMByte_M(CaldataBlock* block, uint8_t address, uint8_t* value);
VXS_EXPORT int ChromaReadEEPROMByte(uint8_t address, uint8_t* value);
// Address and value are both bytes, address first, so swapping them compiles and names a different
// cell.
VXS_EXPORT int ChromaWriteEEPROMByte_M(CaldataBlock* block, uint8_t address, uint8_t value);
VXS_EXPORT int ChromaWriteEEPROMByte(uint8_t address, uint8_t value);
VXS_EXPORT int ChromaForceWriteEEPROMByte_M(CaldataBlock* block, uint8_t address, uint8_t value);
VXS_EXPORT int ChromaForceWriteEEPROMByte(uint8_t address, uint8_t value);
// The period count is 8 bits wide. An argument of 300 is reduced modulo 256 to 44 before the
// driver sees it; the W forms further down take 16 bits and keep 300.
VXS_EXPORT int ChromaMeasureRedPeriod_M(CaldataBlock* block, uint32_t* count, uint8_t periods);
VXS_EXPORT int ChromaMeasureRedPeriod(uint32_t* count, uint8_t periods);
VXS_EXPORT int ChromaMeasureGreenPeriod_M(CaldataBlock* block, uint32_t* count, uint8_t periods);
VXS_EXPORT int ChromaMeasureGreenPeriod(uint32_t* count, uint8_t periods);
VXS_EXPORT int ChromaMeasureBluePeriod_M(CaldataBlock* block, uint32_t* count, uint8_t periods);
VXS_EXPORT int ChromaMeasureBluePeriod(uint32_t* count, uint8_t periods);
// One period count per channel, in the order red, green, blue. All three have the same type, so
// the compiler cannot notice a changed order.
VXS_EXPORT int ChromaMeasureRGBPeriod_M(CaldataBlock* block, uint32_t* count, uint8_t red, uint8_t green, uint8_t blue);
VXS_EXPORT int ChromaMeasureRGBPeriod(uint32_t* count, uint8_t red, uint8_t green, uint8_t blue);
VXS_EXPORT int ChromaMeasureLumEdge_M(CaldataBlock* block, uint32_t* count, uint8_t edges);
VXS_EXPORT int ChromaMeasureLumEdge(uint32_t* count, uint8_t edges);
// The 16-bit period count allows up to 65535 periods, against 255 in the forms without W.
VXS_EXPORT int ChromaMeasureRedPeriodW_M(CaldataBlock* block, uint32_t* count, uint16_t periods);
VXS_EXPORT int ChromaMeasureRedPeriodW(uint32_t* count, uint16_t periods);
VXS_EXPORT int ChromaMeasureGreenPeriodW_M(CaldataBlock* block, uint32_t* count, uint16_t periods);
VXS_EXPORT int ChromaMeasureGreenPeriodW(uint32_t* count, uint16_t periods);
VXS_EXPORT int ChromaMeasureBluePeriodW_M(CaldataBlock* block, uint32_t* count, uint16_t periods);
VXS_EXPORT int ChromaMeasureBluePeriodW(uint32_t* count, uint16_t periods);
// The selector comes before the output pointer, whereas in the period forms above the pointer
// comes first.
VXS_EXPORT int ChromaMeasureRedChannelW_M(CaldataBlock* block, uint8_t selector, uint32_t* count);
VXS_EXPORT int ChromaMeasureRedChannelW(uint8_t selector, uint32_t* count);
VXS_EXPORT int ChromaMeasureRGBEdgeW_M(CaldataBlock* block, uint32_t* count);
VXS_EXPORT int ChromaMeasureRGBEdgeW(uint32_t* count);
// The status byte is separate from the return value: one comes through the pointer, the other says
// how the call ended. kVxsChannelTimeout is negative and yet comes with a usable result, so a
// caller that drops every negative return loses data.
VXS_EXPORT int ChromaMeasureRGBEdgeWC5_M(CaldataBlock* block, uint32_t* count, uint8_t* status);
VXS_EXPORT int ChromaMeasureRGBEdgeWC5(uint32_t* count, uint8_t* status);
// Takes four byte-sized arguments after the outputs, each limited to 0 to 255.
VXS_EXPORT int ChromaMeasureRGBEdgeTO_M(CaldataBlock* block, uint32_t* count, uint8_t* status, uint8_t e1, uint8_t e2,
                                        uint8_t e3, uint8_t e4);
VXS_EXPORT int ChromaMeasureRGBEdgeTO(uint32_t* count, uint8_t* status, uint8_t e1, uint8_t e2, uint8_t e3, uint8_t e4);
VXS_EXPORT int ChromaGetGreenDataTO_M(CaldataBlock* block, uint32_t* count, uint8_t* status);
VXS_EXPORT int ChromaGetGreenDataTO(uint32_t* count, uint8_t* status);
VXS_EXPORT int ChromaGetBlueDataTO_M(CaldataBlock* block, uint32_t* count, uint8_t* status);
VXS_EXPORT int ChromaGetBlueDataTO(uint32_t* count, uint8_t* status);
// The edge count is 16 bits but the channel only 8, so reversing the two cuts a large edge count
// down to its low byte.
VXS_EXPORT int ChromaSetNumEdgesForMeasW_M(CaldataBlock* block, uint8_t channel, uint16_t edges);
VXS_EXPORT int ChromaSetNumEdgesForMeasW(uint8_t channel, uint16_t edges);
VXS_EXPORT int ChromaGetNumEdgesForMeasW_M(CaldataBlock* block, uint8_t channel, uint16_t* edges);
VXS_EXPORT int ChromaGetNumEdgesForMeasW(uint8_t channel, uint16_t* edges);
VXS_EXPORT int ChromaTakeSingleChannelFreqMeas_M(CaldataBlock* block, uint8_t a, uint8_t b, uint32_t* count,
                                                 uint8_t* status);
VXS_EXPORT int ChromaTakeSingleChannelFreqMeas(uint8_t a, uint8_t b, uint32_t* count, uint8_t* status);
VXS_EXPORT int ChromaLEDControl_M(CaldataBlock* block, uint8_t a, uint8_t b, uint8_t* state);
VXS_EXPORT int ChromaLEDControl(uint8_t a, uint8_t b, uint8_t* state);
// The extended forms take a 16-bit address, so a loop over more than 256 bytes needs a counter at
// least that wide.
VXS_EXPORT int ChromaReadExtendedEEPROMByte_M(CaldataBlock* block, uint16_t address, uint8_t* value);
VXS_EXPORT int ChromaReadExtendedEEPROMByte(uint16_t address, uint8_t* value);
VXS_EXPORT int ChromaWriteExtendedEEPROMByte_M(CaldataBlock* block, uint16_t address, uint8_t value);
VXS_EXPORT int ChromaWriteExtendedEEPROMByte(uint16_t address, uint8_t value);
// The two numbers are named as a first address and an end, not as a start and a length.
// SigmaReadEEPROM_M has the same parameter types with a count in the second place, so the two
// calls are not interchangeable.
VXS_EXPORT int ChromaReadEEPROM_M(CaldataBlock* block, uint16_t first, uint16_t end, uint8_t* buffer);
VXS_EXPORT int ChromaReadEEPROM(uint16_t first, uint16_t end, uint8_t* buffer);

// EEPROM layout and type determination.
VXS_EXPORT int ChromaDetermineCalibratorType_M(CaldataBlock* block, const char* version);
VXS_EXPORT int ChromaDetermineCalibratorType(const char* version);
VXS_EXPORT int GammaDetermineCalibratorType_M(CaldataBlock* block, const char* version);
VXS_EXPORT int GammaDetermineCalibratorType(const char* version);
// The size comes back in a 16-bit variable, so the address of an int does not fit.
VXS_EXPORT int ChromaDetermineEEPROMSize_M(CaldataBlock* block, uint16_t* size);
VXS_EXPORT int ChromaDetermineEEPROMSize(uint16_t* size);
// The parse exports have no output parameter. They take only the block, so a caller learns nothing
// from the return value but success or failure.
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
// The scan argument exists only in the _M form here; the plain twin below offers no way to choose
// it. vxsOpenUSBCalibrator, in contrast, has it in both forms.
VXS_EXPORT int ChromaOpenUSBCalibrator_M(CaldataBlock* block, char* version, void* reserved, int scan);
VXS_EXPORT int ChromaOpenUSBCalibrator(char* version, void* reserved);
VXS_EXPORT int ChromaOpenUSBCalibratorEx_M(CaldataBlock* block, int16_t number, char* version, void* reserved);
VXS_EXPORT int ChromaOpenUSBCalibratorEx(int16_t number, char* version, void* reserved);
VXS_EXPORT int ChromaOpenUSBAdapter_M(CaldataBlock* block, char* version, void* reserved);
VXS_EXPORT int ChromaOpenUSBAdapter(char* version, void* reserved);
// Takes a port handle the caller already has instead of a port number. ChromaExistingClose_M is
// the close export named for such connections, as distinct from ChromaClose_M.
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
// The dark counts go in as three values and come back through three pointers, both times in the
// order red, green, blue.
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
// Register C is 8 bits wide in this interface, N and R are 16, so one variable type does not suit
// all three getters.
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
// The argument is a rate, not a period: a 16.7 ms refresh is passed as about 60.
VXS_EXPORT int SigmaSetPLLPeriodEx_M(CaldataBlock* block, double refreshHz);
VXS_EXPORT int SigmaSetPLLPeriodEx(double refreshHz);
VXS_EXPORT int SigmaWaitForPLLToSettle_M(CaldataBlock* block);
VXS_EXPORT int SigmaWaitForPLLToSettle();
// Takes a start and a count, so 16 bytes from address 32 are requested as 32, 16.
VXS_EXPORT int SigmaReadEEPROM_M(CaldataBlock* block, uint16_t start, uint16_t count, uint8_t* buffer);
VXS_EXPORT int SigmaReadEEPROM(uint16_t start, uint16_t count, uint8_t* buffer);

// Gamma family (luminance meters).
VXS_EXPORT int GammaOpenSerial_M(CaldataBlock* block, int16_t port, char* version, void* reserved);
VXS_EXPORT int GammaOpenSerial(int16_t port, char* version, void* reserved);
// As with ChromaOpenUSBCalibrator, the scan argument is missing from the plain twin.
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

// Scaled measurements and dark current.
VXS_EXPORT int ChromaMeasureRawData_M(CaldataBlock* block, uint32_t* counts);
// The double pointers carry no length. To the compiler an rgb array and a single luminance look
// alike, so passing the address of one double where a triple is written compiles.
VXS_EXPORT int ChromaMeasureRGBScaled_M(CaldataBlock* block, double* rgb);
VXS_EXPORT int ChromaMeasureRGBScaledEx_M(CaldataBlock* block, double* rgb);
VXS_EXPORT int ChromaMeasureRGBScaledW_M(CaldataBlock* block, double* rgb);
// The per-channel period counts are bytes, so values above 255 wrap.
VXS_EXPORT int ChromaMeasureRGBbyPeriodScaled_M(CaldataBlock* block, double* rgb, uint8_t nR, uint8_t nG, uint8_t nB);
VXS_EXPORT int ChromaMeasureRGBAvg_M(CaldataBlock* block, double* rgb);
VXS_EXPORT int ChromaMeasureXYZ_M(CaldataBlock* block, double* xyz);
VXS_EXPORT int ChromaMeasureXYZW_M(CaldataBlock* block, double* xyz);
VXS_EXPORT int ChromaMeasureXYZbyPeriod_M(CaldataBlock* block, double* xyz, uint8_t nR, uint8_t nG, uint8_t nB);
// Here count is an input, the number given with the call, and is a signed 16-bit value; it stands
// after both output arrays.
VXS_EXPORT int ChromaMeasureXYZAvg_M(CaldataBlock* block, double* xyz, double* rgb, int16_t count);
VXS_EXPORT int ChromaMeasureLCDLum_M(CaldataBlock* block, double* luminance);
VXS_EXPORT int ChromaMeasureLCDLumEdge_M(CaldataBlock* block, double* luminance);
VXS_EXPORT int ChromaMeasureLCDLumEdgeEx_M(CaldataBlock* block, double* luminance);
VXS_EXPORT int ChromaMeasureLCDLumPeriod_M(CaldataBlock* block, double* luminance);
VXS_EXPORT int ChromaMeasureLCDRed_M(CaldataBlock* block, double* value);
VXS_EXPORT int ChromaMeasureLCDGreen_M(CaldataBlock* block, double* value);
VXS_EXPORT int ChromaMeasureLCDBlue_M(CaldataBlock* block, double* value);
VXS_EXPORT int ChromaConvertRGBToYxyThroughMatrix_M(CaldataBlock* block, const double* rgb, YxyMeasurement* out);
// Takes X, Y and Z as three separate doubles; the Ex form reads them from an array. Both write the
// RGB values through the last pointer.
VXS_EXPORT int ChromaDetermineEquivalentRGBValues_M(CaldataBlock* block, double X, double Y, double Z, double* rgb);
VXS_EXPORT int ChromaDetermineEquivalentRGBValuesEx_M(CaldataBlock* block, const double* xyz, double* rgb);
VXS_EXPORT int ChromaResetCalHeaderMeasData_M(CaldataBlock* block);
// The dark values are doubles here, unlike the integer counts of SigmaSetDarkCurrent_M.
VXS_EXPORT int ChromaStoreDarkCurrent_M(CaldataBlock* block, const double* dark);
VXS_EXPORT int ChromaResetDarkCurrent_M(CaldataBlock* block);

// W-mode, G5 and ambient measurements.
VXS_EXPORT int vxsG5Measure_M(CaldataBlock* block, uint16_t unit, int32_t mode, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureLCDYxySimW_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureAmbient_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureAmbientLuminance_M(CaldataBlock* block, uint16_t unit, double* luminance);

// Opening and closing instruments.
VXS_EXPORT int vxsOpenCalibrator_M(CaldataBlock* block, int16_t port, char* version, void* reserved);
VXS_EXPORT int vxsOpenSerialChroma_M(CaldataBlock* block, int16_t port, char* version, void* reserved);
VXS_EXPORT int vxsOpenSerialWRLum_M(CaldataBlock* block, int16_t port, char* version, void* reserved);
VXS_EXPORT int vxsOpenSerialLCDChroma_M(CaldataBlock* block, int16_t port, char* version, void* reserved);
VXS_EXPORT int vxsOpenSerialLCDChromaLum_M(CaldataBlock* block, int16_t port, char* version, void* reserved);
VXS_EXPORT int vxsOpenSerialGamma_M(CaldataBlock* block, int16_t port, char* version, void* reserved);
VXS_EXPORT int vxsOpenUSBAdapter_M(CaldataBlock* block, char* version, void* reserved);
VXS_EXPORT int vxsOpenUSBCalibrator_M(CaldataBlock* block, char* version, void* reserved, int scan);
VXS_EXPORT int vxsOpenUSBChroma_M(CaldataBlock* block, char* version, void* reserved, int scan);
VXS_EXPORT int vxsOpenUSBChromaEx_M(CaldataBlock* block, int16_t number, char* version, void* reserved);
VXS_EXPORT int vxsOpenUSBLCDChroma_M(CaldataBlock* block, int16_t number, char* version, void* reserved);
VXS_EXPORT int vxsOpenUSBLCDChromaLum_M(CaldataBlock* block, int16_t number, char* version, void* reserved);
VXS_EXPORT int vxsOpenUSBWRLum_M(CaldataBlock* block, char* version, void* reserved);
VXS_EXPORT int vxsOpenUSBGamma_M(CaldataBlock* block, char* version, void* reserved);
VXS_EXPORT int vxsOpenExistingSerialChroma_M(CaldataBlock* block, void* handle, char* version, void* reserved);
VXS_EXPORT int vxsOpenExistingSerialWRLum_M(CaldataBlock* block, void* handle, char* version, void* reserved);
// The reserved pointer stands before the outputs, not last as in the other open exports. Two
// character buffers follow the type, text before version, and the compiler cannot tell them apart.
VXS_EXPORT int vxsOpenDevice_M(CaldataBlock* block, int32_t kind, int16_t port, void* reserved, int32_t* type,
                               char* text, char* version, int scan);
VXS_EXPORT int vxsCloseCalibrator_M(CaldataBlock* block);
VXS_EXPORT int vxsCloseSerialChroma_M(CaldataBlock* block);
VXS_EXPORT int vxsCloseGamma_M(CaldataBlock* block);
VXS_EXPORT int vxsCloseExistingCalibrator_M(CaldataBlock* block);
VXS_EXPORT int vxsFindUSBDevice_M(CaldataBlock* block, int16_t number, int32_t* type);
// The inventory, count and presence exports take no block despite their suffix, and they have no
// plain twins. The result is read one entry at a time by index into a CalibratorPresence that the
// caller provides.
VXS_EXPORT int vxsInventoryCalibrators_M();
VXS_EXPORT int vxsGetCalibratorCount_M(int32_t* count);
VXS_EXPORT int vxsGetCalibratorPresence_M(int32_t index, CalibratorPresence* presence);
// Declared only without the suffix. It takes no block, so the pair of numbers cannot be set for
// one block alone.
VXS_EXPORT int vxsSetVendorProduct(int32_t vendor, int32_t product);

// Yxy measurement.
VXS_EXPORT int vxsAutoMeasureYxy_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureYxyEx_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureYxy_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsG4CLMeasure_M(CaldataBlock* block, uint16_t unit, int32_t mode, YxyMeasurement* out);
// Fills a colour and an rgb array in one call; the number of readings comes last.
VXS_EXPORT int vxsMeasureYxyAvg_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out, double* rgb, int16_t count);

// Refresh, integration time and counts.
VXS_EXPORT int vxsMeasMonFreqAndSetIntTime_M(CaldataBlock* block, uint16_t periods, double* frequency);
// kVxsNoRefresh is negative but comes with a usable result, so it needs separate handling from the
// real failures.
VXS_EXPORT int vxsMeasureMonitorFrequency_M(CaldataBlock* block, double* frequency);
// Time in seconds as a double, unlike the integer ticks of ChromaSetIntegrationTime_M.
VXS_EXPORT int vxsSetIntegrationTime_M(CaldataBlock* block, double seconds);
VXS_EXPORT int vxsGetIntegrationTime_M(CaldataBlock* block, double* seconds);
VXS_EXPORT int vxsSetNumPeriodsToMeasure_M(CaldataBlock* block, uint16_t periods);
VXS_EXPORT int vxsGetNumPeriodsToMeasure_M(CaldataBlock* block, uint16_t* periods);
VXS_EXPORT int vxsSetLCDTargetTime_M(CaldataBlock* block, double seconds);
VXS_EXPORT int vxsGetLCDTargetTime_M(CaldataBlock* block, double* seconds);
// The counts in this group are signed 16-bit, so 40000 does not fit and usually arrives as -25536.
VXS_EXPORT int vxsSetNumMeasToAvg_M(CaldataBlock* block, int16_t count);
VXS_EXPORT int vxsGetNumMeasToAvg_M(CaldataBlock* block, int16_t* count);
VXS_EXPORT int vxsSetNumDarkMeas_M(CaldataBlock* block, int16_t count);
VXS_EXPORT int vxsSigmaSetNumDarkMeas_M(CaldataBlock* block, int16_t count);
VXS_EXPORT int vxsGetNumDarkMeas_M(CaldataBlock* block, int16_t* count);

// Luminance and raw data.
VXS_EXPORT int vxsMeasureLuminance_M(CaldataBlock* block, uint16_t unit, double* luminance);
VXS_EXPORT int vxsAutoMeasureLuminance_M(CaldataBlock* block, uint16_t unit, double* luminance);
VXS_EXPORT int vxsMeasureWRLuminance_M(CaldataBlock* block, uint16_t unit, double* luminances);
VXS_EXPORT int vxsMeasureLCDLuminance_M(CaldataBlock* block, uint16_t unit, double* luminance);
VXS_EXPORT int vxsMeasureLCDLuminanceEdge_M(CaldataBlock* block, uint16_t unit, double* luminance);
VXS_EXPORT int vxsMeasureLCDLuminanceEdgeEx_M(CaldataBlock* block, uint16_t unit, double* luminance);
VXS_EXPORT int vxsMeasureLCDLuminancePeriod_M(CaldataBlock* block, uint16_t unit, double* luminance);
VXS_EXPORT int vxsMeasureLCDRawDataScaled_M(CaldataBlock* block, double* value);
VXS_EXPORT int vxsMeasureRawDataScaled_M(CaldataBlock* block, double* values);
VXS_EXPORT int vxsMeasureRawData_M(CaldataBlock* block, uint32_t* counts);
// Three integers precede the output: unit, mode and index. They differ in width but convert to one
// another without an error.
VXS_EXPORT int vxsChannel1Measure_M(CaldataBlock* block, uint16_t unit, int32_t mode, uint16_t index, double* luminance);
VXS_EXPORT int vxsReturnWRLumCalFactors_M(CaldataBlock* block, double* factors);
VXS_EXPORT int vxsReturnLumCalFactor_M(CaldataBlock* block, double* factor);
// Has the same parameter list as ChromaSendGetData_M, including the extra integer before the
// packet.
VXS_EXPORT int vxsSendGetData_M(CaldataBlock* block, uint32_t reserved, const uint8_t* packet, uint16_t length,
                                uint8_t* reply, uint16_t* replyLength);

// Capabilities, identity, RGB from Yxy.
VXS_EXPORT int vxsGetCalibratorType_M(CaldataBlock* block);
// Returns an unsigned number, so a test for a negative result can never be true. A code such as
// -509 converted to this type would read 4294966787.
VXS_EXPORT uint32_t vxsGetCalibratorSerialNumber_M(CaldataBlock* block);
VXS_EXPORT int vxsGetCalibrationDate_M(CaldataBlock* block, char* text);
// The question is put as a code number and answered in the return value, as there is no output
// parameter.
VXS_EXPORT int vxsSupportsFunction_M(CaldataBlock* block, int32_t code);
VXS_EXPORT int vxsSetSyncMode_M(CaldataBlock* block, int32_t mode);
VXS_EXPORT int vxsGetSyncMode_M(CaldataBlock* block, int32_t* mode);
// The parameter named ignored stands where YxyMeasurement has z, so the four members can be passed
// in their own order. The Ex form replaces the separate values by an array.
VXS_EXPORT int vxsGetRGBvaluesFromYxy_M(CaldataBlock* block, uint16_t unit, double Y, double x, double y, double ignored,
                                        double* rgb);
VXS_EXPORT int vxsGetRGBvaluesFromYxyEx_M(CaldataBlock* block, uint16_t unit, const double* Yxy, double* rgb);

// LCD Yxy measurement.
VXS_EXPORT int vxsMeasureLCDYxy_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureLCDYxySim_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureLCDYxySimTO_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureLCDYxySeq_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureYxyProgressive_M(CaldataBlock* block, uint16_t unit, YxyMeasurement* out);
// The dark counts are supplied by the caller as integers with this one call, and the output
// pointer comes last.
VXS_EXPORT int vxsDarkMeasureYxy_M(CaldataBlock* block, uint16_t unit, uint32_t red, uint32_t green, uint32_t blue,
                                   int16_t simultaneous, YxyMeasurement* out);

// Dark current.
VXS_EXPORT int vxsSetDarkCurrent_M(CaldataBlock* block, int16_t count);
VXS_EXPORT int vxsSetDarkCurrentEx_M(CaldataBlock* block);
VXS_EXPORT int vxsSetChromaDarkCurrent_M(CaldataBlock* block);
VXS_EXPORT int vxsSetLCDDarkCurrent_M(CaldataBlock* block);
VXS_EXPORT int vxsSetLCDDarkCurrentSim_M(CaldataBlock* block);
VXS_EXPORT int vxsSetLCDDarkCurrentSeq_M(CaldataBlock* block);
VXS_EXPORT int vxsSetGammaPlusDarkCurrent_M(CaldataBlock* block);
VXS_EXPORT int vxsSetGammaPlusDarkCurrentEdge_M(CaldataBlock* block);
VXS_EXPORT int vxsSetGammaPlusDarkCurrentPeriod_M(CaldataBlock* block);
VXS_EXPORT int vxsSetLCDLumDarkCurrent_M(CaldataBlock* block);
VXS_EXPORT int vxsSetLCDGammaDarkCurrent_M(CaldataBlock* block);
VXS_EXPORT int vxsChannel1SetDarkCurrent_M(CaldataBlock* block);
// Delivers the dark current as doubles in an array; the form below has three separate 32-bit
// integers. Only this one can carry fractions.
VXS_EXPORT int vxsGetDarkCurrentEx_M(CaldataBlock* block, double* dark);
VXS_EXPORT int vxsGetDarkCurrent_M(CaldataBlock* block, uint32_t* red, uint32_t* green, uint32_t* blue);

// Calibration sets and pod storage.
VXS_EXPORT int vxsSelectCalibration_M(CaldataBlock* block, int32_t set);
VXS_EXPORT int vxsReturnActiveCalibration_M(CaldataBlock* block, int32_t* set);
VXS_EXPORT int vxsRestoreFactoryCalibration_M(CaldataBlock* block);
// The fitting code prepares set 2 before it first overwrites set 1, so that order matters for any
// caller working with the two sets directly.
VXS_EXPORT int ChromaInitCalData_2_M(CaldataBlock* block);
VXS_EXPORT int ChromaCopyCalData_1_To_2_M(CaldataBlock* block);
VXS_EXPORT int ChromaRestoreCalData_2_To_1_M(CaldataBlock* block);
VXS_EXPORT int ChromaResetCalData_2_M(CaldataBlock* block);
VXS_EXPORT int ChromaStoreCalData_1_ToEEPROM_M(CaldataBlock* block, const CalibrationRecord* record);
VXS_EXPORT int ChromaStoreCalData_2_ToEEPROM_M(CaldataBlock* block, const CalibrationRecord* record);
// The whole 80-byte record is passed by value. The Ex form takes a pointer instead, which is
// easier to call from languages that cannot pass structures by value.
VXS_EXPORT int vxsStoreUserCalibrationDataToPod_M(CaldataBlock* block, CalibrationRecord record);
VXS_EXPORT int vxsStoreUserCalibrationDataToPodEx_M(CaldataBlock* block, const CalibrationRecord* record);
VXS_EXPORT int vxsStoreLCDCalibrationDataToPod_M(CaldataBlock* block, CalibrationRecord record);
VXS_EXPORT int vxsStoreCRTCalibrationDataToPod_M(CaldataBlock* block, CalibrationRecord record);
// The retrieving exports write through a record the caller owns, so it must have room for all 80
// bytes.
VXS_EXPORT int vxsRetrieveUserCalibrationDataFromPod_M(CaldataBlock* block, CalibrationRecord* record);
VXS_EXPORT int vxsRetrieveLCDCalibrationDataFromPod_M(CaldataBlock* block, CalibrationRecord* record);
VXS_EXPORT int vxsRetrieveCRTCalibrationDataFromPod_M(CaldataBlock* block, CalibrationRecord* record);
VXS_EXPORT int ChromaGetPodID_M(CaldataBlock* block, uint8_t* id);
VXS_EXPORT int ChromaSetPodID_M(CaldataBlock* block, uint8_t id);

// User calibration matrices.
VXS_EXPORT int vxsStoreUserCalibration_M(CaldataBlock* block, const YxyMeasurement* reference,
                                         const YxyMeasurement* measured);
// Reads 12 sensor values, three per colour in colour order. The matrix in the block header plays
// no part in the result.
VXS_EXPORT int vxsStoreUserCalibrationEx_M(CaldataBlock* block, const YxyMeasurement* reference, const double* sensor);
// Reads eight colours and 24 sensor values, twice what the Ex form needs, and leaves a text file
// in the current directory. An array sized for four colours would be read past its end.
VXS_EXPORT int vxsStoreUserCalibrationRGB_M(CaldataBlock* block, const YxyMeasurement* reference, const double* sensor);
// The caller gives the number of colours, 1 to 32, and provides 3 * n sensor values. Like the
// fixed-size forms it stores set 1 and refuses zeros among the sensor values.
VXS_EXPORT int vxsStoreUserCalibrationNColors_M(CaldataBlock* block, const YxyMeasurement* reference,
                                                const double* sensor, int32_t n);
// Takes 4 to 256 colours and lets the caller choose the set: lcd not 0 stores set 1, 0 stores set
// 2. Ten colours need 30 sensor values. Set 2 is refused with kVxsModelLetterMissing while the
// model letter reads 0xFF.
VXS_EXPORT int vxsStoreCalibrationData_M(CaldataBlock* block, const YxyMeasurement* reference, const double* sensor,
                                         int32_t n, int32_t lcd);
// Needs n weights besides the 3 * n sensor values and stops at 32 colours. Equal weights give the
// same fit as no weights, apart from rounding; a weight of 0 removes a colour from the fit, though
// it still counts towards the minimum of four.
VXS_EXPORT int vxsStoreWeightedCalibrationData_M(CaldataBlock* block, const YxyMeasurement* reference,
                                                 const double* sensor, const double* weight, int32_t n, int32_t lcd);

// EEPROM image and report.
VXS_EXPORT int ChromaReadEntireEEPROM_M(CaldataBlock* block, uint8_t* image);
// The image is read-only input with no length argument, so the caller must supply a complete one;
// a partial image cannot be announced.
VXS_EXPORT int ChromaWriteEntireEEPROM_M(CaldataBlock* block, const uint8_t* image);
VXS_EXPORT int ChromaReadEEPROMStruct_M(CaldataBlock* block, uint8_t* report);
// Works from an image the caller supplies but still takes a block. The report buffer needs
// kVxsEepromReportSize bytes.
VXS_EXPORT int ChromaParseEEPROMStruct_M(CaldataBlock* block, const uint8_t* image, uint8_t* report);
VXS_EXPORT int ChromaReadExtendedEEPROMStruct_M(CaldataBlock* block, uint8_t* report);
// The extended report needs the larger buffer of kVxsEepromReportExtendedSize bytes; one sized for
// the basic report is 68 bytes short.
VXS_EXPORT int ChromaParseExtendedEEPROMStruct_M(CaldataBlock* block, const uint8_t* image, uint8_t* report);

// Plain twins of the exports above.
VXS_EXPORT int ChromaMeasureRawData(uint32_t* counts);
VXS_EXPORT int ChromaMeasureRGBScaled(double* rgb);
VXS_EXPORT int ChromaMeasureRGBScaledEx(double* rgb);
VXS_EXPORT int ChromaMeasureRGBScaledW(double* rgb);
VXS_EXPORT int ChromaMeasureRGBbyPeriodScaled(double* rgb, uint8_t nR, uint8_t nG, uint8_t nB);
VXS_EXPORT int ChromaMeasureRGBAvg(double* rgb);
VXS_EXPORT int ChromaMeasureXYZ(double* xyz);
VXS_EXPORT int ChromaMeasureXYZW(double* xyz);
VXS_EXPORT int ChromaMeasureXYZbyPeriod(double* xyz, uint8_t nR, uint8_t nG, uint8_t nB);
VXS_EXPORT int ChromaMeasureXYZAvg(double* xyz, double* rgb, int16_t count);
VXS_EXPORT int ChromaMeasureLCDLum(double* luminance);
VXS_EXPORT int ChromaMeasureLCDLumEdge(double* luminance);
VXS_EXPORT int ChromaMeasureLCDLumEdgeEx(double* luminance);
VXS_EXPORT int ChromaMeasureLCDLumPeriod(double* luminance);
VXS_EXPORT int ChromaMeasureLCDRed(double* value);
VXS_EXPORT int ChromaMeasureLCDGreen(double* value);
VXS_EXPORT int ChromaMeasureLCDBlue(double* value);
VXS_EXPORT int ChromaConvertRGBToYxyThroughMatrix(const double* rgb, YxyMeasurement* out);
VXS_EXPORT int ChromaDetermineEquivalentRGBValues(double X, double Y, double Z, double* rgb);
VXS_EXPORT int ChromaDetermineEquivalentRGBValuesEx(const double* xyz, double* rgb);
VXS_EXPORT int ChromaResetCalHeaderMeasData();
VXS_EXPORT int ChromaStoreDarkCurrent(const double* dark);
VXS_EXPORT int ChromaResetDarkCurrent();
// Unit comes first here, as the block is gone; code moved from the _M form has to drop its first
// argument and nothing else.
VXS_EXPORT int vxsG5Measure(uint16_t unit, int32_t mode, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureLCDYxySimW(uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureAmbient(uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureAmbientLuminance(uint16_t unit, double* luminance);
VXS_EXPORT int vxsAutoMeasureYxy(uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureYxyEx(uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureYxy(uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsG4CLMeasure(uint16_t unit, int32_t mode, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureYxyAvg(uint16_t unit, YxyMeasurement* out, double* rgb, int16_t count);
VXS_EXPORT int vxsMeasMonFreqAndSetIntTime(uint16_t periods, double* frequency);
VXS_EXPORT int vxsMeasureMonitorFrequency(double* frequency);
VXS_EXPORT int vxsSetIntegrationTime(double seconds);
VXS_EXPORT int vxsGetIntegrationTime(double* seconds);
VXS_EXPORT int vxsSetNumPeriodsToMeasure(uint16_t periods);
VXS_EXPORT int vxsGetNumPeriodsToMeasure(uint16_t* periods);
VXS_EXPORT int vxsSetLCDTargetTime(double seconds);
VXS_EXPORT int vxsGetLCDTargetTime(double* seconds);
VXS_EXPORT int vxsSetNumMeasToAvg(int16_t count);
VXS_EXPORT int vxsGetNumMeasToAvg(int16_t* count);
VXS_EXPORT int vxsSetNumDarkMeas(int16_t count);
VXS_EXPORT int vxsSigmaSetNumDarkMeas(int16_t count);
VXS_EXPORT int vxsGetNumDarkMeas(int16_t* count);
VXS_EXPORT int vxsMeasureLCDYxy(uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureLCDYxySim(uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureLCDYxySimTO(uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureLCDYxySeq(uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsMeasureYxyProgressive(uint16_t unit, YxyMeasurement* out);
VXS_EXPORT int vxsDarkMeasureYxy(uint16_t unit, uint32_t red, uint32_t green, uint32_t blue, int16_t simultaneous, YxyMeasurement* out);
// Sets state in the default block, so it affects later plain calls from any part of the program.
VXS_EXPORT int vxsSetDarkCurrent(int16_t count);
VXS_EXPORT int vxsSetDarkCurrentEx();
VXS_EXPORT int vxsSetChromaDarkCurrent();
VXS_EXPORT int vxsSetLCDDarkCurrent();
VXS_EXPORT int vxsSetLCDDarkCurrentSim();
VXS_EXPORT int vxsSetLCDDarkCurrentSeq();
VXS_EXPORT int vxsSetGammaPlusDarkCurrent();
VXS_EXPORT int vxsSetGammaPlusDarkCurrentEdge();
VXS_EXPORT int vxsSetGammaPlusDarkCurrentPeriod();
VXS_EXPORT int vxsSetLCDLumDarkCurrent();
VXS_EXPORT int vxsSetLCDGammaDarkCurrent();
VXS_EXPORT int vxsChannel1SetDarkCurrent();
VXS_EXPORT int vxsGetDarkCurrentEx(double* dark);
VXS_EXPORT int vxsGetDarkCurrent(uint32_t* red, uint32_t* green, uint32_t* blue);
VXS_EXPORT int vxsOpenCalibrator(int16_t port, char* version, void* reserved);
VXS_EXPORT int vxsOpenSerialChroma(int16_t port, char* version, void* reserved);
VXS_EXPORT int vxsOpenSerialWRLum(int16_t port, char* version, void* reserved);
VXS_EXPORT int vxsOpenSerialLCDChroma(int16_t port, char* version, void* reserved);
VXS_EXPORT int vxsOpenSerialLCDChromaLum(int16_t port, char* version, void* reserved);
VXS_EXPORT int vxsOpenSerialGamma(int16_t port, char* version, void* reserved);
VXS_EXPORT int vxsOpenUSBAdapter(char* version, void* reserved);
// Keeps the scan argument, unlike ChromaOpenUSBCalibrator.
VXS_EXPORT int vxsOpenUSBCalibrator(char* version, void* reserved, int scan);
VXS_EXPORT int vxsOpenUSBChroma(char* version, void* reserved, int scan);
VXS_EXPORT int vxsOpenUSBChromaEx(int16_t number, char* version, void* reserved);
VXS_EXPORT int vxsOpenUSBLCDChroma(int16_t number, char* version, void* reserved);
VXS_EXPORT int vxsOpenUSBLCDChromaLum(int16_t number, char* version, void* reserved);
VXS_EXPORT int vxsOpenUSBWRLum(char* version, void* reserved);
VXS_EXPORT int vxsOpenUSBGamma(char* version, void* reserved);
VXS_EXPORT int vxsOpenExistingSerialChroma(void* handle, char* version, void* reserved);
VXS_EXPORT int vxsOpenExistingSerialWRLum(void* handle, char* version, void* reserved);
VXS_EXPORT int vxsOpenDevice(int32_t kind, int16_t port, void* reserved, int32_t* type, char* text, char* version, int scan);
VXS_EXPORT int vxsCloseCalibrator();
VXS_EXPORT int vxsCloseSerialChroma();
VXS_EXPORT int vxsCloseGamma();
VXS_EXPORT int vxsCloseExistingCalibrator();
VXS_EXPORT int vxsFindUSBDevice(int16_t number, int32_t* type);
// The choice concerns the default block only; blocks passed to _M exports keep their own.
VXS_EXPORT int vxsSelectCalibration(int32_t set);
VXS_EXPORT int vxsReturnActiveCalibration(int32_t* set);
VXS_EXPORT int vxsRestoreFactoryCalibration();
VXS_EXPORT int ChromaInitCalData_2();
VXS_EXPORT int ChromaCopyCalData_1_To_2();
VXS_EXPORT int ChromaRestoreCalData_2_To_1();
VXS_EXPORT int ChromaResetCalData_2();
VXS_EXPORT int ChromaStoreCalData_1_ToEEPROM(const CalibrationRecord* record);
VXS_EXPORT int ChromaStoreCalData_2_ToEEPROM(const CalibrationRecord* record);
// Passes the 80-byte record by value, as the _M form does; the Ex form below takes its address.
VXS_EXPORT int vxsStoreUserCalibrationDataToPod(CalibrationRecord record);
VXS_EXPORT int vxsStoreUserCalibrationDataToPodEx(const CalibrationRecord* record);
VXS_EXPORT int vxsStoreLCDCalibrationDataToPod(CalibrationRecord record);
VXS_EXPORT int vxsStoreCRTCalibrationDataToPod(CalibrationRecord record);
VXS_EXPORT int vxsRetrieveUserCalibrationDataFromPod(CalibrationRecord* record);
VXS_EXPORT int vxsRetrieveLCDCalibrationDataFromPod(CalibrationRecord* record);
VXS_EXPORT int vxsRetrieveCRTCalibrationDataFromPod(CalibrationRecord* record);
VXS_EXPORT int ChromaGetPodID(uint8_t* id);
VXS_EXPORT int ChromaSetPodID(uint8_t id);
// Four reference colours first, then the four measured ones; the order decides the direction of
// the fit.
VXS_EXPORT int vxsStoreUserCalibration(const YxyMeasurement* reference, const YxyMeasurement* measured);
VXS_EXPORT int vxsStoreUserCalibrationEx(const YxyMeasurement* reference, const double* sensor);
VXS_EXPORT int vxsStoreUserCalibrationRGB(const YxyMeasurement* reference, const double* sensor);
VXS_EXPORT int vxsStoreUserCalibrationNColors(const YxyMeasurement* reference, const double* sensor, int32_t n);
VXS_EXPORT int vxsStoreCalibrationData(const YxyMeasurement* reference, const double* sensor, int32_t n, int32_t lcd);
// Sensor values and weights are neighbouring parameters of the same type. If exchanged, n weights
// are read as 3 * n sensor values, beyond the end of the array.
VXS_EXPORT int vxsStoreWeightedCalibrationData(const YxyMeasurement* reference, const double* sensor, const double* weight, int32_t n, int32_t lcd);
VXS_EXPORT int vxsMeasureLuminance(uint16_t unit, double* luminance);
VXS_EXPORT int vxsAutoMeasureLuminance(uint16_t unit, double* luminance);
VXS_EXPORT int vxsMeasureWRLuminance(uint16_t unit, double* luminances);
VXS_EXPORT int vxsMeasureLCDLuminance(uint16_t unit, double* luminance);
VXS_EXPORT int vxsMeasureLCDLuminanceEdge(uint16_t unit, double* luminance);
VXS_EXPORT int vxsMeasureLCDLuminanceEdgeEx(uint16_t unit, double* luminance);
VXS_EXPORT int vxsMeasureLCDLuminancePeriod(uint16_t unit, double* luminance);
VXS_EXPORT int vxsMeasureLCDRawDataScaled(double* value);
VXS_EXPORT int vxsMeasureRawDataScaled(double* values);
VXS_EXPORT int vxsMeasureRawData(uint32_t* counts);
VXS_EXPORT int vxsChannel1Measure(uint16_t unit, int32_t mode, uint16_t index, double* luminance);
VXS_EXPORT int vxsReturnWRLumCalFactors(double* factors);
VXS_EXPORT int vxsReturnLumCalFactor(double* factor);
VXS_EXPORT int vxsSendGetData(uint32_t reserved, const uint8_t* packet, uint16_t length, uint8_t* reply, uint16_t* replyLength);
VXS_EXPORT int vxsGetCalibratorType();
// The result is the number itself and not a code, as in the _M form.
VXS_EXPORT uint32_t vxsGetCalibratorSerialNumber();
VXS_EXPORT int vxsGetCalibrationDate(char* text);
VXS_EXPORT int vxsSupportsFunction(int32_t code);
VXS_EXPORT int vxsSetSyncMode(int32_t mode);
VXS_EXPORT int vxsGetSyncMode(int32_t* mode);
VXS_EXPORT int vxsGetRGBvaluesFromYxy(uint16_t unit, double Y, double x, double y, double ignored, double* rgb);
VXS_EXPORT int vxsGetRGBvaluesFromYxyEx(uint16_t unit, const double* Yxy, double* rgb);
VXS_EXPORT int ChromaReadEntireEEPROM(uint8_t* image);
VXS_EXPORT int ChromaWriteEntireEEPROM(const uint8_t* image);
VXS_EXPORT int ChromaReadEEPROMStruct(uint8_t* report);
VXS_EXPORT int ChromaParseEEPROMStruct(const uint8_t* image, uint8_t* report);
VXS_EXPORT int ChromaReadExtendedEEPROMStruct(uint8_t* report);
// Image and report are both byte pointers, but only the image is const, so it is the one input.
VXS_EXPORT int ChromaParseExtendedEEPROMStruct(const uint8_t* image, uint8_t* report);

// Small matrix kernel (row-major doubles).
int VxsMatrixMultiply(const double* a, int rows, int columns, const double* b, int rows2, int columns2, double* c);
// Here rows and columns describe a, and b receives columns x rows: a[r * columns + c] goes to b[c
// * rows + r]. For a 3 x 8 matrix, element (1, 2) moves from index 10 to index 17. It returns
// nothing, so dimensions have to be right beforehand.
void VxsMatrixTranspose(const double* a, int rows, int columns, double* b);
// Inverts in place; -500 (matrix untouched) for a singular matrix.
int VxsMatrixInvert(double* m, int n);
// Finds the matrix r that best maps the columns of q onto those of p. Here p is rows x n, q is
// sourceRows x n and r receives rows x sourceRows values, 9 for the 3 x 3 fit. The target comes
// first and the source second; reversing them fits the inverse direction. The result must be
// checked, because colours that do not span the source space give no solution.
int VxsLeastSquares(const double* p, int rows, int n, const double* q, int sourceRows, double* r);
