#pragma once
// Whether two texts are the same; a null text is the same as none.
#include <cstring>

inline bool QsaSameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
