#pragma once
// The programs' 8-bit texts are UTF-8 (their ANSI code page, see
// framework/core/utf8_program.manifest).  These turn them into the UTF-16
// and ASCII forms that files such as ICC profiles store, and back.
#include <cstddef>
#include <string>

// The UTF-16 form of a UTF-8 text.  A byte that starts no well-formed
// UTF-8 sequence stands for the Latin-1 character of its value, so that a
// text written in the Latin-1 code page keeps its letters.
std::u16string QsaUtf16FromText(const char* text);
// The UTF-8 form of UTF-16 units; an unpaired surrogate becomes U+FFFD.
std::string QsaTextFromUtf16(const std::u16string& units);
// The text as UTF-8: well-formed UTF-8 stays, any other byte becomes its
// Latin-1 character (a text stored by a program of an 8-bit code page).
std::string QsaUtf8Text(const std::string& text);
// The text with each character outside ASCII replaced by one '?'.
std::string QsaAsciiText(const char* text);
// The bytes of the character that text starts with: its UTF-8 sequence,
// else the one byte; 0 at the text's end.
size_t QsaTextCharacterLength(const char* text);
// True when every byte of the text is ASCII.
bool QsaIsAsciiText(const char* text);
// The length of the longest start of the UTF-8 text that has at most
// limit bytes and does not cut a character apart.
size_t QsaTextPrefixLength(const std::string& text, size_t limit);
