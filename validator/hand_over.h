#pragma once
// The hand-over file that the wizard program leaves before it starts this
// program: a marker word, a TAB and the user's language.
#include <QByteArray>
#include <QString>

// What a hand-over text says: a marker word ("niffumeulb" one-shot,
// "bluemuffin" permanent) and, after the first TAB, the language (blanks,
// TABs and line feeds at its end cut unless it is nothing else).
struct HandOverText {
  bool marked = false;
  bool permanent = false;
  bool read = false;  // marked and with a TAB
  QString language;
};
HandOverText ParseHandOver(const QByteArray& text);
// The hand-over file is read up to this many bytes.
constexpr qint64 kMaxHandOverBytes = 4096;
// Reads ".MDevice": true with the language when the file holds a marker
// word and a TAB.  A one-shot file (no "bluemuffin") is deleted once read.
bool ReadHandOverFile(QString& language);
// The language when a translation of that name is installed, else the
// language of the built-in texts; so nothing but an installed name ever
// reaches a file path.
QString AcceptedLanguage(const QString& language);

extern const char* const kBuiltInLanguage;
