#pragma once
// Reads CGATS/IT8 measurement text into data sets: text written by this
// system and by other programs (standard chart files with an identifier
// line, unknown keywords and fields tolerated), and text scrambled by the
// system's simple scrambling.  Scrambling hides text from casual reading
// only; it gives no protection.
#include <cstddef>
#include <cstdint>
#include <string>

#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/status.h"

struct QsaMeasData;

// Why the last measurement text or file read on this thread was refused,
// for a message that names the place; kind kNone after a text that read,
// or one refused for another reason (no values of the wanted space, no
// memory), except that spectra wanted from a file that holds spectra of
// other bands are told by the bands it holds.  Readers of measurement data
// write it; callers read it.
enum class QsaMeasTextFaultKind {
  kNone,
  kEmpty,            // no bytes at all, or only blanks and line ends
  kZeroByte,         // a zero byte inside the text, with text after it
  kSpectralRange,    // spectra wanted, but the file's bands are not 380, 390 ... 730 nm (20704)
  kNotANumber,       // a value that is not a number as a whole
  kImpossibleValue,  // a value no colour can have (QsaMeasFindImpossibleValue)
  kSetCount,         // NUMBER_OF_SETS differs from the rows of a whole data section
  kTooManyPatches,   // more rows than a data set holds (kQsaMeasMaxPatches)
};
struct QsaMeasTextFault {
  QsaMeasTextFaultKind kind = QsaMeasTextFaultKind::kNone;
  std::string patch;      // the patch: its name, else its row from 1
  std::string field;      // the field's name in the file, or the channel's label
  std::string word;       // the word or the value as read
  int32_t declared = 0;   // kSetCount: the NUMBER_OF_SETS value
  int32_t rows = 0;       // kSetCount: the rows found; kTooManyPatches: the most a set holds
  // kSpectralRange: the file's first and last band in nm, the step between
  // its bands (0 when they are not evenly spaced) and their count.
  int32_t firstNm = 0;
  int32_t lastNm = 0;
  int32_t stepNm = 0;
  int32_t bands = 0;
};
QsaMeasTextFault& QsaMeasLastTextFault();

// text is zero-terminated; length bytes are examined for the text test (a
// plain text has a data section) and the descrambling.  wanted is a
// colour-space code or 0.  out receives a new set, or null on failure:
// 20222 for a text that stops inside its data (cut off), 20203 for other
// damage (QsaMeasLastTextFault names it where it can), 20704 when it holds
// no values of the wanted space.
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
