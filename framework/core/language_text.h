#pragma once
// The per-language character fix-ups of loaded language texts.

// In place: "\n" escapes become a blank and a line end, and the Macintosh
// Roman letters of the older German, French and Spanish texts become
// their Latin-1 codes when the language name names that language.
void QsaConvertLanguageText(char* text, const char* language);
