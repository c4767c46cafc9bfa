#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QScreen>
#include <QScopeGuard>
#include <QTimer>
#include <functional>
#include <map>
#include <unistd.h>

#include "validator/main_window.h"
#include "validator/model.h"
#include "validator/program_start.h"
#include "validator/tests/history_faults.h"
#include "validator/tests/test_profiles.h"
#include "validator/tests/validator_fixture.h"

using Norvane::Utilities::FileSystem::File;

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
// A scale factor below 1 asked of Qt is set to 1 before the application
// starts, each screen's alike, and the start says which; one of 1 or more
// stays as it is.
TEST_F(ProgramStartTest, AScaleBelowOneIsDeclinedAtTheStart) {
  struct Case {
    const char* variable;
    const char* asked;
    const char* started;
    bool told;
  };
  const Case cases[] = {{"QT_SCALE_FACTOR", "0.5", "1", true},
                        {"QT_SCALE_FACTOR", "0.75", "1", true},
                        {"QT_SCALE_FACTOR", "1.25", "1.25", false},
                        {"QT_SCREEN_SCALE_FACTORS", "0.75", "1", true},
                        {"QT_SCREEN_SCALE_FACTORS", "DP-1=0.5;HDMI-1=2", "DP-1=1;HDMI-1=2", true},
                        {"QT_SCREEN_SCALE_FACTORS", "1;1.5", "1;1.5", false}};
  for (const Case& scale : cases) {
    SCOPED_TRACE(std::string(scale.variable) + "=" + scale.asked);
    qputenv(scale.variable, scale.asked);
    const QString told = DeclineScaleBelowOne();
    EXPECT_EQ(qEnvironmentVariable(scale.variable), scale.started);
    qunsetenv(scale.variable);
    EXPECT_EQ(told.contains(QString("%1 %2 is below 1").arg(scale.variable, scale.asked)), scale.told);
    EXPECT_EQ(told.isEmpty(), !scale.told);
  }
}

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

// The history as users' machines leave it, through the program's start and
// a run's store.
class HistoryFaultsTest : public ProgramStartTest {
 protected:
  struct Fault {
    const char* name;
    std::function<void()> atStart;  // before the program starts
    std::function<void()> atStore;  // before the run's last colour is measured
    std::function<void()> mend;     // when the box tells: then Try again (none: Close)
    int code;                       // the program's exit code
    QStringList told;               // parts of the one box's text (none: no box)
    QString toldOnItsOwnDisk;       // a part only a file system of the tests' own shows
    int runs;                       // runs in the history afterwards (-1: none readable)
    std::function<void()> follow = nullptr;  // what the box says to do, before a start that goes well (none: no start)
    bool measured = true;                    // whether the run measures (false: it is refused before)
    long long grows = 0;                     // the most memory the program may take on (bytes; 0: not checked)
  };

  QString Folder() const { return QFileInfo(QString::fromStdString(DatabasePath())).path(); }
  QByteArray Bytes() const {
    QFile file(QString::fromStdString(DatabasePath()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The rows of every table of runs, in the order they were stored.
  std::map<std::string, std::string> Tables() {
    std::map<std::string, std::string> rows;
    for (const char* table : {"ICCProfile", "ColorVector", "MeasureSequence", "Sample"})
      rows[table] = Sql(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    return rows;
  }
  // Starts the program on the history (handed over) and, once its window
  // is there, measures a run; the boxes are answered as the fault says.
  int Start(const Fault& fault, QStringList& told) {
    bool mended = false;
    QTimer answers;
    QObject::connect(&answers, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      told << box->text();
      if (!box->screen()->availableGeometry().contains(box->frameGeometry())) beyondScreen_ << box->text();
      for (QAbstractButton* button : box->buttons())
        if (button->text() == "Try again" && fault.mend && !mended) {
          fault.mend();
          mended = true;
          button->click();
          return;
        }
      QAbstractButton* answer = box->button(QMessageBox::Ok);
      (answer ? answer : box->defaultButton())->click();
    });
    answers.start(10);
    beforeAcknowledge_ = [&](int colour) {
      if (colour == int(kColours.size()) + 1 && fault.atStore) fault.atStore();
    };
    const int code = StartProgram(
        *qApp,
        [&](Model& model, const QString&) {
          auto window = std::make_unique<MainWindow>(model);
          QTimer::singleShot(0, window.get(), [&, shown = window.get()] {
            model.SetReferenceFile(File(ReferenceFile(kColours)));
            RunMeasurement(model);
            const int boxes = fault.told.isEmpty() ? 0 : 1;
            QElapsedTimer guard;  // against a box that never comes
            guard.start();
            while ((told.size() < boxes || QApplication::activeModalWidget()) && guard.elapsed() < 30000)
              QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            Deliver();
            rows_ = shown->resultTable()->rowCount();
            average_ = shown->averageLabel()->text();
            QCoreApplication::quit();
          });
          return window;
        },
        true);
    beforeAcknowledge_ = nullptr;
    return code;
  }

  static inline const std::vector<RGBTriple> kColours = {{255, 0, 0}, {0, 0, 255}, {128, 128, 128}};
  int rows_ = -1;
  QString average_;
  QStringList beyondScreen_;  // the boxes that did not fit on the screen
};

// What the user is told for each fault, that no run is lost without a
// word (a run the history did not take stays on screen and is stored once
// the fault is mended and the user tries again), and that the earlier
// runs stay as they were: byte for byte where the program refused to
// start, row for row (as sqlite3 reads them) where it ran.
TEST_F(HistoryFaultsTest, NoRunIsLostWithoutAWordAndEarlierRunsStay) {
  std::unique_ptr<HistoryPlace> place;
  std::unique_ptr<HistoryHolder> holder;
  const std::string db = DatabasePath();
  const QString path = QDir::toNativeSeparators(QString::fromStdString(db));
  const QString history = "The history of validations " + path;
  const QString atStart = "Vxcheck cannot start: ", atStore = "the history did not take it: ";
  const auto hold = [&](const char* kind, int seconds) {
    return [&, kind, seconds] { holder = std::make_unique<HistoryHolder>(db, kind, seconds); };
  };
  const auto release = [&] { holder->Release(); };
  std::unique_ptr<FailedRead> failing;
  const auto failRead = [&](int read) {
    return [&, read] { failing = std::make_unique<FailedRead>(db, read); };
  };
  const auto failed = [&] { EXPECT_TRUE(failing->Failed()); };
  const QString readFailed = history + " could not be read: the disk reported an error";
  const QString passes = "Such an error often passes. If it comes back, have the disk checked, and copy the file to "
                         "another disk while it can still be read.";
  const std::string display = ProfilePath();
  const std::string big = QFileInfo(QString::fromStdString(display)).dir().filePath("big.icc").toStdString();
  const long long bigSize = 300ll << 20;
  const QString lock = path + ".lock", folder = QDir::toNativeSeparators(Folder());
  const auto writeLock = [&](const QByteArray& content) {
    return [&, content] {
      QFile file(QString::fromStdString(db) + ".lock");
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(content);
    };
  };
  const auto removeLock = [&] { EXPECT_TRUE(QFile::remove(QString::fromStdString(db) + ".lock")); };
  const auto removeHistory = [&] { EXPECT_TRUE(QFile::remove(QString::fromStdString(db))); };
  // A link to the file in the history's folder where the history belongs.
  const auto linkTo = [&](const char* file) {
    return [&, file] {
      removeHistory();
      QFile::link(QDir(Folder()).filePath(file), QString::fromStdString(db));
    };
  };
  // Nothing is left of the history's folder.
  const auto folderGone = [&] {
    place.reset();
    QDir(Folder()).removeRecursively();
  };
  const std::vector<Fault> faults = {
      {"locked for a while, at the store", nullptr, hold("IMMEDIATE", 1), nullptr, 0, {}, {}, 3},
      {"locked throughout, at the store", nullptr, hold("IMMEDIATE", 0), release, 0,
       {atStore + "Another program keeps the history of validations " + path + " locked.",
        "Close the other program that uses it, or wait until it is done with it. Then press Try again.\n\nIts results "
        "stay on screen"}, {}, 3},
      {"locked throughout, at the start", hold("EXCLUSIVE", 0), nullptr, nullptr, 1,
       {atStart + "Another program keeps the history of validations " + path + " locked.",
        "Close the other program that uses it, or wait until it is done with it. Then start Vxcheck again."}, {}, 2},
      {"locked for a while, at the start", hold("EXCLUSIVE", 1), nullptr, nullptr, 0, {}, {}, 3},
      {"full disk, at the start", [&] { place->Fill(); }, nullptr, nullptr, 1,
       {atStart + history + " cannot be written"}, "the disk is full.", 2},
      {"full disk, at the store", nullptr, [&] { place->Fill(); }, [&] { place->Unfill(); }, 0,
       {atStore + history + " cannot be written"}, "the disk is full.", 3},
      {"read-only file, at the start", [&] { place->MakeReadOnly(QString::fromStdString(db)); }, nullptr, nullptr, 1,
       {atStart + history + " cannot be written: the file or its folder is read-only",
        "Make the file and its folder writable."}, {}, 2},
      {"read-only folder, at the start", [&] { place->MakeFolderReadOnly(); }, nullptr, nullptr, 1,
       {atStart + history + " cannot be written"}, "the file or its folder is read-only", 2},
      {"read-only folder, at the store", nullptr, [&] { place->MakeReadOnly(Folder()); }, [&] { place->Restore(); },
       0, {atStore + history + " cannot be written: the file or its folder is read-only"}, {}, 3},
      {"damaged page, at the start", [&] { DamagePageOf(db, "MeasureSequence"); }, nullptr, nullptr, 1,
       {atStart + history + " is damaged (integrity check: ", "Move the file away"}, {}, -1},
      {"missing table, at the start", [&] { Sql("DROP TABLE MeasureSequence"); }, nullptr, nullptr, 1,
       {atStart + history + " is damaged (the table MeasureSequence is missing).", "Move the file away"}, {}, -1},
      {"missing table, at the store", nullptr, [&] { Sql("DROP TABLE Sample"); }, nullptr, 0,
       {atStore + history + " is damaged (no such table: Sample).",
        "Its results stay on screen until the next validation or until you quit; Copy in the table's menu copies them."
        "\n\nThen quit Vxcheck. Move the file away"}, {}, 2},
      {"newer version, at the start",
       [&] { Sql("UPDATE Information SET Value = '2006010603' WHERE InfoKey = 'DBVersion'"); }, nullptr, nullptr, 1,
       {atStart + history + " was written by a newer version of Vxcheck",
        "Use the newer version of Vxcheck, which reads it."}, {}, 2},
      {"damaged in many places, at the start",
       [&] {  // about a hundred findings, one for each page of many colours
         const long before = PageCount(db);
         Sql("INSERT INTO ColorVector (ColorSpace, Value0, Value1, Value2) WITH RECURSIVE n(i) AS (SELECT 1 UNION "
             "ALL SELECT i + 1 FROM n WHERE i < 20000) SELECT 'RGB', i % 256, i % 256, i % 256 FROM n");
         DamagePages(db, before + 1, PageCount(db));
       },
       nullptr, nullptr, 1,
       {atStart + history + " is damaged (integrity check: ", " more findings).", "Move the file away"}, {}, 2},
      // A read the disk fails where the start opens the file, and where the integrity check follows a
      // run's rows ("failed to get page"); at the store, where SQLite says "malformed".  Every read of the
      // start and of each command fails in DatabaseTest's table.
      {"the first read failed, at the start", failRead(1), nullptr, nullptr, 1,
       {atStart + readFailed, passes + " Then start Vxcheck again."}, {}, 3, failed},
      {"the twelfth read failed, at the start", failRead(12), nullptr, nullptr, 1, {atStart + readFailed, passes}, {},
       3, failed},
      {"a read failed, at the store", nullptr, failRead(1), failed, 0,
       {atStore + readFailed, passes + " Then press Try again.\n\nIts results stay on screen"}, {}, 3},
      {"a folder where the file belongs, at the start",
       [&] {
         removeHistory();
         QDir().mkdir(QString::fromStdString(db));
       },
       nullptr, nullptr, 1,
       {atStart + history + " cannot be opened: it is a folder, not a file.",
        "Move that away or rename it; Vxcheck then starts a new history there."},
       {}, 1, [&] { EXPECT_TRUE(QDir().rename(QString::fromStdString(db), QString::fromStdString(db) + ".away")); }},
      {"a link to a disk that is not there, at the start", linkTo("disk/VxcheckDatabase.vcsqlite"), nullptr, nullptr,
       1,
       {atStart + history + " cannot be opened: it is a link to " + folder + "/disk/VxcheckDatabase.vcsqlite, which "
        "does not exist.", "Connect the disk that holds what the link names, or remove the link"},
       {}, 1, removeHistory},
      {"a link to a file that is not there, at the start", linkTo("elsewhere.vcsqlite"), nullptr, nullptr, 1,
       {atStart + history + " cannot be opened: it is a link to " + folder + "/elsewhere.vcsqlite, which does not "
        "exist."},
       {}, 1, removeHistory},
      {"a link to nothing where its folder belongs, at the start",
       [&] {
         folderGone();
         QFile::link(Folder() + "-disk", Folder());
         place = std::make_unique<HistoryPlace>(Folder());  // no place of its own through a link to nothing
       },
       nullptr, nullptr, 1,
       {atStart + history + " cannot be opened: its folder " + folder + " is a link to " + folder + "-disk, which "
        "does not exist.", "Connect the disk that holds what the link names, or remove the link"},
       {}, 1, [&] { EXPECT_TRUE(QFile::remove(Folder())); }},
      {"a file where its folder belongs, at the start",
       [&] {
         folderGone();
         QFile(Folder()).open(QIODevice::WriteOnly);
         place = std::make_unique<HistoryPlace>(Folder());  // no place of its own on a file
       },
       nullptr, nullptr, 1,
       {atStart + history + " cannot be opened: its folder " + folder + " is a file.", "Move that away or rename it"},
       {}, 1, [&] { EXPECT_TRUE(QFile::remove(Folder())); }},
      {"its folder cannot be made, at the start",
       [&] {
         folderGone();
         place = std::make_unique<HistoryPlace>(QFileInfo(Folder()).path());
         place->MakeFolderReadOnly();
       },
       nullptr, nullptr, 1,
       {atStart + history + " cannot be written: the file or its folder is read-only (its folder " + folder +
        " cannot be made).", "Make the file and its folder writable."},
       {}, 1, [&] { place->Restore(); }},
      {"the lock of Vxcheck on another computer, at the start",
       writeLock("4242\nVxcheck\nanother-computer\n0123456789abcdef0123456789abcdef\n\n"), nullptr, nullptr, 1,
       {"Vxcheck cannot start: Vxcheck on the computer another-computer keeps the history of validations " + path +
            ", as the file " + lock + " says",
        "Quit Vxcheck on another-computer first. If it does not run there (that computer stopped while it ran), "
        "remove the file " + lock + ", then start Vxcheck again."},
       {}, 3, removeLock},
      {"a lock that names no one, at the start", writeLock(""), nullptr, nullptr, 1,
       {"Vxcheck cannot start: the file " + lock + " marks the history of validations " + path +
            " as in use, but names no program",
        "remove the file " + lock + ", then start Vxcheck again."},
       {}, 3, removeLock},
      {"a display profile of 300 MB",
       [&] {
         ASSERT_TRUE(QFile::copy(QString::fromStdString(display), QString::fromStdString(big)));
         PadProfile(big, bigSize);
         UseProfile(big);
       },
       nullptr, nullptr, 0,
       {"The validation did not come to its end: The history of validations cannot take a run on this profile: the "
        "display profile \"" + QString::fromStdString(big) + "\" is 300 MB, and the history keeps display profiles "
        "of up to 64 MB. Validate the display against a smaller profile of it.\n\nNothing of it was kept"},
       {}, 2, nullptr, false, bigSize},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    UseProfile(display);
    place = std::make_unique<HistoryPlace>(Folder());
    {
      auto model = NewModel();
      model->SetReferenceFile(File(ReferenceFile(kColours)));
      RunMeasurement(*model);
      RunMeasurement(*model);
    }
    const std::map<std::string, std::string> earlier = Tables();
    HandOver("niffumeulb\tEnglish");  // before the disk is full
    if (fault.atStart) fault.atStart();
    const QByteArray before = Bytes();
    rows_ = -1;
    QStringList told;
    ResetPeakMemory();
    const long long held = PeakMemory();
    EXPECT_EQ(Start(fault, told), fault.code);
    if (fault.grows > 0) {
      EXPECT_LT(PeakMemory() - held, fault.grows);
    }
    holder.reset();
    place->Restore();
    place->Unfill();
    EXPECT_EQ(told.size(), fault.told.isEmpty() ? 0 : 1) << told.join("\n---\n").toStdString();
    for (const QString& part : fault.told) EXPECT_TRUE(told.value(0).contains(part)) << told.value(0).toStdString();
    if (place->Mounted() && !fault.toldOnItsOwnDisk.isEmpty())
      EXPECT_TRUE(told.value(0).contains(fault.toldOnItsOwnDisk)) << told.value(0).toStdString();
    EXPECT_TRUE(beyondScreen_.isEmpty()) << beyondScreen_.join("\n---\n").toStdString();
    beyondScreen_.clear();
    if (fault.code == 0) {  // the run's results are on screen, stored or not
      EXPECT_EQ(rows_, fault.measured ? int(kColours.size()) : 0);
      EXPECT_EQ(shown_ > 0, fault.measured);
      if (fault.measured) {
        EXPECT_NE(average_, "0.00");
      }
      const std::map<std::string, std::string> after = Tables();
      for (const auto& [table, rows] : earlier)
        if (!after.at(table).empty()) EXPECT_EQ(after.at(table).substr(0, rows.size()), rows) << table;
    } else {
      EXPECT_EQ(Bytes(), before);
    }
    if (fault.follow) {  // as the box says, and the program starts
      fault.follow();
      HandOver("niffumeulb\tEnglish");
      Fault none{};
      none.name = fault.name;
      QStringList again;
      EXPECT_EQ(Start(none, again), 0);
      EXPECT_TRUE(again.isEmpty()) << again.join("\n---\n").toStdString();
    }
    if (fault.runs >= 0) EXPECT_EQ(Rows("MeasureSequence"), fault.runs);
    failing.reset();
    place.reset();
    QDir(Folder()).removeRecursively();
    QFile::remove(QString::fromStdString(big));
  }
}

}  // namespace
