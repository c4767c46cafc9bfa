#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <future>

#include "metrics/utilities/exceptions.h"
#include "validator/database_thread.h"
#include "validator/tests/history_faults.h"
#include "validator/tests/test_profiles.h"
#include "validator/tests/validator_fixture.h"

using Norvane::Ochra::KvColorVector;
using Norvane::Ochra::KvMeasureConditions;
using Norvane::Utilities::Exceptions::RuntimeException;
using Norvane::Utilities::FileSystem::File;

namespace {

KvColorVector Emission(float x, float y, float z) {
  KvMeasureConditions c;
  c.SetMeasureCondition("ColorSpaceDescription.Type", "CIEXYZ");
  c.SetMeasureCondition("Colorimetric.Illumination", "Emission");
  c.SetMeasureCondition("Colorimetric.Observer", "TwoDegree");
  return KvColorVector(x, y, z, c);
}

class DatabaseTest : public ValidatorFixture {
 protected:
  MeasureSequence Sequence() {
    MeasureSequence s(File(ProfilePath()), "OrvixDisplay/7");
    s.SetWhitePoint(Emission(285.0f, 300.0f, 326.0f));
    s.SetBlackPoint(Emission(0.29f, 0.3f, 0.33f));
    return s;
  }
  std::string OpenFailure() {
    try {
      DatabaseThread db;
    } catch (const RuntimeException& e) {
      return e.GetStandardMessage();
    }
    return "none";
  }
  void Prepare(const std::string& statements) {
    QDir().mkpath(QFileInfo(QString::fromStdString(DatabasePath())).path());
    Sql(statements);
  }
  // The history as the version before this one wrote it (sqlite3 runs its
  // creation script, which kept the display profile as hexadecimal text)
  // with a run of one colour on the profile, stored as that version stored
  // it; and, where asked, the same profile's bytes stored again beside it
  // with a run of their own, as the version after it did.
  void WriteEarlierHistory(bool storedAgain) {
    QFile script(QString(SUITE_TEST_DIR) + "/CreateDatabase.sql");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QString schema = QString::fromUtf8(script.readAll());
    ASSERT_EQ(schema.count("Profile BLOB NOT NULL"), 1);
    schema.replace("Profile BLOB NOT NULL", "Profile TEXT NOT NULL");
    QFile file(QString::fromStdString(ProfilePath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
    const auto run = [&](const std::string& encoded) {
      return "INSERT INTO ICCProfile (Name, MD5Hash, Profile) VALUES ('display.icc', '" + digest.toStdString() +
             "', " + encoded + ");"
             "INSERT INTO ColorVector (ColorSpace, Illumination, Observer, Value0, Value1, Value2) VALUES "
             "('CIEXYZ', 'Emission', 'TwoDegree', 285, 300, 326), "
             "('CIEXYZ', 'Emission', 'TwoDegree', 0.29, 0.3, 0.33), "
             "('RGB', NULL, NULL, 200, 20, 30), ('CIELab', 'Emission', 'TwoDegree', 50, 40, 20), "
             "('CIEXYZ', 'Emission', 'TwoDegree', 80, 50, 20);"
             "INSERT INTO MeasureSequence (CreationDateTime, ICCProfileID, Instrument, AverageDeltaE, "
             "AverageDeltaE2000, WhitePointTristimulusID, BlackPointTristimulusID) "
             "SELECT datetime('now', 'localtime', '-1 day'), "
             "max(ID), 'OrvixDisplay/7', 2.5, 1.25, (SELECT max(ID) - 4 FROM ColorVector), "
             "(SELECT max(ID) - 3 FROM ColorVector) FROM ICCProfile;"
             "INSERT INTO Sample (MeasureSequenceID, DisplayedRGBColorVectorID, TargetLabColorVectorID, "
             "MeasuredXYZColorVectorID, DeltaE, DeltaE2000) SELECT (SELECT max(ID) FROM MeasureSequence), max(ID) - 2, "
             "max(ID) - 1, max(ID), 2.5, 1.25 FROM ColorVector;";
    };
    const std::string bytes = "readfile('" + ProfilePath() + "')";
    Prepare(schema.toStdString() + run("lower(hex(" + bytes + "))") + (storedAgain ? run(bytes) : std::string()));
  }
};

TEST_F(DatabaseTest, FirstStartCreatesTheDatabaseFromTheScript) {
  { DatabaseThread db; }
  EXPECT_EQ(Sql("SELECT Value FROM Information WHERE InfoKey = 'DBVersion'"), "2006010602");
  EXPECT_EQ(Sql("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"),
            "ColorVector\nICCProfile\nInformation\nMeasureSequence\nSample");
  EXPECT_EQ(OpenFailure(), "none");  // a second start finds it
}

TEST_F(DatabaseTest, WrongOrMissingVersionsAreRefused) {
  const struct {
    const char* value;
    const char* error;
  } cases[] = {{"2006010601", "Invalid DB version"},
               {"2006010603", "Invalid DB version"},
               {"'abc'", "Invalid DB version"},
               {nullptr, "Invalid DB"}};
  for (const auto& c : cases) {
    QFile::remove(QString::fromStdString(DatabasePath()));
    std::string setup = "CREATE TABLE Information (InfoKey TEXT, Value TEXT);";
    if (c.value) setup += std::string("INSERT INTO Information VALUES ('DBVersion', ") + c.value + ");";
    Prepare(setup);
    EXPECT_EQ(OpenFailure(), c.error) << (c.value ? c.value : "empty");
  }
}

// The history keeps the profile with the run; a larger one than it takes
// (the run refuses it before measuring; here its file grew since) leaves
// no row behind and names the cause.
TEST_F(DatabaseTest, AProfileLargerThanTheHistoryKeepsIsNotStored) {
  const std::string big = QFileInfo(QString::fromStdString(ProfilePath())).dir().filePath("big.icc").toStdString();
  ASSERT_TRUE(QFile::copy(QString::fromStdString(ProfilePath()), QString::fromStdString(big)));
  PadProfile(big, kLargestStoredProfile + 1);
  MeasureSequence run(File(big), "OrvixDisplay/7");
  run.SetWhitePoint(Emission(285.0f, 300.0f, 326.0f));
  run.SetBlackPoint(Emission(0.29f, 0.3f, 0.33f));
  DatabaseThread db;
  try {
    db.StoreSequence(run);
    ADD_FAILURE() << "stored";
  } catch (const HistoryError& e) {
    EXPECT_EQ(e.GetFault(), HistoryFault::TooLarge);
    EXPECT_STREQ(e.GetStandardMessage(),
                 "the display profile \"big.icc\" is 65 MB, and the history keeps display profiles of up to 64 MB");
  }
  EXPECT_EQ(run.GetId(), -1);
  EXPECT_EQ(Rows("ICCProfile"), 0);
  EXPECT_EQ(Rows("MeasureSequence"), 0);
}

TEST_F(DatabaseTest, CommandFailuresReachTheCallerAndTheThreadGoesOn) {
  DatabaseThread db;
  EXPECT_THROW(db.ExecuteCommand([] { throw 7; }), RuntimeException);
  try {
    db.ExecuteCommand([] { throw std::logic_error("x"); });
  } catch (const RuntimeException& e) {
    EXPECT_STREQ(e.GetStandardMessage(), "unknown");
  }
  try {
    db.ExecuteCommand([] { throw RuntimeException("Data not found", ""); });
  } catch (const RuntimeException& e) {
    EXPECT_STREQ(e.GetStandardMessage(), "Data not found");
  }
  EXPECT_EQ(db.LoadSequence(99), nullptr);
}

TEST_F(DatabaseTest, GrowingSequenceAddsOnlyItsNewSamples) {
  DatabaseThread db;
  MeasureSequence s = Sequence();
  db.StoreSequence(s);
  EXPECT_GT(s.GetId(), 0);
  EXPECT_EQ(s.GetCreationDateTime().size(), 19u);
  EXPECT_EQ(Rows("ColorVector"), 2);
  EXPECT_EQ(Rows("Sample"), 0);
  for (int n = 1; n <= 3; ++n) {
    s.AddSample(RGBTriple{uint8_t(50 * n), 20, 30}, Emission(40.0f * n, 42.0f * n, 30.0f * n));
    db.StoreSequence(s);
    EXPECT_EQ(Rows("Sample"), n);
    EXPECT_EQ(Rows("ColorVector"), 2 + 3 * n);
    EXPECT_NEAR(std::stod(Sql("SELECT AverageDeltaE2000 FROM MeasureSequence")), s.GetAverageDeltaE2000(), 1e-3);
  }
  const auto loaded = db.LoadSequence(s.GetId());
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->GetSamples().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded->GetSamples()[i].displayed, s.GetSamples()[i].displayed);
    EXPECT_NEAR(loaded->GetSamples()[i].deltaE2000, s.GetSamples()[i].deltaE2000, 1e-4);
  }
  EXPECT_EQ(loaded->GetInstrument(), "OrvixDisplay/7");
  EXPECT_EQ(loaded->GetProfile().bytes, s.GetProfile().bytes);
}

TEST_F(DatabaseTest, RunsOfOneProfileShareItsRow) {
  DatabaseThread db;
  MeasureSequence a = Sequence(), b = Sequence();
  db.StoreSequence(a);
  db.StoreSequence(b);
  EXPECT_EQ(Rows("ICCProfile"), 1);
  EXPECT_EQ(Rows("MeasureSequence"), 2);
  EXPECT_EQ(Sql("SELECT MD5Hash FROM ICCProfile").size(), 32u);
}

// A history of the version before keeps each profile as hexadecimal text:
// it opens with all its runs, and the first run on that profile now turns
// the text into the bytes in place, so that the history keeps one copy of
// it, which all the runs share (sqlite3 counts the rows).  A history that
// the version after it had given a second copy (the bytes beside the
// text) is brought back to one the same way.
TEST_F(DatabaseTest, AnEarlierHistoryKeepsOneCopyOfEachProfile) {
  QFile file(QString::fromStdString(ProfilePath()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string bytes = file.readAll().toStdString();
  for (const bool storedAgain : {false, true}) {
    SCOPED_TRACE(storedAgain ? "with a second copy" : "as the version before left it");
    QFile::remove(QString::fromStdString(DatabasePath()));
    WriteEarlierHistory(storedAgain);
    const int earlier = storedAgain ? 2 : 1;
    ASSERT_EQ(Rows("ICCProfile"), earlier);
    DatabaseThread db;
    ASSERT_EQ(db.GetHistory(HistoryViewModeYear()).size(), earlier);
    MeasureSequence next = Sequence();
    db.StoreSequence(next);
    EXPECT_EQ(Sql("SELECT COUNT(*), typeof(Profile), length(Profile) FROM ICCProfile"),
              "1|blob|" + std::to_string(bytes.size()));
    EXPECT_EQ(Sql("SELECT COUNT(*), COUNT(DISTINCT ICCProfileID) FROM MeasureSequence"),
              std::to_string(earlier + 1) + "|1");
    for (const HistoryDataPoint& run : db.GetHistory(HistoryViewModeYear())) {
      const auto loaded = db.LoadSequence(run.id);
      ASSERT_NE(loaded, nullptr);
      EXPECT_EQ(loaded->GetProfile().bytes, bytes);
      EXPECT_EQ(loaded->GetSamples().size(), run.id == next.GetId() ? 0u : 1u);
    }
    MeasureSequence after = Sequence();
    db.StoreSequence(after);
    EXPECT_EQ(Rows("ICCProfile"), 1);
  }
}

TEST_F(DatabaseTest, MissingPointsCannotBeLoaded) {
  DatabaseThread db;
  MeasureSequence s = Sequence();
  db.StoreSequence(s);
  Sql("DELETE FROM ColorVector");
  EXPECT_THROW(db.LoadSequence(s.GetId()), RuntimeException);
}

TEST_F(DatabaseTest, HistoryWindowIncludesItsStartAndExcludesItsEnd) {
  DatabaseThread db;
  const char* times[] = {"2026-12-06 23:59:59", "2026-12-07 00:00:00", "2026-12-13 23:59:59", "2026-12-14 00:00:00"};
  for (const char* t : times) {
    MeasureSequence s = Sequence();
    db.StoreSequence(s);
    Sql("UPDATE MeasureSequence SET CreationDateTime = '" + std::string(t) + "' WHERE ID = " +
        std::to_string(s.GetId()));
  }
  const HistoryViewModeWeek week(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
  const auto history = db.GetHistory(week);
  ASSERT_EQ(history.size(), 2);
  EXPECT_EQ(history[0].creationDateTime, "2026-12-07 00:00:00");
  EXPECT_EQ(history[1].creationDateTime, "2026-12-13 23:59:59");
  db.DeleteSequence(history[0].id);
  EXPECT_EQ(db.GetHistory(week).size(), 1);
  EXPECT_NE(db.LoadSequence(history[0].id), nullptr);
}

TEST_F(DatabaseTest, CallersOnTwoThreadsTakeTurns) {
  DatabaseThread db;
  MeasureSequence a = Sequence(), b = Sequence();
  auto other = std::async(std::launch::async, [&] { db.StoreSequence(a); });
  db.StoreSequence(b);
  other.get();
  EXPECT_NE(a.GetId(), b.GetId());
  EXPECT_EQ(Rows("MeasureSequence"), 2);
}

// Every read of each command that the disk fails (the start's checks, a
// store, a load, the runs of a window, a delete) is the disk's error,
// though SQLite reports most of them as a malformed file: the history is
// sound, as a fresh read finds.  Nothing of the failed command is left,
// and the command goes through when it is tried again.  Each command
// reads every page it needs: another program wrote the history since.
TEST_F(DatabaseTest, EveryReadTheDiskFailsIsItsErrorAndPasses) {
  auto db = std::make_unique<DatabaseThread>();
  int last = 0;
  const auto store = [&] {
    MeasureSequence run = Sequence();
    run.AddSample(RGBTriple{50, 20, 30}, Emission(40.0f, 42.0f, 30.0f));
    db->StoreSequence(run);
    last = run.GetId();
  };
  for (int i = 0; i < 3; ++i) store();
  const int first = last - 2;
  const HistoryViewModeYear year;
  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"start",
       [&] {
         db.reset();
         db = std::make_unique<DatabaseThread>();
       }},
      {"store", store},
      {"load", [&] { EXPECT_EQ(db->LoadSequence(first)->GetSamples().size(), 1u); }},
      {"history", [&] { EXPECT_EQ(db->GetHistory(year).size(), Rows("MeasureSequence", "Deleted = 'false'")); }},
      {"delete", [&] { db->DeleteSequence(first); }},
  };
  int written = 0;
  const auto writtenElsewhere = [&] { Sql("PRAGMA user_version = " + std::to_string(++written)); };
  const auto rows = [&] {
    return Sql("SELECT * FROM MeasureSequence; SELECT * FROM Sample; SELECT ID FROM ICCProfile");
  };
  for (const auto& [name, command] : commands) {
    writtenElsewhere();
    int reads = 0;
    {
      FailedRead count(DatabasePath());
      command();
      reads = count.Reads();
    }
    EXPECT_GT(reads, 0) << name;
    for (int read = 1; read <= reads; ++read) {
      SCOPED_TRACE(std::string(name) + ", read " + std::to_string(read));
      writtenElsewhere();
      const std::string before = rows();
      {
        FailedRead failing(DatabasePath(), read);
        try {
          command();
          ADD_FAILURE() << "went through";
        } catch (const HistoryError& e) {
          EXPECT_EQ(e.GetFault(), HistoryFault::ReadFailed) << e.GetStandardMessage();
        }
        EXPECT_TRUE(failing.Failed());
      }
      EXPECT_EQ(rows(), before);
      command();
    }
  }
  EXPECT_EQ(Sql("PRAGMA integrity_check"), "ok");
}

}  // namespace

