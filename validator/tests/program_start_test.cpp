#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include "validator/model.h"
#include "validator/program_start.h"
#include "validator/tests/validator_fixture.h"

namespace {

class ProgramStartTest : public ValidatorFixture {
 protected:
  void HandOver(const QByteArray& text) {
    QFile file(QDir(QDir::tempPath()).absoluteFilePath(".MDevice"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // A main window that closes itself as soon as the loop runs.
  MainWindowFactory Factory() {
    return [this](Model&, const QString& language) {
      ++windows_;
      language_ = language;
      organisation_ = QCoreApplication::organizationName();
      auto window = std::make_unique<QWidget>();
      QWidget* shown = window.get();
      QTimer::singleShot(0, shown, [shown] {
        background_ = shown->palette().color(shown->backgroundRole());
        visible_ = shown->isVisible();
        QCoreApplication::quit();
      });
      return window;
    };
  }
  int windows_ = 0;
  QString language_, organisation_;
  static inline QColor background_;
  static inline bool visible_ = false;
};

TEST_F(ProgramStartTest, WithoutAHandOverFileNothingStarts) {
  EXPECT_EQ(StartProgram(*qApp, Factory(), false), -1);
  HandOver("niffumeulb English");  // no TAB: refused, but the one-shot file is gone
  EXPECT_EQ(StartProgram(*qApp, Factory(), false), -1);
  EXPECT_FALSE(QFile::exists(QDir(QDir::tempPath()).absoluteFilePath(".MDevice")));
  EXPECT_EQ(windows_, 0);
}

// A start that cannot go on says why and what to do, in a box when someone
// watches: without a hand-over, and while another Vxcheck (here a hold on
// the history as it takes one) keeps the history; once that is free the
// start goes on.
TEST_F(ProgramStartTest, AStartThatCannotGoOnSaysWhatToDo) {
  QStringList told = BoxesTold([&] { EXPECT_EQ(StartProgram(*qApp, Factory()), -1); });
  const QString history = QString::fromStdString(DatabasePath());
  ASSERT_TRUE(QDir().mkpath(QFileInfo(history).absolutePath()));
  QLockFile other(history + ".lock");
  ASSERT_TRUE(other.tryLock(0));
  HandOver("niffumeulb\tEnglish");
  told += BoxesTold([&] { EXPECT_EQ(StartProgram(*qApp, Factory()), 1); });
  other.unlock();
  ASSERT_EQ(told.size(), 2);
  EXPECT_TRUE(told[0].startsWith("Vxcheck: Vxcheck did not start")) << told[0].toStdString();
  EXPECT_TRUE(told[0].contains("found no such hand-over")) << told[0].toStdString();
  EXPECT_TRUE(told[0].contains("scripts/run-vxcheck.sh")) << told[0].toStdString();
  EXPECT_TRUE(told[1].startsWith("Vxcheck: Vxcheck is running already")) << told[1].toStdString();
  EXPECT_TRUE(told[1].contains("quit it with File > Quit")) << told[1].toStdString();
  EXPECT_EQ(windows_, 0);
  HandOver("niffumeulb\tEnglish");
  EXPECT_TRUE(BoxesTold([&] { EXPECT_EQ(StartProgram(*qApp, Factory()), 0); }).isEmpty());
  EXPECT_EQ(windows_, 1);
}

// Where Vxpilot cannot start it, the way the refusal names works: the
// lasting hand-over it describes starts the program, and stays.
TEST_F(ProgramStartTest, TheLastingHandOverTheRefusalNamesStartsTheProgram) {
  const QStringList told = BoxesTold([&] { EXPECT_EQ(StartProgram(*qApp, Factory()), -1); });
  ASSERT_EQ(told.size(), 1);
  const QRegularExpressionMatch named =
      QRegularExpression("the file (.+) holding the word (\\w+), a tab and the language").match(told[0]);
  ASSERT_TRUE(named.hasMatch()) << told[0].toStdString();
  const QString path = QDir::fromNativeSeparators(named.captured(1));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(named.captured(2).toLatin1() + "\tEnglish\n");
  file.close();
  const auto removed = qScopeGuard([&] { QFile::remove(path); });
  EXPECT_TRUE(BoxesTold([&] { EXPECT_EQ(StartProgram(*qApp, Factory()), 0); }).isEmpty());
  EXPECT_TRUE(BoxesTold([&] { EXPECT_EQ(StartProgram(*qApp, Factory()), 0); }).isEmpty());
  EXPECT_EQ(windows_, 2);
  EXPECT_EQ(language_, "English");
  EXPECT_TRUE(QFile::exists(path));
}

TEST_F(ProgramStartTest, AHandOverStartsTheWindowOnTheController) {
  HandOver("niffumeulb\t../../secret");
  EXPECT_EQ(StartProgram(*qApp, Factory()), 0);
  EXPECT_EQ(windows_, 1);
  EXPECT_EQ(language_, "English");  // not an installed translation
  EXPECT_EQ(organisation_, "Norvane");
  EXPECT_EQ(QCoreApplication::applicationName(), "Vxcheck");
  EXPECT_TRUE(visible_);
  EXPECT_EQ(background_, QColor(204, 204, 204));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(DatabasePath())));
}

}  // namespace
