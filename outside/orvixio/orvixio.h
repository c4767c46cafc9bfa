#pragma once
// The device SDK of the instrument family, as its callers reach it: by
// ordinal in the Windows tree (orvixio.def), by name from the native
// shared library.  Calls act on the current device, chosen by the option
// "DeviceType"; every setting and answer is a text option.  Results are 0
// for success; otherwise "LastError" tells why.
#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define ORVIXIO_API __declspec(dllexport)
#else
#define ORVIXIO_API __attribute__((visibility("default")))
#endif

// Called by the SDK when the device key is pressed: (1, 0).
typedef void (*OrvixIOKeyCallback)(int event, int value);

ORVIXIO_API int OrvixIOCalibrate(void);                             // ordinal 4
ORVIXIO_API int OrvixIOTriggerMeasurement(void);                    // ordinal 5
ORVIXIO_API int OrvixIOGetSampleCount(void);                        // ordinal 6
ORVIXIO_API int OrvixIOGetSpectrum(float out[36], int sample);      // ordinal 7, 380..730 nm by 10 nm
ORVIXIO_API int OrvixIOGetTristimulus(float out[3], int sample);    // ordinal 8
ORVIXIO_API int OrvixIOSetOption(const char* key, const char* value);  // ordinal 11
// The text stays valid until the next call of the SDK.
ORVIXIO_API const char* OrvixIOGetOption(const char* key);          // ordinal 12
ORVIXIO_API int OrvixIOCheckKey(void);                              // ordinal 13, 0 while pressed
ORVIXIO_API int OrvixIOCheckDevice(void);                           // ordinal 14
ORVIXIO_API OrvixIOKeyCallback OrvixIOSetKeyCallback(OrvixIOKeyCallback callback);  // ordinal 18
ORVIXIO_API int OrvixIOGetTablePosition(float* x, float* y);        // ordinal 19
ORVIXIO_API int OrvixIOMoveTable(float x, float y);                 // ordinal 20
ORVIXIO_API int OrvixIOParkTable(void);                             // ordinal 21
ORVIXIO_API int OrvixIOScanTableRow(float x1, float y1, float x2, float y2);  // ordinal 22
ORVIXIO_API int OrvixIOCheckTable(void);                            // ordinal 23

#ifdef __cplusplus
}
#endif
