#pragma once
// The session's option store: text values under exact, case-sensitive
// keys, read back through typed getters that fall back to a default.
#include <cstdint>

#include "engine/api/tsm_session.h"

// True for one of the public keys or any key that begins with '.'.
bool TsmIsAcceptedOptionKey(const char* key);

// Stores a copy of the text (replacing an earlier value); 0 or 21002.
QsaStatus TsmSetOption(TsmSession* session, const char* key, const char* text);
const char* TsmGetOptionText(const TsmSession* session, const char* key, const char* fallback);
// "%lf" / "%d" reads; the default when missing or unreadable.
double TsmGetOptionDouble(const TsmSession* session, const char* key, double fallback);
int32_t TsmGetOptionInteger(const TsmSession* session, const char* key, int32_t fallback);
// "1" or "TRUE" (any case) 1, "0" or "FALSE" (any case) 0, else the default.
int32_t TsmGetOptionBool(const TsmSession* session, const char* key, int32_t fallback);

// The six grid sizes (A2B0, A2B1, A2B2, B2A0, B2A1, B2A2) from their
// "GridSize..." options: forward is the default of the first three,
// inverse of the others.
void TsmReadGridSizeOptions(TsmSession* session, double forward, double inverse);
