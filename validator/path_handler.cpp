/*
 * Builds paths from three roots: the program folder, the user's folders named by Platform, and the
 * system's temporary folder. Platform's texts pass through Local to become Qt strings, and an
 * empty one is turned into an empty result before a path is built on it.
 */
#include "validator/path_handler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "validator/platform.h"

namespace {

const char* const kHandOverFile = ".MDevice";
const char* const kDatabaseFile = "VxcheckDatabase.vcsqlite";
const char* const kDatabaseFolder = "Norvane";
const char* const kTranslationSuffix = ".gu";

// Qt can tell this folder only once the application object exists.
QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

QString Local(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

QString ExistingFile(const QString& folder, const QString& name) {
  // QDir takes an empty name for the current folder, so without this test a file lying there would
  // be found.
  if (folder.isEmpty()) return QString();
  const QFileInfo info(QDir(folder), name);
  return info.exists() ? info.absoluteFilePath() : QString();
}

}  // namespace

namespace PathHandler {

QString GetHandOverFilePath() {
  // The user's own file wins; the one in the program folder serves only when that is missing.
  const QString inUsers = ExistingFile(Local(Platform::HandOverFolder()), kHandOverFile);
  return inUsers.isEmpty() ? ExistingFile(ProgramFolder(), kHandOverFile) : inUsers;
}

QString GetLastingHandOverFilePath() { return QDir(ProgramFolder()).absoluteFilePath(kHandOverFile); }

QString GetTranslationPath(const QString& language) {
  return QDir(ProgramFolder() + "/translations").absoluteFilePath(language + kTranslationSuffix);
}

QStringList GetInstalledLanguages() {
  QStringList languages;
  const QDir folder(ProgramFolder() + "/translations");
  // The suffix is cut by its length: "de.gu" loses three characters and gives "de". A missing
  // folder lists nothing.
  for (const QString& name : folder.entryList({QString("*") + kTranslationSuffix}, QDir::Files))
    languages << name.chopped(int(qstrlen(kTranslationSuffix)));
  return languages;
}

QString GetImagePath(const QString& fileName) {
  return QDir(ProgramFolder() + "/images").absoluteFilePath(fileName);
}

QString GetDatabaseScriptPath() { return QDir(ProgramFolder()).absoluteFilePath("CreateDatabase.sql"); }

QString GetDatabasePath() {
  const QString location = GetDatabaseLocation();
  // The empty test comes first, so mkpath runs only for a real location; it also succeeds when the
  // folder already exists.
  return location.isEmpty() || !QDir().mkpath(QFileInfo(location).path()) ? QString() : location;
}

QString GetDatabaseLocation() {
  const QString appData = Local(Platform::ApplicationDataFolder());
  if (appData.isEmpty()) return QString();
  return QDir(appData).absoluteFilePath(QString(kDatabaseFolder) + "/" + kDatabaseFile);
}

QString GetTemporaryProfileTemplate() { return QDir(QDir::tempPath()).absoluteFilePath("VxcheckXXXXXX.icc"); }

}  // namespace PathHandler

QString GetWindowProfilePath(quintptr nativeWindow) { return Local(Platform::WindowProfilePath(nativeWindow)); }
