#pragma once
// The text files a calibration run leaves for support: "Calibration
// Report.txt" and "Color Debug.txt" in the current folder, and the
// diagnostics log "Performance Data.txt".
class CCalibrationProcess;
struct GivenBackState;

constexpr char kCalibrationReportFile[] = "Calibration Report.txt";
constexpr char kColorDebugFileName[] = "Color Debug.txt";
constexpr char kPerformanceDataFile[] = "Performance Data.txt";

// The header, the monitor, the instrument, the targets and the controls
// before calibration; nothing when the file cannot be created.
void WriteCalibrationReportStart(CCalibrationProcess* process);
// Appends the new native white and the controls after calibration.
void WriteCalibrationReportEnd(CCalibrationProcess* process);
// Appends that the run stopped (or, after its end, was left), what the
// monitor got back and what it did not, and its controls.
void WriteCalibrationReportStopped(CCalibrationProcess* process, const GivenBackState& given);
// The name the report gives a photometry control of the control table
// ("Red Gain").
const char* PhotometryControlName(int index);
bool OpenColorDebugFile();
void CloseColorDebugFile();
void WritePerformanceData(CCalibrationProcess* process);
