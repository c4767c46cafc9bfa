#pragma once
// Numbers of measurement texts, independent of the process locale: the
// files always use a decimal point.
#include <string>

// Reads a number that is the whole text: one optional sign, a decimal or
// exponent form, a decimal comma taken as a point.  False for anything
// else: trailing characters ("0.3x1"), two signs ("+-50"), an empty text,
// infinities and not-a-number.
bool QsaMeasParseNumber(const char* text, double* value);
// Appends the value with the given number of decimals ("%.*f"); a value
// of magnitude 1e15 or more in the shortest exponent form that reads back
// exactly.
void QsaMeasAppendNumber(std::string& out, double value, int decimals);
// Appends the value in the shortest form that reads back exactly.
void QsaMeasAppendShortestNumber(std::string& out, double value);
