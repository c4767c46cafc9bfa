/*
 * Takes a language choice from a hand-over file: ReadHandOverFile reads a bounded piece of it and
 * lets ParseHandOver look for a marker word and a TAB. AcceptedLanguage is a separate step that
 * puts the built-in language in place of one that is not installed.
 */
#include "validator/hand_over.h"

#include <QFile>

#include "validator/path_handler.h"

const char* const kBuiltInLanguage = "English";

namespace {

// Everything after the last character that is no space, TAB or line feed
// is cut; a text of blanks only stays as it is.
QByteArray TrimEnd(const QByteArray& text) {
  for (qsizetype i = text.size() - 1; i >= 0; --i) {
    const char c = text[i];
    if (c != ' ' && c != '\t' && c != '\n') return text.left(i + 1);
  }
  return text;
}

}  // namespace

HandOverText ParseHandOver(const QByteArray& text) {
  HandOverText parsed;
  // A marker counts anywhere in the text, even after the TAB; with both present the text is
  // permanent.
  const bool oneShot = text.contains("niffumeulb");
  parsed.permanent = text.contains("bluemuffin");
  parsed.marked = oneShot || parsed.permanent;
  const qsizetype tab = text.indexOf('\t');
  if (!parsed.marked || tab < 0) return parsed;
  parsed.read = true;
  // The language starts after the first TAB: "bluemuffin", TAB, "German", line feed gives
  // "German".
  parsed.language = QString::fromLocal8Bit(TrimEnd(text.mid(tab + 1)));
  return parsed;
}

bool ReadHandOverFile(QString& language) {
  const QString path = PathHandler::GetHandOverFilePath();
  if (path.isEmpty()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = file.read(kMaxHandOverBytes);
  file.close();
  const HandOverText parsed = ParseHandOver(text);
  // A one-shot file goes even when it has no TAB and so gives no language; an unmarked file is
  // left alone.
  if (parsed.marked && !parsed.permanent) QFile::remove(path);
  // On false the caller's language is unchanged.
  if (parsed.read) language = parsed.language;
  return parsed.read;
}

QString AcceptedLanguage(const QString& language) {
  return PathHandler::GetInstalledLanguages().contains(language) ? language : QString(kBuiltInLanguage);
}
