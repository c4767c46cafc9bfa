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
#include <QScopeGuard>
#include <QTimer>
#include <functional>
#include <map>
#include <unistd.h>

#include "validator/main_window.h"
#include "validator/model.h"
#include "validator/program_start.h"
#include "validator/tests/history_faults.h"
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
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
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
    EXPECT_EQ(Start(fault, told), fault.code);
    holder.reset();
    place->Restore();
    place->Unfill();
    EXPECT_EQ(told.size(), fault.told.isEmpty() ? 0 : 1) << told.join("\n---\n").toStdString();
    for (const QString& part : fault.told) EXPECT_TRUE(told.value(0).contains(part)) << told.value(0).toStdString();
    if (place->Mounted() && !fault.toldOnItsOwnDisk.isEmpty())
      EXPECT_TRUE(told.value(0).contains(fault.toldOnItsOwnDisk)) << told.value(0).toStdString();
    if (fault.code == 0) {  // the run's results are on screen, stored or not
      EXPECT_EQ(rows_, int(kColours.size()));
      EXPECT_NE(average_, "0.00");
      const std::map<std::string, std::string> after = Tables();
      for (const auto& [table, rows] : earlier)
        if (!after.at(table).empty()) EXPECT_EQ(after.at(table).substr(0, rows.size()), rows) << table;
    } else {
      EXPECT_EQ(Bytes(), before);
    }
    if (fault.runs >= 0) EXPECT_EQ(Rows("MeasureSequence"), fault.runs);
    place.reset();
    QDir(Folder()).removeRecursively();
  }
}

}  // namespace
