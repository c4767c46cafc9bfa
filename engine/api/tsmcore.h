#pragma once
// The exported functions of the profile engine Tsmcore.  Every export has
// C linkage and an undecorated name; the engine is reached only through
// them.  Texts are zero-terminated 8-bit texts; statuses are QsaStatus
// values (0 success).  Every export that takes a handle answers 20003 for
// a null handle (TSMExit accepts null and does nothing).
#include <cstdint>

#include "framework/core/status.h"

#if defined(_WIN32)
#define TSM_EXPORT extern "C"
#else
#define TSM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

struct TsmHandle;
struct QsaProfileRec;

// Relative spectral power at 380, 390, ..., 730 nm.
constexpr int kTsmSpectrumBands = 36;
struct TsmIlluminantSpectrum {
  double value[kTsmSpectrumBands];
};

// The caller's progress callback: its user value and the fraction done
// (0..1); a non-zero answer stops the calculation.
using TsmProgressCallback = int16_t (*)(void* user, float fraction);
// The method lister's callback: user value, method name, category.
using TsmMethodCallback = int16_t (*)(void* user, const char* name, const char* category);

// Field sizes, terminator included.  Longer texts are refused with 20003
// and change nothing.
constexpr int kTsmDescriptionSize = 256;
constexpr int kTsmViewingNameSize = 260;
constexpr int kTsmPathSize = 1024;
// An option value holds at most kTsmOptionValueSize - 1 characters:
// TSMSetOption refuses longer values and TSMGetOption never writes more
// than kTsmOptionValueSize bytes into the caller's buffer.  The room holds
// the camera's colour lists: measurement texts of a few dozen spectra.
constexpr int kTsmOptionValueSize = 16384;

enum : int16_t { kTsmPrinter = 1, kTsmScanner = 2, kTsmMonitor = 3, kTsmCamera = 4 };

// Handle life.
TSM_EXPORT TsmHandle* TSMInit(int16_t deviceType);
TSM_EXPORT void TSMExit(TsmHandle* handle);
TSM_EXPORT const char* TSMGetVersion();
TSM_EXPORT int16_t TSMGetDeviceType(TsmHandle* handle);

// Settings.
TSM_EXPORT QsaStatus TSMSetProfileSize(TsmHandle* handle, int16_t sizeClass);
TSM_EXPORT int16_t TSMGetProfileSize(TsmHandle* handle);
TSM_EXPORT QsaStatus TSMSetPerceptualMode(TsmHandle* handle, int16_t mode);
TSM_EXPORT int16_t TSMGetPerceptualMode(TsmHandle* handle);
TSM_EXPORT QsaStatus TSMSetProfileHeaderInformation(TsmHandle* handle, uint32_t manufacturer, uint32_t model,
                                                    uint32_t attributes1, uint32_t attributes2, uint32_t version);
TSM_EXPORT QsaStatus TSMSetViewingCondition(TsmHandle* handle, const char* name, const double* spectrum36);
TSM_EXPORT QsaStatus TSMGetViewingCondition(TsmHandle* handle, char* name260, double* spectrum36);
// 1 "D65", 2 "A", 3 "C", 4 "CWF", 5 "TL84", any other value "D50".
TSM_EXPORT QsaStatus TSMSetViewingConditionStandard(TsmHandle* handle, int16_t standard);
TSM_EXPORT QsaStatus TSMSetOption(TsmHandle* handle, const char* key, const char* value);
// buffer must hold kTsmOptionValueSize bytes (or the value set).
TSM_EXPORT QsaStatus TSMGetOption(TsmHandle* handle, const char* key, char* buffer);

// Data input.
TSM_EXPORT QsaStatus TSMReadReferenceData(TsmHandle* handle, const char* path);
TSM_EXPORT QsaStatus TSMReadMeasurementData(TsmHandle* handle, const char* path);
TSM_EXPORT QsaStatus TSMSetReferenceData(TsmHandle* handle, uint32_t colorSpace, int32_t count,
                                         const double* values);
TSM_EXPORT QsaStatus TSMSetMeasurementData(TsmHandle* handle, uint32_t colorSpace, int32_t count,
                                           const double* values);
TSM_EXPORT QsaStatus TSMReadRescanData(TsmHandle* handle, const char* imagePath, const char* profilePath);
// 0 no brightener, 1 brightener, 2 no spectral colour data.
TSM_EXPORT int16_t TSMDetectBrightener(TsmHandle* handle);

// Calculation and results.
TSM_EXPORT QsaStatus TSMCalcProfile(TsmHandle* handle, const char* description, TsmProgressCallback callback,
                                    void* user);
TSM_EXPORT QsaStatus TSMMakeProfile(TsmHandle* handle, const char* path, TsmProgressCallback callback,
                                    void* user);
TSM_EXPORT QsaStatus TSMExportProfile(TsmHandle* handle, const char* path);
TSM_EXPORT QsaStatus TSMGetProfileRef(TsmHandle* handle, QsaProfileRec** out);
TSM_EXPORT int16_t TSMEnumGamutMappingMethods(TsmMethodCallback callback, void* user);

// The printer's CMYK separation.  The setters answer 20003 when they cannot
// take effect (no handle, or a handle without separation record: every
// device type but the printer); the getters then leave their outputs alone.
TSM_EXPORT QsaStatus TSMSetCMYKSeparation(TsmHandle* handle, int16_t type, double widthK, double startK, double maxC,
                                          double maxM, double maxY, double maxK);
// Width K 1.0 and C = M = Y = (totalInkLimit - maxK) / 3.
TSM_EXPORT QsaStatus TSMSetSeparation(TsmHandle* handle, int16_t type, double startK, double maxK,
                                      double totalInkLimit);
// Indexes 0..7; any other leaves the separation as it is.
TSM_EXPORT void TSMSetPredefinedSeparation(TsmHandle* handle, int16_t index);
// Null outputs are skipped.
TSM_EXPORT void TSMGetCMYKSeparationParam(TsmHandle* handle, int16_t* type, double* widthK, double* startK,
                                          double* maxC, double* maxM, double* maxY, double* maxK);
// The neutral (gray, gray, gray) separated into C, M, Y, K.
TSM_EXPORT void TSMSeparateGray(TsmHandle* handle, double gray, double* cmyk);
// Balances the separation's maxima on the device and colour data (spectra
// under D50, 2 degrees).  20003 without separation, 20808 without data.
TSM_EXPORT QsaStatus TSMBalanceBlackPoint(TsmHandle* handle);
// The multicolour engine and its mode: an engine installed here stays the
// caller's; one the handle made is freed when it is replaced or the handle
// is closed.
TSM_EXPORT void TSMSetGopPointer(TsmHandle* handle, void* engine, int32_t gopMode);
TSM_EXPORT void TSMGetGopPointer(TsmHandle* handle, void** engine, int32_t* gopMode);

// The multicolour engine's two ink sets (the engine is made on first use):
// setters change both, getters read the replacement set.  20003 for a null
// handle, a missing engine or output, or an ink index or count that does
// not fit the ink set.
// The ink set of a measurement file's multicolour keywords; on failure
// both sets become 'Hexa' and the loader's or reader's status returns.
TSM_EXPORT QsaStatus TSMInitMulticolor(TsmHandle* handle, const char* path);
// Codes 1..7: 'C*R ', 'C*G ', 'C*B ', 'C*RG', 'C*RB', 'C*GB', 'C*R*'; any
// other code 'Hexa' (read back as 0).
TSM_EXPORT QsaStatus TSMMcSetColorSpace(TsmHandle* handle, int16_t code);
TSM_EXPORT QsaStatus TSMMcGetColorSpace(TsmHandle* handle, int16_t* code);
TSM_EXPORT QsaStatus TSMMcGetInkCount(TsmHandle* handle, int16_t* count);
TSM_EXPORT QsaStatus TSMMcSetTotalInkLimit(TsmHandle* handle, double limit);
TSM_EXPORT QsaStatus TSMMcGetTotalInkLimit(TsmHandle* handle, double* limit);
TSM_EXPORT QsaStatus TSMMcSetInkSequence(TsmHandle* handle, int16_t count, const int16_t* order);
TSM_EXPORT QsaStatus TSMMcGetInkSequence(TsmHandle* handle, int16_t count, int16_t* order);
TSM_EXPORT QsaStatus TSMMcSetIndividualInkLimit(TsmHandle* handle, int16_t index, double limit);
TSM_EXPORT QsaStatus TSMMcGetIndividualInkLimit(TsmHandle* handle, int16_t index, double* limit);
TSM_EXPORT QsaStatus TSMMcSetChannelName(TsmHandle* handle, int16_t index, const char* name);
TSM_EXPORT QsaStatus TSMMcGetChannelName(TsmHandle* handle, int16_t index, char* buffer, int32_t size);
// Kept for callers of the older interface: one empty body under both
// names; whatever arguments a caller passes are ignored.
TSM_EXPORT void TSMSetLChRange();
TSM_EXPORT void TSMSetTotalInkLimit();
