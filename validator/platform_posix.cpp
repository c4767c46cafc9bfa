#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "colorlib/icc/display_profile.h"
#include "validator/platform.h"

namespace {

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace

namespace Platform {

std::string TemporaryFolder() {
  const QString folder = QDir::tempPath();
  return folder.isEmpty() ? std::string() : Local(QDir(folder).absolutePath() + "/");
}

std::string HandOverFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return folder.isEmpty() ? std::string() : Local(QDir(folder).absolutePath() + "/");
}

std::string ApplicationDataFolder() {
  return Local(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

// The desktop here associates one display profile with all screens: the
// file named by VXCHECK_DISPLAY_PROFILE (no colour daemon is asked), else
// the one the colour library finds; no file means no profile.  The path
// is whole: paths here are not bound to the 260 characters of Windows.
std::string WindowProfilePath(uintptr_t nativeWindow) {
  if (nativeWindow == 0) return std::string();
  QString found = qEnvironmentVariable("VXCHECK_DISPLAY_PROFILE");
  if (found.isEmpty()) {
    char path[1024] = {};
    if (QsaGetDisplayProfilePath(path, -1) != 0) return std::string();
    found = QString::fromLocal8Bit(path);
  }
  return QFileInfo(found).isFile() ? Local(QFileInfo(found).absoluteFilePath()) : std::string();
}

// The desktop's opener starts the program that the user chose for the
// document's kind.
std::string AssociatedProgram(const std::string& file, const std::string&) {
  if (!QFileInfo(QString::fromLocal8Bit(file)).isFile()) return std::string();
  return Local(QStandardPaths::findExecutable("xdg-open"));
}

}  // namespace Platform
