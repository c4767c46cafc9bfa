#pragma once
// The text files a calibration run leaves for support: "Calibration
// Report.txt" and "Color Debug.txt" in the current folder, and the
// diagnostics log "Performance Data.txt".
class CCalibrationProcess;

constexpr char kCalibrationReportFile[] = "Calibration Report.txt";
constexpr char kColorDebugFileName[] = "Color Debug.txt";
constexpr char kPerformanceDataFile[] = "Performance Data.txt";

// The header, the monitor, the instrument, the targets and the controls
// before calibration; nothing when the file cannot be created.
void WriteCalibrationReportStart(CCalibrationProcess* process);
// Appends the new native white and the controls after calibration.
void WriteCalibrationReportEnd(CCalibrationProcess* process);
// Appends that the run stopped and the controls the monitor got back.
void WriteCalibrationReportStopped(CCalibrationProcess* process);
bool OpenColorDebugFile();
void CloseColorDebugFile();
void WritePerformanceData(CCalibrationProcess* process);
