#pragma once
// The system's colour management for saved profiles: installing a profile
// file into the system colour folder, associating it with a printer or a
// screen's monitor, and uninstalling an installed one; and what a screen's
// monitor reports of itself to the system.  Installing and
// uninstalling use the framework's colour-management functions (bound by
// name on first use); the other calls load the colour-management library
// (and the display enumeration) by name for their own duration.  Either
// way the program runs where they are missing.  Results are
// 1 for success and 0 for failure; the native tree has no system colour
// management and answers 0 (an empty text) throughout.
#include <cstdint>

#include "framework/platform/kesa_string.h"

// The device id of the first monitor of the display device; empty when it
// cannot be had.
KesaString::Utilities::String QsaGetMonitorDeviceId(const KesaString::Utilities::String& displayDevice);
// Whether the monitor of the screen (an index of the screen list) declares
// a digital video input in the EDID block that the system keeps for it, as
// flat panels do (a tube monitor takes an analogue signal); 0 without a
// readable block.
int32_t QsaScreenReportsDigitalPanel(int32_t screen);
int32_t QsaInstallSystemProfile(const char* path);
// Deletes the installed file at its path in the colour folder.
int32_t QsaUninstallSystemProfile(const char* installedPath);
int32_t QsaAssociateProfileWithDevice(const char* path, const char* device);
// Associates the installed profile of the path's file name (the whole text
// when it holds no backslash) with the screen's monitor.
int32_t QsaAssociateProfileWithScreen(const char* path, int32_t screen);
// Takes the association of the installed profile of that file name with
// the screen's monitor back.
int32_t QsaDisassociateProfileFromScreen(const char* name, int32_t screen);
// Takes back, one after the other, the profiles the system answers for the
// screen until it answers the one of that file name or none of its own
// (the system's default); the number taken back.  A system that answers
// the first of several associated profiles then answers a new one.
int32_t QsaTakeBackOtherScreenProfiles(const char* keptName, int32_t screen);
// The file name part used for associations.
const char* QsaProfileFileName(const char* path);
