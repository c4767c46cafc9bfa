#pragma once
// The transport trace "vxsio.txt" in the current directory, written only
// while the trace switch is on.  Each write opens the file for appending
// and closes it again; nothing is written when it cannot be opened.
#include <string>

bool VxsTraceEnabled();
int VxsSetTraceEnabled(int on);
void VxsTraceWrite(const std::string& text);
// The current local time as the 24-character date text and a line end.
std::string VxsDateTimeText();
// printf into a std::string.
std::string VxsFormat(const char* format, ...);
