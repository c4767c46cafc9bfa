#pragma once
#include <string>

// The Windows folder with a trailing backslash; empty when it is unknown.
std::string WindowsFolder();
