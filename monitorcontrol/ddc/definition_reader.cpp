/*
 * Reads elements out of a tagged text held between two pointers. FindElement walks the tokens to
 * the start tag, then to the end tag of that name, and copies the raw characters between them; the
 * numeric getters convert that copy. The cursor moves with the search, also when nothing is found,
 * so calls sharing one must ask for elements in the order of the text.
 */
#include "monitorcontrol/ddc/definition_reader.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kValueBufferSize = 256;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The end of the token that starts at p: past ">" for a tag (null when it
// is never closed), the next "<" or the end for a text.
const char* TokenEnd(const DefinitionText& text, const char* p) {
  if (*p == '<') {
    const void* close = std::memchr(p, '>', text.end - p);
    return close ? static_cast<const char*>(close) + 1 : nullptr;
  }
  const void* open = std::memchr(p, '<', text.end - p);
  return open ? static_cast<const char*>(open) : text.end;
}

// The next token, stepping over any that is longer than the reader takes.
int NextToken(const DefinitionText& text, const char** cursor, char* token) {
  int kind;
  while ((kind = ReadToken(text, cursor, token, kMaxTokenLength)) == kTokenTooLong) {
    // ReadToken leaves the cursor in front of a token it refuses, so the loop has to step past it
    // here or it would never end.
    const char* p = *cursor;
    while (p < text.end && IsSpace(*p)) ++p;
    const char* end = TokenEnd(text, p);
    if (!end) return kTokenEnd;
    *cursor = end;
  }
  return kind;
}

}  // namespace

int ReadToken(const DefinitionText& text, const char** cursor, char* out, int maximum) {
  const char* p = *cursor;
  while (p < text.end && IsSpace(*p)) ++p;
  if (p >= text.end) return kTokenEnd;
  const char* end = TokenEnd(text, p);
  if (!end) return kTokenEnd;
  const bool tag = *p == '<';
  const char* first = tag ? p + 1 : p;
  const char* last = tag ? end - 1 : end;
  // Exactly maximum characters still pass, so out needs maximum + 1 bytes.
  if (last - first > maximum) return kTokenTooLong;
  std::memcpy(out, first, last - first);
  out[last - first] = 0;
  *cursor = end;
  if (!tag) return kTokenText;
  return out[0] == '/' ? kTokenEndTag : kTokenStartTag;
}

int FindElement(const DefinitionText& text, const char** cursor, const char* name, char* out, size_t size) {
  const char* start = text.begin;
  const char** at = cursor ? cursor : &start;
  if (!*at) *at = text.begin;
  char token[kMaxTokenLength + 1];
  int kind;
  do {
    kind = NextToken(text, at, token);
    if (kind < 0) return kElementMissing;
  } while (kind != kTokenStartTag || std::strcmp(token, name) != 0);
  const char* content = *at;
  while (content < text.end && *content == ' ') ++content;
  // The first end tag of that name closes the element, so one nested in another of the same name
  // ends the outer one early.
  do {
    kind = NextToken(text, at, token);
    if (kind < 0) return kElementMissing;
  } while (kind != kTokenEndTag || std::strcmp(token + 1, name) != 0);
  // The token holds the end tag without its angle brackets: "/gain" is 5 characters, so 5 + 2
  // steps back to the opening bracket.
  const char* contentEnd = *at - (std::strlen(token) + 2);
  const size_t length = contentEnd > content ? static_cast<size_t>(contentEnd - content) : 0;
  // Equality is refused too, because the closing zero needs a byte.
  if (length >= size) return kElementTooLong;
  std::memcpy(out, content, length);
  out[length] = 0;
  return kElementFound;
}

int GetText(const DefinitionText& text, const char** cursor, const char* name, char* out, size_t size) {
  return FindElement(text, cursor, name, out, size);
}

int GetInt(const DefinitionText& text, const char** cursor, const char* name, int* value) {
  char buffer[kValueBufferSize];
  const int found = FindElement(text, cursor, name, buffer, sizeof buffer);
  if (found != kElementFound) return found;
  unsigned hex = 0;
  if (std::strncmp(buffer, "0x", 2) == 0) {
    if (std::sscanf(buffer, "0x%x", &hex) == 1) *value = static_cast<int>(hex);
  } else {
    // Without leading digits sscanf leaves value alone, yet the element still counts as found, so
    // the caller sees whatever it had preset.
    std::sscanf(buffer, "%d", value);
  }
  return found;
}

int GetShort(const DefinitionText& text, const char** cursor, const char* name, int16_t* value) {
  // Seeded with the present value, so that a text without a number writes the same value back.
  int wide = *value;
  const int found = GetInt(text, cursor, name, &wide);
  // The low 16 bits are kept: 0xFFFF becomes -1 and 70000 becomes 4464.
  if (found == kElementFound) *value = static_cast<int16_t>(wide & 0xFFFF);
  return found;
}

int GetFloat(const DefinitionText& text, const char** cursor, const char* name, float* value) {
  char buffer[kValueBufferSize];
  const int found = FindElement(text, cursor, name, buffer, sizeof buffer);
  if (found == kElementFound) std::sscanf(buffer, " %f", value);
  return found;
}
