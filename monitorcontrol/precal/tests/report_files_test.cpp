/*
 * Checks the text of the calibration report, the performance data and the colour trace written for
 * a calibration process. The fixture moves the working directory into a fresh folder, gives the
 * process a monitor and a fake calibrator and prepares it; the tests then set a few values, call
 * the writers and compare the file's text, so a change of wording, digits or line breaks there
 * shows up here.
 */
#include "monitorcontrol/precal/report_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/calibration_process.h"
#include "monitorcontrol/precal/diag_log.h"
#include "monitorcontrol/precal/tests/fake_calibrator.h"
#include "monitorcontrol/precal/tests/temp_folders.h"

namespace {

class ReportFilesTest : public TempFoldersFixture {
 protected:
  void SetUp() override {
    TempFoldersFixture::SetUp();
    previous = std::filesystem::current_path();
    std::filesystem::current_path(root);
    SetDiagLogFolder((root.string() + "/").c_str());
    selection.monitor = &monitor;
    selection.device = &device;
    selection.data = monitor.Data();
    process.SetSelection(&selection);
    process.Prepare();
  }
  void TearDown() override {
    // The working directory goes back first: Windows does not remove a folder that is a process's
    // current one, and RemoveFolders ignores the error.
    std::filesystem::current_path(previous);
    TempFoldersFixture::TearDown();
  }
  // Drops carriage returns, so the same expected text holds for CRLF and LF line ends; a file that
  // cannot be opened gives an empty string.
  std::string Text(const char* file) {
    std::string text;
    for (char c : temp_folders::ReadBytes(root / file)) {
      if (c != '\r') text.push_back(c);
    }
    return text;
  }
  std::filesystem::path previous;
  CVesaMonitorBase monitor;
  FakeCalibrator device;
  CMonitorSelection selection;
  CCalibrationProcess process;
};

TEST_F(ReportFilesTest, ANonDigitalMonitorIsSaidSoInBothPartsAndACieTargetPrintsItsXY) {
  CalibrationParametersRecord* t = process.Targets();
  t->useCieXY = 1;
  t->whiteX = 0.3127;
  t->whiteY = 0.329;
  t->whiteLuminanceSet = 1;
  t->whiteLuminance = 120;
  WriteCalibrationReportStart(&process);
  // Set between the two parts, so only the end part can print it: 0.3127 comes out as 0.313, while
  // the target's X keeps six decimals.
  process.nativeWhite = YxyMeasurement{118.5, 0.3127, 0.329, 0};
  WriteCalibrationReportEnd(&process);
  const std::string report = Text(kCalibrationReportFile);
  EXPECT_EQ(0u, report.find("Calibration Report\n"));
  EXPECT_NE(std::string::npos, report.find("Running Digitally: no\n"));
  EXPECT_NE(std::string::npos, report.find("Calibrator Serial # 4711\n"));
  EXPECT_NE(std::string::npos, report.find("   CIE Color: X:0.312700 Y:0.329000\n"));
  EXPECT_EQ(std::string::npos, report.find("Color Temp."));
  EXPECT_NE(std::string::npos, report.find("   White Luminance: 120.000000\n   Black Luminance: automatic\n"));
  const size_t first = report.find("\n\nNon-Digital monitor\n");
  ASSERT_NE(std::string::npos, first);
  EXPECT_NE(std::string::npos, report.find("\n\nNon-Digital monitor\n", first + 1));
  EXPECT_NE(std::string::npos, report.find("New Native White: Y:118.500 x:0.313 y:0.329\nNative Color Temp: 6500.000\n"));
  EXPECT_EQ(std::string::npos, report.find("Brightness:"));
}

TEST_F(ReportFilesTest, PerformanceDataEndsWithEmptyHeadingsAndZeroFigures) {
  // Entry 4 is expected as the first row under the heading, without its fourth value, 0.39.
  process.CharacterisationCopy().measured[4] = YxyMeasurement{0.25, 0.3, 0.31, 0.39};
  WritePerformanceData(&process);
  const std::string text = Text(kPerformanceDataFile);
  EXPECT_NE(std::string::npos, text.find("Calibrator #4711\nData before calibration:\n 0.25000\t 0.30000\t 0.31000\t\n"));
  const std::string end =
      "Desired data:\n\n\nDeltaE, DeltaL, DeltaC\n\n\nAverage DeltaE:  0.00000\nPeak DeltaE:  0.00000\n\n"
      "Average DeltaC:  0.00000\nPeak DeltaC:  0.00000\n\nAverage DeltaL:  0.00000\nPeak DeltaL:  0.00000\n\n";
  // A shorter file would wrap the unsigned subtraction below.
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(end, text.substr(text.size() - end.size()));
}

TEST_F(ReportFilesTest, TheTraceFileIsWrittenOnlyWhileOpen) {
  ASSERT_TRUE(OpenColorDebugFile());
  process.Prepare();
  YxyMeasurement m{};
  ASSERT_TRUE(process.MeasureOnScreen(&m));
  CloseColorDebugFile();
  // Measuring still succeeds with the trace closed; the single expected line shows that it added
  // nothing.
  ASSERT_TRUE(process.MeasureOnScreen(&m));
  EXPECT_EQ("vxscmTakeYxyMeasurement (Yxy) 100.000000 0.312700 0.329000 \n", Text(kColorDebugFileName));
}

}  // namespace
