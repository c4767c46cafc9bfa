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

// The desktop here associates one display profile for all screens: the one
// the colour library finds; no file means no profile.
QString WindowProfilePath(quintptr nativeWindow) {
  if (nativeWindow == 0) return QString();
  char path[1024] = {};
  if (QsaGetDisplayProfilePath(path, -1) != 0) return QString();
  const QString found = QString::fromLocal8Bit(path);
  return QFileInfo(found).isFile() ? found.left(260) : QString();
}

}  // namespace Platform
