#pragma once
// The hand-over file that the wizard program leaves before it starts this
// program: a marker word, a TAB and the user's language.
#include <QString>

// Reads ".MDevice": true with the language when the file holds a marker
// word and a TAB.  A one-shot file (no "bluemuffin") is deleted once read.
bool ReadHandOverFile(QString& language);
// The language when a translation of that name is installed, else the
// language of the built-in texts; so nothing but an installed name ever
// reaches a file path.
QString AcceptedLanguage(const QString& language);

extern const char* const kBuiltInLanguage;
