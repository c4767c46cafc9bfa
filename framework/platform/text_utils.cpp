/*
 * Copies, compares, converts and splits zero-terminated byte text, parses and prints numbers, and
 * judges file names. Letter case is changed for ASCII alone; other bytes pass as they are.
 * Functions that take a buffer size stop writing at it, while those without one rely on the caller
 * for enough room. Several build on others: QsaParseInteger on QsaParseUnsigned, QsaSplitTokens on
 * repeated QsaNextToken calls, and the file name functions on the device and reserved-character
 * checks.
 */
#include "framework/platform/text_utils.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/memory.h"

namespace {

const char* SkipSpace(const char* p) {
  while (QsaIsSpace(*p)) ++p;
  return p;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void QsaCopyText(char* destination, const char* source) {
  // memmove, since source and destination may overlap; the + 1 carries the terminator along.
  std::memmove(destination, source, std::strlen(source) + 1);
}

char* QsaToUpperAscii(char* text) {
  if (!text) return nullptr;
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return text;
}

int QsaCompareStringsIgnoreCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Through unsigned char, so that bytes from 0x80 up sort after ASCII whether or not plain char
    // is signed.
    int ca = static_cast<unsigned char>(LowerAscii(*a));
    int cb = static_cast<unsigned char>(LowerAscii(*b));
    if (ca != cb || ca == 0) return ca - cb;
  }
}

// A null equals nothing, not even another null.
bool QsaEqualStringsIgnoreCase(const char* a, const char* b) {
  return a && b && QsaCompareStringsIgnoreCase(a, b) == 0;
}

char* QsaReplaceChar(char* text, char from, char to) {
  for (; *text; ++text)
    if (*text == from) *text = to;
  return text;
}

// Zero-extends each byte, so 0xE9 becomes 0x00E9. The destination needs strlen + 1 units; a null
// source writes just the terminator.
void QsaWidenText(const char* source, uint16_t* destination) {
  if (!source) source = "";
  do {
    *destination++ = static_cast<unsigned char>(*source);
  } while (*source++);
}

char* QsaDuplicateText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(QsaAllocMemory(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// The result counts every removed character, also those found after the destination is full.
int QsaRemoveChars(const char* set, const char* text, char* destination, size_t size) {
  // The kept characters are written straight into the destination, never
  // ahead of the character being read, so the text may be filtered in place.
  int removed = 0;
  size_t kept = 0;
  for (const char* p = text; *p; ++p) {
    if (std::strchr(set, *p)) {
      ++removed;
    } else if (kept + 1 < size) {
      destination[kept++] = *p;
    }
  }
  if (size > 0) destination[kept] = '\0';
  return removed;
}

char* QsaIntegerToString(int32_t value, char* buffer, int radix) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (radix < 2 || radix > 36) radix = 10;
  // Radix 2 needs the most digits, 32. The caller's buffer must hold those and a terminator.
  char digits[33];
  int n = 0;
  char* out = buffer;
  // Only radix 10 prints a sign; other radixes show the two's complement bits, so -1 in radix 16
  // is "ffffffff".
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (radix == 10 && value < 0) {
    *out++ = '-';
    // Negating as unsigned also works for INT32_MIN, whose magnitude 2147483648 does not fit in
    // int32_t.
    magnitude = 0u - magnitude;
  }
  do {
    // Remainders come lowest digit first, so the digits are copied out in reverse afterwards.
    digits[n++] = kDigits[magnitude % static_cast<uint32_t>(radix)];
    magnitude /= static_cast<uint32_t>(radix);
  } while (magnitude);
  while (n) *out++ = digits[--n];
  *out = '\0';
  return buffer;
}

bool QsaParseUnsigned(const char* text, uint32_t* result, bool allowEmpty) {
  const char* p = SkipSpace(text);
  if (!*p) {
    if (!allowEmpty) return false;
    *result = 0;
    return true;
  }
  uint64_t value = 0;
  const char* digits = p;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10u + static_cast<uint32_t>(*p - '0');
    // Tested after every digit, which keeps the 64-bit value from overflowing however long the
    // text is. Leading zeros do no harm.
    if (value > UINT32_MAX) return false;
  }
  // Fails when there was no digit at all or when anything but space follows the digits; the result
  // stays untouched.
  if (p == digits || *SkipSpace(p)) return false;
  *result = static_cast<uint32_t>(value);
  return true;
}

bool QsaParseInteger(const char* text, int32_t* result, bool allowEmpty) {
  const char* p = SkipSpace(text);
  // With allowEmpty, a blank text or a lone sign goes on to QsaParseUnsigned and becomes 0.
  if (!allowEmpty && (!*p || ((*p == '+' || *p == '-') && !p[1]))) return false;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  uint32_t magnitude = 0;
  if (!QsaParseUnsigned(p, &magnitude, allowEmpty)) return false;
  // The negative side reaches one further: "-2147483648" passes and "2147483648" fails.
  if (magnitude > (negative ? 2147483648u : 2147483647u)) return false;
  *result = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
  return true;
}

QsaStatus QsaScanNumbers(const char* text, const char* conversion, int count, double* values) {
  // The added %n tells how far sscanf read and is not counted in its return value, so one stored
  // number still returns 1. The conversion must store exactly one float.
  const std::string format = std::string(conversion ? conversion : "%f") + "%n";
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    if (!*p) return kQsaBadArgument;
    float number = 0;
    int used = 0;
    if (std::sscanf(p, format.c_str(), &number, &used) != 1) return kQsaBadArgument;
    // Numbers stored before a later failure stay in values.
    values[i] = number;
    p += used;
  }
  return kQsaOk;
}

QsaStatus QsaScanFloats(const char* text, int count, double* values) {
  return QsaScanNumbers(text, "%f", count, values);
}

void QsaFormatNumbers(int count, const double* values, const char* format, char* text, size_t size) {
  if (size == 0) return;
  if (!format) format = "%7.2f";
  const bool floating = std::strchr(format, 'f') != nullptr;
  size_t used = 0;
  text[0] = '\0';
  for (int i = 0; i < count && used + 1 < size; ++i) {
    // Above a million in size a fixed-point format gives way to "%.2e": 1234567 prints as
    // "1.23e+06", while exactly 1000000 keeps the format.
    const char* f = floating && std::fabs(values[i]) > 1000000.0 ? "%.2e" : format;
    int n = std::snprintf(text + used, size - used, f, values[i]);
    if (n < 0) break;
    used += static_cast<size_t>(n);
    // snprintf returns the length it wanted, not what it wrote. With size 6, "1.23e+06" returns 8;
    // used becomes 5 and the loop ends.
    if (used >= size) used = size - 1;
  }
}

// Returns where to go on reading, or null when the token is empty, be it at the end of the text or
// as "". The terminator is written only if the token fits, so compare needed with size.
const char* QsaNextToken(const char* text, char* buffer, size_t size, size_t* needed) {
  const char* p = SkipSpace(text);
  size_t length = 0;
  auto put = [&](char c) {
    // length goes on counting past the buffer, which lets a call with size 0 measure a token.
    if (length < size) buffer[length] = c;
    ++length;
  };
  if (*p == '"') {
    for (++p; *p && *p != '"'; ++p) put(*p);
    if (*p == '"') ++p;
  } else {
    for (; *p && !QsaIsSpace(*p); ++p) put(*p);
    if (*p) ++p;
  }
  if (length < size) buffer[length] = '\0';
  if (needed) *needed = length + 1;
  return length ? p : nullptr;
}

QsaStatus QsaSplitTokens(const char* text, int* count, char*** array) {
  *count = 0;
  *array = nullptr;
  int n = 0;
  size_t needed = 0;
  char scratch[1];
  // The first pass only counts. Size 0 means that scratch is never written.
  for (const char* p = text; (p = QsaNextToken(p, scratch, 0, &needed)) != nullptr;) ++n;
  if (n == 0) return kQsaOk;
  auto** tokens = static_cast<char**>(QsaAllocMemory(sizeof(char*) * static_cast<size_t>(n)));
  if (!tokens) return kQsaOutOfMemory;
  const char* p = text;
  for (int i = 0; i < n; ++i) {
    // Each token is read twice from the same place, first to learn its size and then to copy it;
    // only the second call moves p on.
    QsaNextToken(p, scratch, 0, &needed);
    tokens[i] = static_cast<char*>(QsaAllocMemory(needed));
    if (!tokens[i]) {
      while (i > 0) QsaFreeMemory(tokens[--i]);
      // Frees what was made so far; count and array still hold 0 and null from the start. On
      // success the caller frees each token and the array.
      QsaFreeMemory(tokens);
      return kQsaOutOfMemory;
    }
    p = QsaNextToken(p, tokens[i], needed, &needed);
  }
  *count = n;
  *array = tokens;
  return kQsaOk;
}

// Unlike in QsaNextToken, a quote may open or close anywhere in the word and is dropped. The
// result is an offset from text, leading space included, and passes the whole word even when it
// was cut.
size_t QsaGetWord(const char* text, char* word, size_t size, bool quotes) {
  const char* p = SkipSpace(text);
  size_t n = 0;
  bool quoted = false;
  for (; *p && (quoted || !QsaIsSpace(*p)); ++p) {
    if (quotes && *p == '"') {
      quoted = !quoted;
    } else if (n + 1 < size) {
      word[n++] = *p;
    }
  }
  if (size > 0) word[n] = '\0';
  return static_cast<size_t>(p - text);
}

bool QsaIsReservedFileNameChar(unsigned char c) { return c < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr; }

// The system compares with the devices' names what comes before a name's
// first dot or colon, blanks at its end dropped; COM and LPT take a digit
// from 1 to 9, or a superscript 1, 2 or 3 (UTF-8 here).
bool QsaIsDeviceFileName(const char* name) {
  if (!name) return false;
  std::string stem(name, std::strcspn(name, ".:"));
  // For a stem of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so everything is
  // erased.
  stem.erase(stem.find_last_not_of(' ') + 1);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (QsaEqualStringsIgnoreCase(stem.c_str(), device)) return true;
  // The rest after three bytes is kept as a string because a superscript digit takes two bytes in
  // UTF-8.
  const std::string prefix = stem.substr(0, 3), digit = stem.size() > 3 ? stem.substr(3) : "";
  const bool numbered = (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" ||
                        digit == "\xC2\xB2" || digit == "\xC2\xB3";
  return numbered &&
         (QsaEqualStringsIgnoreCase(prefix.c_str(), "COM") || QsaEqualStringsIgnoreCase(prefix.c_str(), "LPT"));
}

bool QsaIsPlainFileName(const char* name) {
  if (!name || !*name || QsaIsDeviceFileName(name)) return false;
  for (const char* p = name; *p; ++p)
    if (QsaIsReservedFileNameChar(static_cast<unsigned char>(*p))) return false;
  const char last = name[std::strlen(name) - 1];
  return last != '.' && last != ' ';
}

void QsaSafeFileName(const char* text, char* name, size_t size) {
  if (size == 0) return;
  std::string safe;
  for (const char* p = text ? text : ""; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // Looks at the output, not the input, so "a..b" becomes "a._b" and "..." becomes "._." before
    // its last dot is dropped.
    const bool secondDot = c == '.' && !safe.empty() && safe.back() == '.';
    safe.push_back(QsaIsReservedFileNameChar(c) || secondDot ? '_' : static_cast<char>(c));
  }
  while (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) safe.pop_back();
  if (safe.empty()) safe = "Untitled";
  // Comes after the trimming and the replacing, so the name tested is the final one: "con.txt"
  // becomes "_con.txt".
  if (QsaIsDeviceFileName(safe.c_str())) safe.insert(safe.begin(), '_');
  std::snprintf(name, size, "%s", safe.c_str());
}

bool QsaLooksLikeText(size_t length, const uint8_t* bytes) {
  size_t n = length < 1000 ? length : 1000;
  size_t text = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = bytes[i];
    if ((b >= ' ' && b <= 'z') || b == '\r' || b == '\n' || b == '\t') ++text;
  }
  // More than half of at most 1000 bytes must be text: 5 of 10 is not enough, 6 is. Empty input
  // gives false.
  return text * 2 > n;
}

int QsaTiffTypeSize(int16_t type) {
  switch (type) {
    case 3:
    case 8: return 2;
    case 4:
    case 9:
    case 11: return 4;
    case 5:
    case 10:
    case 12: return 8;
    // One-byte types and unknown codes alike.
    default: return 1;
  }
}
