#pragma once
// The framework's value string: an 8-bit text with its length, stored
// inline up to 19 characters, with a serial number that identifies its
// content so that inequality tests of unchanged copies need no byte
// comparison.  Also number formatting and separator-delimited fields.
#include <cstdint>

namespace KesaString {
namespace Utilities {

class String {
 public:
  String();
  String(const String& other);  // same text, same serial
  String(const char* text);     // null gives an empty text
  String(char c);               // the zero character gives an empty text
  String(unsigned value);
  String(int value);
  String(int16_t value);
  // The number with `decimals` digits after the mark; numbers of 10^16 and
  // above in scientific form ("2.5E+17").
  String(double value, unsigned decimals, int mark);
  ~String();
  String& operator=(const String& other);

  const char* CStr() const { return text_; }
  uint32_t Length() const { return length_; }
  int32_t Serial() const { return serial_; }

  bool operator==(const String& other) const;
  bool operator!=(const String& other) const;  // equal serials: no byte test
  bool operator<(const String& other) const;   // unsigned byte order

  double ToDouble() const;
  int16_t ToInt16() const;    // 0 outside -32768..32767
  uint16_t ToUInt16() const;  // 0 above 65535
  int32_t FindChar(char c, int32_t start) const;
  int32_t FindLastChar(char c, int32_t limit) const;
  int32_t Find(const String& needle, int32_t start) const;
  uint32_t CountFields(char separator) const;

  String& operator+=(const String& other);
  String Substring(uint32_t start, uint32_t count) const;
  String ToUpper() const;
  String ReplaceLineBreaks(const String& replacement) const;
  String GetField(uint32_t n, char separator) const;
  String GetFirstFields(uint32_t n, char separator) const;
  String GetFieldsFrom(uint32_t n, char separator) const;
  String& ReplaceAll(const String& find, const String& replacement);

 private:
  static constexpr uint32_t kInline = 20;

  // Replaces the text by n bytes from data (data may not lie in this
  // string) and takes a new serial.
  void Assign(const char* data, uint32_t n);
  void FreeHeap();
  // Index of the n-th separator (counting from 1), or -1.
  int32_t SeparatorIndex(uint32_t n, char separator) const;

  char* text_;
  char inline_[kInline];
  uint32_t length_;
  int32_t serial_;
};

String operator+(const String& a, const String& b);

}  // namespace Utilities
}  // namespace KesaString

// Writes the decimal digits of value at the end of a 25-byte buffer
// (filled with 24 '0' and a terminator) and returns the first digit.
char* QsaUnsignedToDecimal(uint32_t value, char* buffer25);
// Skips blanks and tabs, accepts one '+', reads digits up to a non-digit;
// 0 when no number starts there or it exceeds 4294967295.
uint32_t QsaParseUnsignedDecimal(const char* text);
// base^exponent in 32-bit integers; a negative exponent gives the integer
// quotient 1 / base^|exponent| (0 for base 0).
int32_t QsaIntPower(int32_t base, int32_t exponent);
double QsaIntPowerToDouble(int32_t base, int32_t exponent);
