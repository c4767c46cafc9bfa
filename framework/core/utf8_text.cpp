/*
 * Converts between UTF-8, UTF-16 and ASCII one character at a time. SequenceLength judges whether
 * well-formed UTF-8 starts at a byte, and NextCharacter decodes on that judgement, taking a stray
 * byte by its own value. Both readers of 8-bit text loop over NextCharacter until the terminating
 * zero; AppendUtf8 is the way back, and QsaUtf8Text repairs a text by going there and back.
 */
#include "framework/core/utf8_text.h"

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text, 0 when there is none
// (overlong forms, surrogates and values beyond U+10FFFF are not well formed).
size_t SequenceLength(const unsigned char* text) {
  const unsigned char lead = text[0];
  if (lead < 0x80) return 1;
  // Lead bytes 0x80 to 0xC1 give 0: they are continuation bytes, or could only begin an overlong
  // two-byte form.
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4) return 0;
  // The terminating zero is no continuation byte, so a sequence cut short by the text's end is
  // refused before anything beyond it is read.
  for (size_t i = 1; i < length; ++i)
    if (!IsContinuation(text[i])) return 0;
  const unsigned char second = text[1];
  // The second byte settles the limits: E0 A0 begins at U+0800, ED A0 would begin the surrogates,
  // F0 90 begins at U+10000 and F4 90 would pass U+10FFFF.
  if (lead == 0xE0 && second < 0xA0) return 0;
  if (lead == 0xED && second >= 0xA0) return 0;
  if (lead == 0xF0 && second < 0x90) return 0;
  if (lead == 0xF4 && second >= 0x90) return 0;
  return length;
}

// The next character of text, which moves past it.
char32_t NextCharacter(const unsigned char*& text) {
  const size_t length = SequenceLength(text);
  // Even a malformed byte moves text on by one, so the callers' loops come to an end.
  if (length <= 1) return *text++;
  // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
  // gives 0x2, then 0x82, then 0x20AC.
  char32_t character = text[0] & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) character = (character << 6) | (text[i] & 0x3F);
  text += length;
  return character;
}

void AppendUtf8(std::string& text, char32_t character) {
  if (character < 0x80) {
    text.push_back(char(character));
  } else if (character < 0x800) {
    text.push_back(char(0xC0 | (character >> 6)));
    text.push_back(char(0x80 | (character & 0x3F)));
  } else if (character < 0x10000) {
    text.push_back(char(0xE0 | (character >> 12)));
    text.push_back(char(0x80 | ((character >> 6) & 0x3F)));
    text.push_back(char(0x80 | (character & 0x3F)));
  } else {
    text.push_back(char(0xF0 | (character >> 18)));
    text.push_back(char(0x80 | ((character >> 12) & 0x3F)));
    text.push_back(char(0x80 | ((character >> 6) & 0x3F)));
    text.push_back(char(0x80 | (character & 0x3F)));
  }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

std::u16string QsaUtf16FromText(const char* text) {
  std::u16string units;
  for (auto* at = reinterpret_cast<const unsigned char*>(text); *at;) {
    const char32_t character = NextCharacter(at);
    if (character < 0x10000) {
      units.push_back(char16_t(character));
    } else {
      // U+1F600 less 0x10000 is 0xF600; its upper bits 0x3D make 0xD83D and its low ten bits 0x200
      // make 0xDE00.
      units.push_back(char16_t(0xD800 + ((character - 0x10000) >> 10)));
      units.push_back(char16_t(0xDC00 + ((character - 0x10000) & 0x3FF)));
    }
  }
  return units;
}

std::string QsaTextFromUtf16(const std::u16string& units) {
  std::string text;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      // The increment takes the low surrogate along, so the loop does not meet it again as an
      // unpaired one.
      AppendUtf8(text, 0x10000 + ((char32_t(unit - 0xD800) << 10) | char32_t(units[++i] - 0xDC00)));
    } else {
      AppendUtf8(text, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? kReplacementCharacter : unit);
    }
  }
  return text;
}

std::string QsaUtf8Text(const std::string& text) { return QsaTextFromUtf16(QsaUtf16FromText(text.c_str())); }

std::string QsaAsciiText(const char* text) {
  std::string ascii;
  for (auto* at = reinterpret_cast<const unsigned char*>(text); *at;) {
    const char32_t character = NextCharacter(at);
    ascii.push_back(character < 0x80 ? char(character) : '?');
  }
  return ascii;
}

size_t QsaTextCharacterLength(const char* text) {
  if (!*text) return 0;
  const size_t length = SequenceLength(reinterpret_cast<const unsigned char*>(text));
  // A malformed byte counts as one, so a caller stepping by this length moves on.
  return length ? length : 1;
}

bool QsaIsAsciiText(const char* text) {
  for (auto* at = reinterpret_cast<const unsigned char*>(text); *at; ++at)
    if (*at >= 0x80) return false;
  return true;
}

size_t QsaTextPrefixLength(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text.size();
  // text[length] is the first byte left out; while it is a continuation byte the cut lies inside a
  // character. For the bytes 61 C3 A9 and limit 2 the length goes from 2 to 1, dropping the whole
  // two-byte character.
  size_t length = limit;
  while (length > 0 && IsContinuation(static_cast<unsigned char>(text[length]))) --length;
  return length;
}
