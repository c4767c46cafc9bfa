/*
 * Builds the path of a language's help PDF below the current folder and starts the associated
 * program on it; both functions use the same path, so a message can name the very file that was
 * looked for.
 */
#include "validator/help_document.h"

#include <QFileInfo>
#include <QProcess>

#include "validator/platform.h"

QString HelpDocumentPath(const QString& language) {
  return QFileInfo("Help/" + language + ".pdf").absoluteFilePath();
}

HelpOpening ShowHelpDocument(const QString& language) {
  const QFileInfo document(HelpDocumentPath(language));
  // A folder of that name fails isFile too and counts as no document.
  if (!document.isFile()) return HelpOpening::NoDocument;
  const std::string program = Platform::AssociatedProgram(document.absoluteFilePath().toLocal8Bit().toStdString(),
                                                          document.absolutePath().toLocal8Bit().toStdString());
  if (program.empty() ||
      !QProcess::startDetached(QString::fromLocal8Bit(program.c_str()), {document.absoluteFilePath()}))
    return HelpOpening::NoProgram;
  return HelpOpening::Opened;
}
