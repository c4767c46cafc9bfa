/*
 * Each call ignores its arguments and reports failure, so a caller needs no platform test: an
 * empty device id or a 0 reads just like a failed call on Windows.
 */
#include "wizard/core/vx_system_profiles.h"

KesaString::Utilities::String QsaGetMonitorDeviceId(const KesaString::Utilities::String&) { return {}; }
int32_t QsaScreenReportsDigitalPanel(int32_t) { return 0; }
int32_t QsaInstallSystemProfile(const char*) { return 0; }
int32_t QsaUninstallSystemProfile(const char*) { return 0; }
int32_t QsaAssociateProfileWithDevice(const char*, const char*) { return 0; }
int32_t QsaAssociateProfileWithScreen(const char*, int32_t) { return 0; }
int32_t QsaDisassociateProfileFromScreen(const char*, int32_t) { return 0; }
int32_t QsaTakeBackOtherScreenProfiles(const char*, int32_t) { return 0; }
