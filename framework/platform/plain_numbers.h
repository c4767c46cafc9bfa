#pragma once
// Numbers of files and settings texts with a decimal point, whatever locale
// the process runs in (a program that sets the C library's locale from its
// environment would otherwise read "2.55e2" as 2 under a decimal comma).
#include <string>

// Reads a number at text as "%lf" would: leading white space, an optional
// sign, a decimal or exponent form; *end (when given) receives the
// position after it.  False when no number starts there.
bool QsaReadPlainNumber(const char* text, double* value, const char** end = nullptr);
// The value as "%.*g" writes it in the C locale.
std::string QsaPlainNumberText(double value, int precision);
