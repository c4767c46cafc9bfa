#pragma once
// Reads CGATS/IT8 measurement text into data sets: text written by this
// system and by other programs (standard chart files with an identifier
// line, unknown keywords and fields tolerated), and text scrambled by the
// system's simple scrambling.  Scrambling hides text from casual reading
// only; it gives no protection.
#include <cstddef>
#include <cstdint>

#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/status.h"

struct QsaMeasData;

// text is zero-terminated; length bytes are examined for the text test (a
// plain text has a data section) and the descrambling.  wanted is a
// colour-space code or 0.  out receives a new set, or null on failure:
// 20222 for a text that stops inside its data (cut off), 20203 for other
// damage, 20704 when it holds no values of the wanted space.
QsaStatus QsaMeasDataReadText(const char* text, size_t length, icColorSpaceSignature wanted, bool readNames,
                              bool allowScrambled, QsaMeasData** out);
// QsaMeasDataReadText followed by QsaMeasDataNormalise(set, wanted).
QsaStatus QsaMeasDataFromText(const char* text, size_t length, icColorSpaceSignature wanted, bool readNames,
                              bool allowScrambled, QsaMeasData** out);
// Tries the device spaces 'CMYK', 'RGB ', 'CMY ', 'GRAY', '2CLR'..'FCLR' in
// turn; the first that reads ends the search when key is 0 or that space,
// one that reads but differs from key gives 20704 and the search goes on.
QsaStatus QsaMeasDataFromTextAnySpace(const char* text, size_t length, icColorSpaceSignature key, bool readNames,
                                      bool allowScrambled, QsaMeasData** out);

// The scrambling: a running key, reset once per text, advances by a fixed
// step before every byte, and the output byte is the input minus the key.
void QsaDescrambleReset();
void QsaDescramble(const uint8_t* source, uint8_t* destination, size_t length);
