#pragma once
// The user-interface language of the wizard program: the preference
// "Language", taken only when it names one of the installed string
// folders and fits the language buffers; "English" otherwise.
#include <cstddef>

constexpr size_t kVxLanguageSize = 64;  // terminator included

// The language into the buffer (at most size - 1 characters).
void VxGetInstalledLanguage(char* buffer, size_t size);
// Whether the name is an installed language that fits kVxLanguageSize.
bool VxIsInstalledLanguage(const char* name);
