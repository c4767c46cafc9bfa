#pragma once
// The help document of a language: "Help/<language>.pdf" below the current
// folder, opened in the program that the system associates with it.
#include <QString>

// The absolute path of the language's help document.
QString HelpDocumentPath(const QString& language);
// Starts the associated program on the document, detached; false (and
// nothing shown) when there is no document or no associated program.
bool ShowHelpDocument(const QString& language);
