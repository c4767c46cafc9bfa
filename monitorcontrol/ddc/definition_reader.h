#pragma once
// The small reader of monitor definition files: elements of the form
// start tag, content, end tag, without attributes, comments or
// declarations; names match exactly.  Every copy is bounded by the size
// of the buffer it goes to.
#include <cstddef>
#include <cstdint>

struct DefinitionText {
  const char* begin;
  const char* end;
};

enum : int {
  kTokenTooLong = -1,
  kTokenEnd = -2,
  kElementMissing = -3,
  kElementTooLong = -4,  // found, but its content does not fit the buffer
  kTokenStartTag = 0,
  kTokenEndTag = 1,
  kTokenText = 2,
  kElementFound = 2,
};

constexpr int kMaxTokenLength = 256;

// Skips blanks, tabs, CR and LF and reads one token into out (at most
// maximum characters and a zero); a longer token leaves the cursor.
int ReadToken(const DefinitionText& text, const char** cursor, char* out, int maximum);
// The raw content of the next element called name after *cursor (a null
// cursor: from the start of the text); leading blanks skipped, nested tags
// and trailing white space kept.  The cursor moves past the end tag.
// Tokens longer than kMaxTokenLength are stepped over.
int FindElement(const DefinitionText& text, const char** cursor, const char* name, char* out, size_t size);
int GetText(const DefinitionText& text, const char** cursor, const char* name, char* out, size_t size);
// "0x" + hexadecimal, else decimal; a text that is no number leaves value.
int GetInt(const DefinitionText& text, const char** cursor, const char* name, int* value);
int GetShort(const DefinitionText& text, const char** cursor, const char* name, int16_t* value);
int GetFloat(const DefinitionText& text, const char** cursor, const char* name, float* value);
