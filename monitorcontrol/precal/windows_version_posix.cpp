#include "monitorcontrol/precal/windows_version.h"

// No Windows here: the version stays unknown.
bool QueryWindowsVersion(WindowsVersionInfo*) { return false; }
