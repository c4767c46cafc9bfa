#pragma once
// Free functions on zero-terminated 8-bit texts shared by the framework
// and the colour library: ASCII case, integer and number-list conversion,
// token and word scanning, character filtering, file names, the Mac OS
// Roman and ISO 8859-1 character sets, a text test and the TIFF field sizes.
#include <cstddef>
#include <cstdint>

#include "framework/core/status.h"

// The white space of texts: blank, tab, CR or LF.
inline bool QsaIsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Copies source with its terminator; the two may overlap.
void QsaCopyText(char* destination, const char* source);
// 'a'..'z' become 'A'..'Z' in place; null gives null.
char* QsaToUpperAscii(char* text);
// Difference of the first differing bytes after folding 'A'..'Z' only.
int QsaCompareStringsIgnoreCase(const char* a, const char* b);
// True when both are non-null and equal ignoring ASCII case.
bool QsaEqualStringsIgnoreCase(const char* a, const char* b);
// Replaces every `from` by `to` in place; returns the terminator's position.
char* QsaReplaceChar(char* text, char from, char to);
// Zero-extends each byte into 16-bit characters, terminator included.
void QsaWidenText(const char* source, uint16_t* destination);
// A copy in a block of QsaAllocMemory; null for null or out of memory.
char* QsaDuplicateText(const char* text);
// Copies text without the characters of set into destination (at most
// size - 1 characters, always terminated; text and destination may be the
// same buffer); returns how many characters were removed from the text.
int QsaRemoveChars(const char* set, const char* text, char* destination, size_t size);

// Digits 0-9 then a-z; radix 10 writes a sign, other radixes take the value
// as unsigned 32-bit.  The buffer needs 34 bytes for radix 2.
char* QsaIntegerToString(int32_t value, char* buffer, int radix);
// Decimal digits between optional whitespace (tab, LF, CR, blank), no sign.
// A value above 4294967295 fails, as does an empty or blank text unless
// allowEmpty, which gives 0.  The result is stored only on success, so a
// count read with it is never negative and never wrapped.
bool QsaParseUnsigned(const char* text, uint32_t* result, bool allowEmpty);
// An optional single sign before QsaParseUnsigned's form; a lone sign
// fails unless allowEmpty, a value outside the 32-bit signed range fails.
bool QsaParseInteger(const char* text, int32_t* result, bool allowEmpty);

// Reads count numbers one after the other with the scanf conversion (one
// float conversion, "%f" when null); 20003 when the text ends first or a
// conversion does not yield one value.
QsaStatus QsaScanNumbers(const char* text, const char* conversion, int count, double* values);
QsaStatus QsaScanFloats(const char* text, int count, double* values);
// Writes every value with format ("%7.2f" when null) into text of the
// given capacity; an 'f' format switches to "%.2e" for magnitudes above
// 1000000.  Output that does not fit is cut (always terminated).
void QsaFormatNumbers(int count, const double* values, const char* format, char* text, size_t size);

// One token: a quoted part or a run up to whitespace.  Copies at most size
// characters with a terminator when there is room; needed gets the
// token's length + 1.  Returns the position after the token, null when
// the token is empty.
const char* QsaNextToken(const char* text, char* buffer, size_t size, size_t* needed);
// Every token of text in new blocks of QsaAllocMemory; the caller frees
// each text and the array.  21002 when memory runs out (nothing returned).
QsaStatus QsaSplitTokens(const char* text, int* count, char*** array);
// One whitespace-delimited word (double quotes group when quotes is set),
// at most size - 1 characters; returns the index of the byte that ended it.
size_t QsaGetWord(const char* text, char* word, size_t size, bool quotes);

// The characters no file name may hold: control characters and
// \ / : * ? " < > |.
bool QsaIsReservedFileNameChar(unsigned char c);
// CON, PRN, AUX, NUL, COM1..9 or LPT1..9 (COM and LPT with a superscript
// 1, 2 or 3 too), the console's CONIN$ and CONOUT$ or CLOCK$, in any case,
// alone or before an extension, a colon or blanks, as the system reads a
// name ("prn.icc", "Nul .txt", "com1.tar.gz", "aux.", "CONIN$.txt"): names
// Windows keeps for devices in every folder, which no file can have.
bool QsaIsDeviceFileName(const char* name);
// A name of one file inside a folder: not empty, no reserved character
// (so no folder part), not ending in a dot or blank (so neither "." nor
// ".."), and no device name.
bool QsaIsPlainFileName(const char* name);
// Copies text into name (size bytes) as a plain file name: reserved and
// control characters become '_', a dot that follows a dot becomes '_',
// trailing dots and blanks are dropped, device names get a leading '_';
// an empty result is "Untitled".  Every name that becomes a path passes
// through here or through QsaIsPlainFileName.
void QsaSafeFileName(const char* text, char* name, size_t size);

// True when more than half of the first min(length, 1000) bytes are
// ' '..'z', CR, LF or TAB.
bool QsaLooksLikeText(size_t length, const uint8_t* bytes);
// Byte size of a TIFF field type.
int QsaTiffTypeSize(int16_t type);

// Converts through one static buffer of 2048 bytes (texts cut at 2047):
// direction 1 ISO 8859-1 to Mac OS Roman, any other Mac OS Roman to
// ISO 8859-1.  The next call overwrites the buffer.
enum : int { kQsaMacToIso = 0, kQsaIsoToMac = 1 };
char* QsaConvertCharset(const char* text, int direction);
