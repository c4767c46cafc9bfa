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

bool ReadHandOverFile(QString& language) {
  const QString path = PathHandler::GetHandOverFilePath();
  if (path.isEmpty()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = file.readAll();
  file.close();
  const bool oneShot = text.contains("niffumeulb");
  const bool permanent = text.contains("bluemuffin");
  if (!oneShot && !permanent) return false;
  if (!permanent) QFile::remove(path);
  const qsizetype tab = text.indexOf('\t');
  if (tab < 0) return false;
  language = QString::fromLocal8Bit(TrimEnd(text.mid(tab + 1)));
  return true;
}

QString AcceptedLanguage(const QString& language) {
  return PathHandler::GetInstalledLanguages().contains(language) ? language : QString(kBuiltInLanguage);
}
