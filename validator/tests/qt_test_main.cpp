// The validation program's tests run inside a Qt application object (on
// the offscreen platform) so that events reach the message broker; a
// display scale below 100 % is declined as the program's start does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "validator/program_start.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  DeclineScaleBelowOne();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);  // one start routine after another
  const QTemporaryDir settings;                     // window geometry stays out of the user's settings
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
