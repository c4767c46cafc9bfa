#pragma once
// The files of the main wizard's help pane: numbered text pages
// "Step<n>.txt" and the step title of one help folder.
#include <cstdint>
#include <string>

// The number of files "Step<n>.txt" (n from 1 to 65535, digits only) in
// the folder; the pages are always Step1 to Step<count>.  0 for a missing
// folder.
int32_t VxCountHelpPages(const std::string& folder);
// Whether a file name counts as a help page.
bool VxIsHelpPageName(const char* name);
// The whole file as text; for a file that cannot be opened,
// "Unknown Help File.\n" followed by the path from its first "Help".
std::string VxReadHelpText(const std::string& path);
