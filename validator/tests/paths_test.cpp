/*
 * Checks where files are looked for and which contents are accepted, by pointing environment
 * variables at temporary folders and writing small files there or beside the test program. The
 * fixture moves TMPDIR and XDG_RUNTIME_DIR before each of its tests and restores them afterwards.
 * The program folder is shared by the tests, so whatever they write there they must remove. The
 * last test needs no fixture and asks only for a window's colour profile.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "validator/hand_over.h"
#include "validator/path_handler.h"

namespace {

// A failed ASSERT returns from this function only; the calling test runs on without the file. The
// file is closed on return.
void Write(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// A private temporary folder for the test, also the user's runtime folder;
// the previous ones come back.
class TempFolder : public testing::Test {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process, so the old values are kept for TearDown. Each
    // test has its own fixture object and so its own dir_, which is deleted with it.
    saved_ = qgetenv("TMPDIR");
    savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", dir_.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
  }
  void TearDown() override {
    qputenv("TMPDIR", saved_);
    qputenv("XDG_RUNTIME_DIR", savedRuntime_);
  }
  QString InTemp(const QString& name) const { return QDir(dir_.path()).absoluteFilePath(name); }
  QString InProgram(const QString& name) const {
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
  }

  QTemporaryDir dir_;
  QByteArray saved_;
  QByteArray savedRuntime_;
};

using HandOverTest = TempFolder;

// The language is what follows the first tab, up to a line feed; a carriage return stays in it.
// The marker may stand anywhere, even after the language. A file with niffumeulb alone goes, even
// when it lacks a tab and is refused; one that has bluemuffin as well stays.
TEST_F(HandOverTest, MarkerDecidesWhetherTheFileStays) {
  struct Case {
    QByteArray text;
    bool read;
    QString language;
    bool stays;
  } cases[] = {
      {"niffumeulb\tEnglish", true, "English", false},
      {"bluemuffin\tEnglish\n", true, "English", true},
      {"bluemuffin\tEnglish\r\n", true, "English\r", true},
      {"niffumeulb\t  \t", true, "  \t", false},
      {"\tDeutsch niffumeulb bluemuffin", true, "Deutsch niffumeulb bluemuffin", true},
      {"niffumeulb English", false, "", false},
      {"nothing\tEnglish", false, "", true},
  };
  for (const Case& c : cases) {
    Write(InTemp(".MDevice"), c.text);
    QString language;
    EXPECT_EQ(ReadHandOverFile(language), c.read) << c.text.toStdString();
    if (c.read) {
      EXPECT_EQ(language, c.language) << c.text.toStdString();
    }
    EXPECT_EQ(QFile::exists(InTemp(".MDevice")), c.stays) << c.text.toStdString();
    // Clears away a file that was meant to stay, so that the next case starts fresh and the read
    // after the loop finds none.
    QFile::remove(InTemp(".MDevice"));
  }
  QString language;
  EXPECT_FALSE(ReadHandOverFile(language));
}

// The temporary folder all users share is not where another user's file
// is taken from: only the user's own runtime folder is.
TEST_F(HandOverTest, TheSharedTemporaryFolderIsNotRead) {
  QTemporaryDir shared;
  // Only TMPDIR moves; the runtime folder is still the fixture's and holds no file. The text has
  // the marker that gets a file deleted on reading, so its survival shows that it was left alone.
  qputenv("TMPDIR", shared.path().toLocal8Bit());
  Write(QDir(shared.path()).absoluteFilePath(".MDevice"), "niffumeulb\tPlanted");
  QString language;
  EXPECT_FALSE(ReadHandOverFile(language));
  EXPECT_TRUE(QFile::exists(QDir(shared.path()).absoluteFilePath(".MDevice")));
}

TEST_F(HandOverTest, TheUsersFolderWinsOverTheProgramFolder) {
  // With the user's folder still empty the program folder is the fallback; the second file then
  // takes over while the first is still there.
  Write(InProgram(".MDevice"), "bluemuffin\tProgram");
  EXPECT_EQ(PathHandler::GetHandOverFilePath(), InProgram(".MDevice"));
  Write(InTemp(".MDevice"), "bluemuffin\tTemp");
  QString language;
  EXPECT_TRUE(ReadHandOverFile(language));
  EXPECT_EQ(language, "Temp");
  QFile::remove(InProgram(".MDevice"));
}

TEST_F(HandOverTest, OnlyAnInstalledLanguageReachesAPath) {
  const QString folder = InProgram("translations");
  QDir().mkpath(folder);
  // An empty file is enough, as a language counts as installed by its file's name without the
  // ending.
  Write(folder + "/Testish.gu", "");
  EXPECT_TRUE(PathHandler::GetInstalledLanguages().contains("Testish"));
  EXPECT_EQ(AcceptedLanguage("Testish"), "Testish");
  // A name must match an installed one exactly: a different case, the file ending or a trailing
  // carriage return is enough to fall back to the built-in language.
  for (const char* hostile : {"../../etc/passwd", "Testish\r", "/tmp/x", "", "testish", "Testish.gu"})
    EXPECT_EQ(AcceptedLanguage(hostile), kBuiltInLanguage) << hostile;
  EXPECT_EQ(PathHandler::GetTranslationPath("Testish"), folder + "/Testish.gu");
  QFile::remove(folder + "/Testish.gu");
}

using DatabasePathTest = TempFolder;

TEST_F(DatabasePathTest, TheDatabaseLivesInTheMakersFolderOrBeside) {
  // The fixture does not look after this variable, so the test saves and restores it itself.
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", dir_.path().toLocal8Bit());
  EXPECT_EQ(PathHandler::GetDatabasePath(), InTemp("Norvane/VxcheckDatabase.vcsqlite"));
  EXPECT_TRUE(QDir(InTemp("Norvane")).exists());
  // The second call finds the folder already made and must give the same path.
  EXPECT_EQ(PathHandler::GetDatabasePath(), InTemp("Norvane/VxcheckDatabase.vcsqlite"));
  // The folder has to go first, since a plain file of the same name is to take its place and keep
  // it from being made.
  QDir(InTemp("Norvane")).removeRecursively();
  Write(InTemp("Norvane"), "a file in the way");
  EXPECT_EQ(PathHandler::GetDatabasePath(), "");  // never the current folder
  // A data folder that does not exist yet is made.
  qputenv("XDG_DATA_HOME", InTemp("fresh/share").toLocal8Bit());
  EXPECT_EQ(PathHandler::GetDatabasePath(), InTemp("fresh/share/Norvane/VxcheckDatabase.vcsqlite"));
  qputenv("XDG_DATA_HOME", saved);
}

TEST_F(DatabasePathTest, ProgramFolderHoldsScriptImagesAndTranslations) {
  EXPECT_EQ(PathHandler::GetDatabaseScriptPath(), InProgram("CreateDatabase.sql"));
  EXPECT_TRUE(QFile::exists(PathHandler::GetDatabaseScriptPath()));
  EXPECT_EQ(PathHandler::GetImagePath("logo.png"), InProgram("images/logo.png"));
  // The fixture points both variables at one folder, so this holds whichever of them the path is
  // built from.
  EXPECT_EQ(PathHandler::GetTemporaryProfileTemplate(), InTemp("VxcheckXXXXXX.icc"));
}

}  // namespace

namespace {

TEST(WindowProfileTest, NoWindowOrNoAssociatedProfileGivesNothing) {
  // Qt compares null and empty strings as equal, so either passes here.
  EXPECT_EQ(GetWindowProfilePath(0), QString());
  // Whether a window with this id exists depends on the desktop, so both an empty result and the
  // path of an existing file are accepted.
  const QString found = GetWindowProfilePath(1);
  EXPECT_TRUE(found.isEmpty() || QFile::exists(found));  // this desktop associates no profile with a screen
  EXPECT_LE(found.size(), 260);
}

}  // namespace
