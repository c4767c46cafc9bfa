#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "colorlib/icc/display_profile.h"
#include "validator/platform.h"

namespace Platform {

QString TemporaryFolder() {
  const QString folder = QDir::tempPath();
  return folder.isEmpty() ? QString() : QDir(folder).absolutePath() + "/";
}

QString ApplicationDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// The desktop here associates one display profile with all screens: the
// file named by VXCHECK_DISPLAY_PROFILE (no colour daemon is asked), else
// the one the colour library finds; no file means no profile.
QString WindowProfilePath(quintptr nativeWindow) {
  if (nativeWindow == 0) return QString();
  QString found = qEnvironmentVariable("VXCHECK_DISPLAY_PROFILE");
  if (found.isEmpty()) {
    char path[1024] = {};
    if (QsaGetDisplayProfilePath(path, -1) != 0) return QString();
    found = QString::fromLocal8Bit(path);
  }
  return QFileInfo(found).isFile() ? QFileInfo(found).absoluteFilePath().left(260) : QString();
}

// The desktop's opener starts the program that the user chose for the
// document's kind.
QString AssociatedProgram(const QString& file, const QString&) {
  if (!QFileInfo(file).isFile()) return QString();
  return QStandardPaths::findExecutable("xdg-open");
}

}  // namespace Platform
