#pragma once
// The file locations of the program: translations, images, the database
// script and file, the hand-over file, temporary profile copies and the
// colour profile of the screen that shows a window.
#include <QString>

namespace PathHandler {

// ".MDevice" in the user's hand-over folder (Platform::HandOverFolder),
// else in the program folder, when it exists there; empty otherwise.
QString GetHandOverFilePath();
// ".MDevice" in the program folder, where a lasting hand-over serves
// every start (whether it exists or not).
QString GetLastingHandOverFilePath();
// "translations/<language>.gu" in the program folder.
QString GetTranslationPath(const QString& language);
// The languages with a translation file in the program's "translations"
// folder.
QStringList GetInstalledLanguages();
// "images/<file name>" in the program folder.
QString GetImagePath(const QString& fileName);
// "CreateDatabase.sql" in the program folder.
QString GetDatabaseScriptPath();
// "VxcheckDatabase.vcsqlite" in the folder "Norvane" of the user's
// application-data folder (both created when missing); empty when that
// folder cannot be had, never a file of the current folder.
QString GetDatabasePath();
// Where the history belongs, whether its folder exists or not (nothing is
// made); empty only when the system names no application-data folder.
QString GetDatabaseLocation();
// The pattern of temporary profile copies in the system's temporary
// folder; each copy is created under a new unique name, exclusively.
QString GetTemporaryProfileTemplate();

}  // namespace PathHandler

// The first colour profile associated with the display that shows the
// window (native handle); empty when there is none.
QString GetWindowProfilePath(quintptr nativeWindow);
