// The program a user starts, as a separate process: a hand-over file, a
// reference file in the working folder and the suite's profile on the
// virtual display; it measures the virtual display through the instrument
// stand-in and reports what its windows show.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "validator/tests/test_profiles.h"

namespace {

class VxcheckRunTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"tmp", "data", "config", "work", "pictures"}) QDir(dir_.path()).mkpath(folder);
    QFile::setPermissions(dir_.filePath("tmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    profile_ = dir_.filePath("work/display.icc");
    WriteDisplayProfile(profile_.toStdString(), 2.1);
    StampSuiteCreator(profile_.toStdString());
    QFile reference(dir_.filePath("work/Reference.txt"));
    ASSERT_TRUE(reference.open(QIODevice::WriteOnly));
    reference.write(
        "CGATS.17\nBEGIN_DATA_FORMAT\nSample_Name RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n"
        "P1 255 0 0\nP2 0 255 0\nP3 0 0 255\nP4 128 128 128\nEND_DATA\n");
  }
  void HandOver() {
    QFile file(dir_.filePath("tmp/.MDevice"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("niffumeulb\tEnglish");
  }
  // Runs the program to its end; returns its exit code.
  int Run(const QStringList& arguments) {
    QProcess run;
    Prepare(run);
    run.start(QCoreApplication::applicationDirPath() + "/Vxcheck", arguments);
    EXPECT_TRUE(run.waitForFinished(120000));
    output_ = QString::fromLocal8Bit(run.readAllStandardOutput());
    errors_ = QString::fromLocal8Bit(run.readAllStandardError());
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1000;
  }
  void Prepare(QProcess& run) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", dir_.filePath("tmp"));
    env.insert("XDG_RUNTIME_DIR", dir_.filePath("tmp"));
    env.insert("XDG_DATA_HOME", dir_.filePath("data"));
    env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
    env.insert("VXCHECK_DISPLAY_PROFILE", profile_);
    // The colorimeter reads the screen's centre, its readings scattering as
    // stated, over a tenth of its integration time.
    env.insert("ORVIXIO_SIMULATION", "devices = display; repeatability = stated; reading_time = 0.1");
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(dir_.filePath("work"));
  }
  QString Picture(const char* name) const { return dir_.filePath(QString("pictures/") + name); }

  QTemporaryDir dir_;
  QString profile_;
  QString output_, errors_;
};

// Unwatched (a self-test) the reason goes to the error output only.
TEST_F(VxcheckRunTest, WithoutAHandOverFileTheProgramEndsWithMinusOne) {
  EXPECT_EQ(Run({"--selftest"}), 255);  // -1 as the process's exit status
  EXPECT_TRUE(errors_.contains("found no such hand-over")) << errors_.toStdString();
}

// While one Vxcheck runs, another start is turned away with the reason;
// one that ended without freeing the history leaves no hold on it.
TEST_F(VxcheckRunTest, OneVxcheckAtATime) {
  QProcess first;
  Prepare(first);
  HandOver();
  first.start(QCoreApplication::applicationDirPath() + "/Vxcheck", QStringList());  // waits for a person
  const QString hold = dir_.filePath("data/Norvane/VxcheckDatabase.vcsqlite.lock");
  for (int i = 0; i < 6000 && !QFile::exists(hold) && first.state() != QProcess::NotRunning; ++i)
    first.waitForFinished(10);
  ASSERT_TRUE(QFile::exists(hold)) << first.readAllStandardError().toStdString();
  HandOver();
  EXPECT_EQ(Run({"--selftest"}), 1);
  EXPECT_TRUE(errors_.contains("Vxcheck is running already")) << errors_.toStdString();
  first.kill();
  ASSERT_TRUE(first.waitForFinished(30000));
  HandOver();
  EXPECT_EQ(Run({"--selftest"}), 0) << output_.toStdString() << errors_.toStdString();
}

TEST_F(VxcheckRunTest, MeasuresTheVirtualDisplayAndKeepsTheHistory) {
  const QStringList arguments = {"--selftest", dir_.filePath("pictures")};
  HandOver();
  ASSERT_EQ(Run(arguments), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("answered \"Display type?\"")) << output_.toStdString();
  EXPECT_TRUE(output_.contains("1 runs in the trend graph")) << output_.toStdString();
  HandOver();  // the file is taken once per start
  ASSERT_EQ(Run(arguments), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("profile \"display.icc\", instrument \"Orvix Display\", 4 result rows"))
      << output_.toStdString();
  EXPECT_TRUE(output_.contains("2 runs in the trend graph")) << output_.toStdString();
  // The virtual panel follows its profile closely: a small average.
  const QString average = output_.section("average dE2000 ", 1).section(',', 0, 0);
  EXPECT_LT(average.toDouble(), 2.0) << output_.toStdString();
  const QImage main(Picture("mainwindow.png")), measure(Picture("measurewindow.png")), graph(Picture("trendgraph.png"));
  EXPECT_GE(main.width(), 1000);
  EXPECT_EQ(measure.size(), QSize(471, 532));
  EXPECT_FALSE(graph.isNull());
  // The fourth colour shown is the reference file's red, over the patch area.
  EXPECT_EQ(measure.pixelColor(235, 330), QColor(255, 0, 0));
}

}  // namespace
