#include "validator/help_document.h"

#include <QFileInfo>
#include <QProcess>

#include "validator/platform.h"

QString HelpDocumentPath(const QString& language) {
  return QFileInfo("Help/" + language + ".pdf").absoluteFilePath();
}

bool ShowHelpDocument(const QString& language) {
  const QFileInfo document(HelpDocumentPath(language));
  const QString program = Platform::AssociatedProgram(document.absoluteFilePath(), document.absolutePath());
  if (program.isEmpty()) return false;
  return QProcess::startDetached(program, {document.absoluteFilePath()});
}
