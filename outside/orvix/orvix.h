#pragma once
// The display SDK of the Orvix instrument family, as the suite calls it.
// Everything is driven through options set and read as texts; statuses
// are 0 for success.  In the Windows tree the library exports these by
// ordinal (orvix.def); natively they are the entry names of a shared
// library.
#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define ORVIX_API __declspec(dllexport)
#else
#define ORVIX_API __attribute__((visibility("default")))
#endif

ORVIX_API int OrvixCalibrate(void);                           // ordinal 4
ORVIX_API int OrvixTriggerMeasurement(void);                  // ordinal 5
ORVIX_API int OrvixGetNumberOfSamples(void);                  // ordinal 6
ORVIX_API int OrvixGetTristimulus(float values[3], int index);  // ordinal 8
ORVIX_API int OrvixSetOption(const char* key, const char* value);  // ordinal 11
// The value stays valid until the next call of the library.
ORVIX_API const char* OrvixGetOption(const char* key);        // ordinal 12
ORVIX_API int OrvixConnectionTest(void);                       // ordinal 14

#ifdef __cplusplus
}
#endif
