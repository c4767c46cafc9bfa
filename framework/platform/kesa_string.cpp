/*
 * Implements an 8-bit text value kept in an inline buffer or a heap block, together with decimal
 * parsing, formatting and integer powers. Every change of text passes through Assign, which picks
 * the storage, sets the length and takes a new serial; copying then puts the source's serial back,
 * which lets operator!= skip the byte test. The field methods count from 0 and rest on
 * SeparatorIndex, FindChar and Substring, where a count of 0 means the rest of the text.
 */
#include "framework/platform/kesa_string.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/platform/plain_numbers.h"

namespace KesaString {
namespace Utilities {

namespace {

// The process-wide serial counter; strings live on the user-interface
// thread, so it is not locked.  Counting wraps in unsigned arithmetic.
uint32_t gNextSerial = 0;

int32_t NewSerial() { return static_cast<int32_t>(gNextSerial++); }

std::string FormatDouble(double x, unsigned decimals, char mark) {
  std::string text;
  if (std::isnan(x)) return "NAN";
  if (x < 0) {
    text += '-';
    x = -x;
  }
  if (std::isinf(x)) return text + "INF";
  int e = x > 0 ? static_cast<int>(std::floor(std::log10(x))) : 0;
  const bool scientific = e > 15;
  if (scientific) x /= std::pow(10.0, e);

  double y = x;
  for (unsigned i = 0; i < decimals; ++i) y *= 10.0;
  y += 0.5;
  for (unsigned i = 0; i < decimals; ++i) y *= 0.1;
  if (y < 1) text += '0';
  int k = 0;
  while (y >= 1) {
    y *= 0.1;
    ++k;
  }
  double t = std::trunc(y);
  auto nextDigit = [&] {
    y = (y - t) * 10.0;
    t = std::trunc(y);
    text += static_cast<char>('0' + static_cast<int>(t));
  };
  for (int i = 0; i < k; ++i) nextDigit();
  if (decimals > 0) {
    text += mark;
    for (unsigned i = 0; i < decimals; ++i) nextDigit();
  }
  // A negative value that rounds to zero loses its sign: -0.04 with one decimal gives "0.0".
  if (text[0] == '-' && text.find_first_not_of(std::string("0") + mark, 1) == std::string::npos)
    text.erase(0, 1);
  if (scientific) text += "E+" + std::to_string(e);
  return text;
}

}  // namespace

String::String() : text_(inline_), inline_{}, length_(0), serial_(NewSerial()) {}

String::String(const String& other) : String() {
  Assign(other.text_, other.length_);
  serial_ = other.serial_;
}

String::String(const char* text) : String() {
  if (text) Assign(text, static_cast<uint32_t>(std::strlen(text)));
}

String::String(char c) : String() {
  if (c) Assign(&c, 1);
}

String::String(unsigned value) : String() {
  char digits[25];
  const char* text = QsaUnsignedToDecimal(value, digits);
  Assign(text, static_cast<uint32_t>(std::strlen(text)));
}

String::String(int value) : String() {
  char digits[25];
  // Negating in unsigned arithmetic also handles -2147483648, whose magnitude does not fit in an
  // int.
  uint32_t magnitude = static_cast<uint32_t>(value);
  char* text = QsaUnsignedToDecimal(value < 0 ? 0u - magnitude : magnitude, digits);
  // Ten digits at most leave room in the 25-byte buffer for a sign in front.
  if (value < 0) *--text = '-';
  Assign(text, static_cast<uint32_t>(std::strlen(text)));
}

String::String(int16_t value) : String(static_cast<int>(value)) {}

String::String(double value, unsigned decimals, int mark) : String() {
  std::string text = FormatDouble(value, decimals, static_cast<char>(mark));
  Assign(text.data(), static_cast<uint32_t>(text.size()));
}

String::~String() { FreeHeap(); }

String& String::operator=(const String& other) {
  if (this != &other) {
    Assign(other.text_, other.length_);
    serial_ = other.serial_;
  }
  return *this;
}

void String::FreeHeap() {
  if (text_ != inline_) delete[] text_;
  text_ = inline_;
}

// Up to 19 bytes go inline, since the terminator needs the 20th; longer texts get a block of n +
// 1. The new bytes are copied before the old block is freed, and a throwing new leaves the old
// text intact.
void String::Assign(const char* data, uint32_t n) {
  if (n < kInline) {
    char copy[kInline];
    std::memcpy(copy, data, n);
    FreeHeap();
    std::memcpy(inline_, copy, n);
    inline_[n] = '\0';
  } else {
    char* block = new char[n + 1];
    std::memcpy(block, data, n);
    block[n] = '\0';
    FreeHeap();
    text_ = block;
  }
  length_ = n;
  serial_ = NewSerial();
}

bool String::operator==(const String& other) const {
  return length_ == other.length_ && std::memcmp(text_, other.text_, length_) == 0;
}

bool String::operator!=(const String& other) const {
  if (length_ != other.length_) return true;
  if (serial_ == other.serial_) return false;
  // Different serials prove nothing, as equal texts built separately have different ones, so the
  // bytes decide.
  return std::memcmp(text_, other.text_, length_) != 0;
}

bool String::operator<(const String& other) const {
  uint32_t n = length_ < other.length_ ? length_ : other.length_;
  int c = std::memcmp(text_, other.text_, n);  // memcmp compares unsigned bytes
  return c < 0 || (c == 0 && length_ < other.length_);
}

double String::ToDouble() const {
  double value = 0;
  return QsaReadPlainNumber(text_, &value) ? value : 0;
}

int16_t String::ToInt16() const {
  const char* p = text_;
  while (*p == ' ') ++p;
  bool negative = *p == '-';
  if (negative) ++p;
  // 64 bits hold a negated magnitude of up to 4294967295 until the range test; "-40000" gives 0.
  int64_t value = QsaParseUnsignedDecimal(p);
  if (negative) value = -value;
  return value >= -32768 && value <= 32767 ? static_cast<int16_t>(value) : 0;
}

uint16_t String::ToUInt16() const {
  uint32_t value = QsaParseUnsignedDecimal(text_);
  return value <= 65535 ? static_cast<uint16_t>(value) : 0;
}

int32_t String::FindChar(char c, int32_t start) const {
  if (length_ == 0) return -1;
  uint32_t from = start < 0 ? 0 : static_cast<uint32_t>(start);
  for (uint32_t i = from; i < length_; ++i)
    if (text_[i] == c) return static_cast<int32_t>(i);
  return -1;
}

int32_t String::FindLastChar(char c, int32_t limit) const {
  if (length_ == 0) return -1;
  int32_t last = static_cast<int32_t>(length_) - 1;
  if (limit < 0 || limit > last) limit = last;
  for (int32_t i = limit; i >= 0; --i)
    if (text_[i] == c) return i;
  return -1;
}

int32_t String::Find(const String& needle, int32_t start) const {
  if (needle.length_ == 0) return start;
  if (start < 0) start = 0;
  if (static_cast<uint32_t>(start) >= length_ || needle.length_ > length_) return -1;
  for (uint32_t i = static_cast<uint32_t>(start); i + needle.length_ <= length_; ++i)
    if (std::memcmp(text_ + i, needle.text_, needle.length_) == 0) return static_cast<int32_t>(i);
  return -1;
}

// One more than the separators, so "a,b," has 3 fields; an empty text has none.
uint32_t String::CountFields(char separator) const {
  if (length_ == 0) return 0;
  uint32_t n = 1;
  for (uint32_t i = 0; i < length_; ++i)
    if (text_[i] == separator) ++n;
  return n;
}

// Each search resumes one past the previous hit: in "a,b,c" the second separator is at 3. For n =
// 0 the answer is also -1.
int32_t String::SeparatorIndex(uint32_t n, char separator) const {
  int32_t at = -1;
  for (uint32_t i = 0; i < n; ++i) {
    at = FindChar(separator, at + 1);
    if (at < 0) return -1;
  }
  return at;
}

String& String::operator+=(const String& other) {
  if (other.length_ == 0) return *this;
  // Joined apart first, so that appending a string to itself reads its text before Assign replaces
  // it.
  std::string joined(text_, length_);
  joined.append(other.text_, other.length_);
  Assign(joined.data(), static_cast<uint32_t>(joined.size()));
  return *this;
}

String operator+(const String& a, const String& b) {
  if (a.Length() == 0) return b;
  String result(a);
  return result += b;
}

String String::Substring(uint32_t start, uint32_t count) const {
  String result;
  if (start >= length_) return result;
  uint32_t rest = length_ - start;
  // A count of 0, or one past the end, means the rest: "abcdef" from 2 with 0 gives "cdef".
  if (count == 0 || count > rest) count = rest;
  result.Assign(text_ + start, count);
  return result;
}

String String::ToUpper() const {
  String result;
  std::string upper(text_, length_);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  result.Assign(upper.data(), length_);
  return result;
}

// A break character counts if it equals the first one of its run; the other kind is swallowed as
// its partner. "a\r\n\r\nb" thus gets two replacements, and so does "a\n\nb".
String String::ReplaceLineBreaks(const String& replacement) const {
  std::string out;
  char runStart = 0;  // first character of the current run of CR and LF
  for (uint32_t i = 0; i < length_; ++i) {
    char c = text_[i];
    if (c != '\r' && c != '\n') {
      runStart = 0;
      out += c;
    } else if (runStart == 0 || c == runStart) {
      if (runStart == 0) runStart = c;
      out.append(replacement.text_, replacement.length_);
    }
  }
  String result;
  result.Assign(out.data(), static_cast<uint32_t>(out.size()));
  return result;
}

String String::GetField(uint32_t n, char separator) const {
  int32_t before = n == 0 ? -1 : SeparatorIndex(n, separator);
  if (n > 0 && before < 0) return String();
  uint32_t start = static_cast<uint32_t>(before + 1);
  int32_t after = FindChar(separator, static_cast<int32_t>(start));
  uint32_t end = after < 0 ? length_ : static_cast<uint32_t>(after);
  // Substring would take a count of 0 as the rest, so the empty middle field of "a,,b" must return
  // here.
  if (end == start) return String();
  return Substring(start, end - start);
}

// n is the index of the last field kept: for "a,b,c" and n = 1 the second separator, at 3, ends
// the result "a,b".
String String::GetFirstFields(uint32_t n, char separator) const {
  if (n >= CountFields(separator)) return String();
  int32_t after = SeparatorIndex(n + 1, separator);
  return Substring(0, after < 0 ? length_ : static_cast<uint32_t>(after));
}

String String::GetFieldsFrom(uint32_t n, char separator) const {
  if (n >= CountFields(separator)) return String();
  int32_t before = n == 0 ? -1 : SeparatorIndex(n, separator);
  return Substring(static_cast<uint32_t>(before + 1), 0);
}

// Scans left to right without looking at inserted text again: replacing "aa" by "a" in "aaa" gives
// "aa". Either argument may be this string, as both are read before Assign.
String& String::ReplaceAll(const String& find, const String& replacement) {
  if (find.length_ == 0 || length_ == 0) {
    serial_ = NewSerial();
    return *this;
  }
  std::string out;
  uint32_t i = 0;
  while (i < length_) {
    if (i + find.length_ <= length_ && std::memcmp(text_ + i, find.text_, find.length_) == 0) {
      out.append(replacement.text_, replacement.length_);
      i += find.length_;
    } else {
      out += text_[i++];
    }
  }
  Assign(out.data(), static_cast<uint32_t>(out.size()));
  return *this;
}

}  // namespace Utilities
}  // namespace KesaString

// Digits are written backwards from the terminator, so 42 returns buffer25 + 22; the do loop makes
// 0 yield one digit.
char* QsaUnsignedToDecimal(uint32_t value, char* buffer25) {
  std::memset(buffer25, '0', 24);
  buffer25[24] = '\0';
  char* p = buffer25 + 24;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  return p;
}

uint32_t QsaParseUnsignedDecimal(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+') ++p;
  else if (*p < '0' || *p > '9') return 0;
  uint64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    if (value > 0xFFFFFFFFull) return 0;
  }
  return static_cast<uint32_t>(value);
}

namespace {

// Squares base once per exponent bit and multiplies in the set ones: exponent 5 (binary 101) takes
// base and base^4. Unsigned arithmetic makes overflow wrap, where signed overflow would be
// undefined.
uint32_t PowerBits(uint32_t base, uint32_t exponent) {
  uint32_t result = 1;
  while (exponent) {
    if (exponent & 1u) result *= base;
    base *= base;
    exponent >>= 1;
  }
  return result;
}

}  // namespace

int32_t QsaIntPower(int32_t base, int32_t exponent) {
  uint32_t magnitude = exponent < 0 ? 0u - static_cast<uint32_t>(exponent) : static_cast<uint32_t>(exponent);
  auto power = static_cast<int32_t>(PowerBits(static_cast<uint32_t>(base), magnitude));
  if (exponent >= 0) return power;
  // The test avoids dividing by zero, which arises for base 0 and also when the power wraps, as
  // 2^32 does. Otherwise the quotient is 0 unless the power is 1 or -1.
  return power == 0 ? 0 : 1 / power;
}

double QsaIntPowerToDouble(int32_t base, int32_t exponent) { return QsaIntPower(base, exponent); }
