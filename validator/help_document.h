#pragma once
// The help document of a language: "Help/<language>.pdf" below the current
// folder, opened in the program that the system associates with it.
#include <QString>

// The absolute path of the language's help document.
QString HelpDocumentPath(const QString& language);
enum class HelpOpening { Opened, NoDocument, NoProgram };
// Starts the associated program on the document, detached; nothing is
// started when there is no document or no associated program (or it
// cannot be started).
HelpOpening ShowHelpDocument(const QString& language);
