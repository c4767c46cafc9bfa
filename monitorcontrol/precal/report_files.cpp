/*
 * Writes the text files that describe a calibration run. The report grows in stages: the start
 * function creates it in the current folder, and the end or stopped function appends to it, each
 * opening and closing the file itself so that no handle is kept between them. Its sections come
 * from small writers that take an open file and read the process, its monitor or the
 * GivenBackState. The colour debug file works the other way: its handle stays open and shared
 * until it is closed. The performance data goes through the diagnostics log.
 */
#include "monitorcontrol/precal/report_files.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "colorimeter/vxsense.h"
#include "monitorcontrol/ddc/monitor_controller.h"
#include "monitorcontrol/ddc/vcp_table.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/calibration_process.h"
#include "monitorcontrol/precal/color_debug.h"
#include "monitorcontrol/precal/diag_log.h"
#include "monitorcontrol/precal/monitor_colorimetry.h"

namespace {

// A technology not yet known (-1) gets the default text, like every other code outside 0 to 3.
const char* TechnologyName(int code) {
  switch (code) {
    case 0: return "CRT Monitor";
    case 1: return "LCD Flat panel display";
    case 2: return "Rear displayed projector";
    case 3: return "Front displayed projector";
    default: return "Unknown display";
  }
}

const char* YesNo(bool on) { return on ? "yes" : "no"; }

struct ControlLine {
  int index;
  const char* name;
};
// The order here is the order of the lines in the report. The index picks the entry in the
// monitor's control table, and PhotometryControlName looks names up here as well.
const ControlLine kControlLines[8] = {
    {kVcpIndexBrightness, "Brightness"}, {kVcpIndexContrast, "Contrast"},   {kVcpIndexRedGain, "Red Gain"},
    {kVcpIndexGreenGain, "Green Gain"},  {kVcpIndexBlueGain, "Blue Gain"},  {kVcpIndexRedBias, "Red Bias"},
    {kVcpIndexGreenBias, "Green Bias"},  {kVcpIndexBlueBias, "Blue Bias"},
};

// The value printed is the one held in the control table, as in "Contrast: 70/100" for a value of
// 70 and a maximum of 100. Controls not marked present get no line.
void WriteControls(FILE* f, CVesaMonitorBase* monitor, const char* heading) {
  if (!monitor || !monitor->IsRunningDigitally()) {
    std::fputs("\n\nNon-Digital monitor\n", f);
    return;
  }
  std::fprintf(f, "\n\n%s", heading);
  const VcpControl* table = monitor->Controls();
  for (const ControlLine& line : kControlLines) {
    const VcpControl& c = table[line.index];
    if (c.present) std::fprintf(f, "%s: %d/%d\n", line.name, c.sControlValue, c.maximum);
  }
}

// The controls as a give-back left them: each with the value the monitor
// shows as far as it is known (read after the give-back, else as the
// route knows it), never the record's.
void WriteControlsLeft(FILE* f, CVesaMonitorBase* monitor, const GivenBackState& given) {
  if (!monitor || !monitor->IsRunningDigitally()) {
    std::fputs("\n\nNon-Digital monitor\n", f);
    return;
  }
  std::fputs("\n\nDigital Monitor Controls (Set Back):\n", f);
  const VcpControl* table = monitor->Controls();
  for (const ControlLine& line : kControlLines) {
    const VcpControl& c = table[line.index];
    if (!c.present) continue;
    int16_t value = 0;
    // The order matters: the value noted by the give-back wins, and ShownValue is asked only when
    // there is none. It takes the VCP code, not the table index, hence the conversion.
    if (LeftValue(given, line.index, &value) || monitor->ShownValue(GetVcpCode(line.index), &value))
      std::fprintf(f, "%s: %d/%d\n", line.name, value, c.maximum);
    else
      std::fprintf(f, "%s: not known\n", line.name);
  }
}

void WriteTargets(FILE* f, const CalibrationParametersRecord& t) {
  std::fputs("Calibration Parameters:\n", f);
  std::fprintf(f, "   Preset Name:%s\n", t.presetName);
  // Only one white is printed: a CIE colour takes precedence over a native white, and the Kelvin
  // figure is left for when neither applies. It is cut to a whole number, so 6500.7 prints as
  // 6500.
  if (t.useCieXY) {
    std::fprintf(f, "   CIE Color: X:%f Y:%f\n", t.whiteX, t.whiteY);
  } else if (KeepsNativeWhite(t)) {
    std::fputs("   Color Temp.: Native\n", f);
  } else {
    std::fprintf(f, "   Color Temp.: %d degrees Kelvin\n", static_cast<int>(t.whitePointKelvin));
  }
  if (t.nativeGamma) {
    std::fputs("   Gamma: Native\n", f);
  } else {
    std::fprintf(f, "   Gamma: %f\n", t.gamma);
  }
  std::fputs("   White Luminance: ", f);
  // The flag decides, not the number, so a luminance without its flag prints as automatic whatever
  // value the record holds.
  t.whiteLuminanceSet ? std::fprintf(f, "%f\n", t.whiteLuminance) : std::fputs("automatic\n", f);
  std::fputs("   Black Luminance: ", f);
  t.blackLuminanceSet ? std::fprintf(f, "%f\n", t.blackLuminance) : std::fputs("automatic\n", f);
}

void WriteMonitor(FILE* f, CVesaMonitorBase* monitor) {
  std::fprintf(f, "Monitor Connection: %s\n", monitor->GetController()->GetName());
  std::fprintf(f, "Running Digitally: %s\n", YesNo(monitor->IsRunningDigitally()));
  std::fprintf(f, "XML Monitor Profile Enabled: %s\n", YesNo(monitor->IsXmlProfileEnabled()));
  std::fprintf(f, "Display Technology: %s\n", TechnologyName(monitor->GetDisplayTechnology()));
  char name[64] = {};
  monitor->GetModelName(name);
  std::fprintf(f, "Display Name: %s\n", name);
  std::fprintf(f, "Display Serial #: %s\n", monitor->GetSerialNumber().c_str());
}

// The contrast the run had to lower because higher settings merge the top
// greys: a white luminance asked for that only clipping reaches is not met.
void WriteContrastLimit(FILE* f, CCalibrationProcess& process) {
  // A negative contrastClippedAt means there is no lowered contrast to report, and the section is
  // left out. With a start of 80, a contrast now of 70 and 75 found before the run, the text
  // begins "Contrast set to 70 (before the run 75): the run started at 80, and above 70 the
  // monitor clips".
  if (process.contrastClippedAt < 0) return;
  int16_t contrast = -1, before = -1;
  process.GetContrast(&contrast);
  std::fprintf(f, "\nContrast set to %d", contrast);
  if (FoundValue(process.found, kVcpIndexContrast, &before)) std::fprintf(f, " (before the run %d)", before);
  std::fprintf(f,
               ": the run started at %d, and above %d the monitor clips its top levels and the lightest greys show "
               "as white.\n",
               process.contrastClippedAt, contrast);
  const CalibrationParametersRecord* targets = process.Targets();
  // A white left automatic asks for no particular luminance, so there is no shortfall to report.
  if (targets && targets->whiteLuminanceSet)
    std::fprintf(f, "The white luminance asked for, %.1f cd/m2, is reached only by clipping; the white stays at %.1f cd/m2.\n",
                 targets->whiteLuminance, process.lastWhite.Y);
}

// A colour preset as its number and, where the preset has one, the name
// the monitor's menu gives it: "5 (6500 K)".
std::string PresetText(int value) {
  const std::string name = ColorPresetName(value);
  return std::to_string(value) + (name.empty() ? "" : " (" + name + ")");
}

void WritePresetGivenBack(FILE* f, const GivenBackState& given) {
  const int16_t wanted = PresetWanted(given);
  if (wanted < 0) return;
  const std::string text = PresetText(wanted);
  const char* as = given.presetChosen >= 0 ? "as its user chose it after the run" : "as before the run";
  // Success is judged by presetAfter alone. A negative value there can never equal the wanted
  // preset, so it counts as a failure, and the message then leaves out which preset the monitor is
  // in.
  if (given.presetAfter == wanted) {
    std::fprintf(f, "Colour preset: %s, %s.\n", text.c_str(), as);
    return;
  }
  std::fputs("The colour preset could not be set back: ", f);
  if (given.presetAfter >= 0) std::fprintf(f, "the monitor is in preset %s, ", PresetText(given.presetAfter).c_str());
  const char* name = ColorPresetName(wanted);
  std::fprintf(f, "%s %s. Choose %s again in the monitor's own menu.\n",
               given.presetChosen >= 0 ? "its user chose" : "before the run", text.c_str(),
               *name ? ("\"" + std::string(name) + "\"").c_str() : "that colour preset");
}

void WriteTableGivenBack(FILE* f, const GivenBackState& given) {
  const char* text = "The monitor's own table is as it was before the run: a run loads its table only once it has "
                     "succeeded.\n";
  // The order of the tests matters, as each relies on those before it having failed. A changed
  // table that was known but not set back gives the third text; one that was neither known nor
  // replaced by the identity gives the fourth. With no change and no identity loaded, the text set
  // above stands.
  if (given.tableChanged && given.tableSetBack) {
    text = "The monitor's own table is set back to the one it had before the run.\n";
  } else if (given.identityLoaded) {
    text = "The monitor's own table could not be read, so it could not be set back: the run had loaded its own, "
           "and the monitor is set to the identity, the table a monitor comes with.\n";
  } else if (given.tableChanged && given.tableKnown) {
    text = "The monitor's own table could not be set back to the one it had before the run: the monitor did not "
           "take it.\n";
  } else if (given.tableChanged) {
    text = "The monitor's own table could not be read, so it could not be set back, and the monitor did not take "
           "the identity in its place: it keeps the table the run left in it.\n";
  }
  std::fputs(text, f);
}

// Why a run stopped where it stopped by itself.
const char* StopCause(CCalibrationProcess* process) {
  // When both marks are set only the failed reading is named. With neither, the empty text leaves
  // the stop without a cause.
  if (process->GetFailedMeasurementMark()) return " A reading failed.";
  if (process->GetMonitorRefusedMark())
    return " The monitor did not take what the run sent it (a control, the run's table, or keeping its settings): "
           "it may no longer answer.";
  return "";
}

// What a stopped or left run gave back and what it could not.
void WriteGivenBack(FILE* f, CCalibrationProcess* process, const GivenBackState& given) {
  if (given.afterEnd)
    std::fputs("\n\nThe run ended, but its settings were left before their profile was saved: the monitor is set "
               "back as it was before the run.\n",
               f);
  else
    std::fprintf(f, "\n\nThe run stopped before its end.%s\n", StopCause(process));
  CVesaMonitorBase* monitor = process->Monitor();
  // Each of the three lists gets a line only when it has entries, for example " Red Gain 50; Blue
  // Gain 47;" after the heading.
  if (!given.setBack.empty()) {
    std::fputs("Set back as they were before the run:", f);
    for (const FoundControl& c : given.setBack) std::fprintf(f, " %s %d;", PhotometryControlName(c.index), c.value);
    std::fputs("\n", f);
  }
  if (!given.refused.empty()) {
    std::fputs("Not set back, the monitor refused them:", f);
    for (const FoundControl& c : given.refused) std::fprintf(f, " %s %d;", PhotometryControlName(c.index), c.value);
    std::fputs("\n", f);
  }
  if (!given.usersOwn.empty()) {
    std::fputs("Kept as their user set them after the run:", f);
    for (const FoundControl& c : given.usersOwn) std::fprintf(f, " %s %d;", PhotometryControlName(c.index), c.value);
    std::fputs("\n", f);
  }
  WritePresetGivenBack(f, given);
  if (monitor && monitor->CanLoadLut()) WriteTableGivenBack(f, given);
}

}  // namespace

const char* PhotometryControlName(int index) {
  for (const ControlLine& line : kControlLines) {
    if (line.index == index) return line.name;
  }
  return index == kVcpIndexColorCurveAdjust ? "Colour Curve" : "Control";
}

void WriteCalibrationReportStart(CCalibrationProcess* process) {
  // Mode "w" discards the report of an earlier run in this folder, so this has to come before the
  // functions that append.
  FILE* f = std::fopen(kCalibrationReportFile, "w");
  if (!f) return;
  const std::time_t now = std::time(nullptr);
  // ctime ends its text with a newline, so two blank lines follow the date.
  std::fprintf(f, "Calibration Report\n%s\n\n", std::ctime(&now));
  // The date and time are those of this file's compilation, so they do not move when only other
  // files are rebuilt.
  std::fprintf(f, "SW Revision not available\n (Windows)\n   Build: %s %s\n", __DATE__, __TIME__);
  CVesaMonitorBase* monitor = process->Monitor();
  if (monitor) WriteMonitor(f, monitor);
  std::fprintf(f, "Calibrator Serial # %ld\n", process->GetDeviceSerialNumber());
  std::fprintf(f, "Calibrator Type: %d\n", vxsGetCalibratorType());
  if (process->Targets()) WriteTargets(f, *process->Targets());
  if (monitor) {
    std::fprintf(f, "   Default Black: %f\n", monitor->GetDefaultBlackPoint());
    std::fprintf(f, "   Default White: %f\n", monitor->GetDefaultWhitePoint());
    std::fprintf(f, "   Default Dark Grey Level: %d\n", monitor->GetDarkGreyPoint());
  }
  WriteControls(f, monitor, "Digital Monitor Controls (Pre Calibration):\n");
  std::fputs("\n\n", f);
  std::fclose(f);
}

void WriteCalibrationReportEnd(CCalibrationProcess* process) {
  FILE* f = std::fopen(kCalibrationReportFile, "a");
  if (!f) return;
  const YxyMeasurement& white = process->nativeWhite;
  std::fprintf(f, "\n\nNew Native White: Y:%.3f x:%.3f y:%.3f\n", white.Y, white.x, white.y);
  std::fprintf(f, "Native Color Temp: %.3f\n\n\n", static_cast<double>(CalcCorrelatedColorTemperature(white.x, white.y)));
  WriteControls(f, process->Monitor(), "Digital Monitor Controls (Post Calibration):\n");
  WriteContrastLimit(f, *process);
  std::fclose(f);
}

void WriteCalibrationReportStopped(CCalibrationProcess* process, const GivenBackState& given) {
  // A run left after its end is left by its host, whose current folder
  // may be another by then.
  const bool elsewhere = given.afterEnd && !process->reportFolder.empty();
  // A stop before the end is reported in the current folder. After the end, a reportFolder of
  // "out/AB_12" gives "out/AB_12/Calibration Report.txt", and an empty one falls back to the
  // current folder.
  const std::string path =
      elsewhere ? process->reportFolder + "/" + kCalibrationReportFile : std::string(kCalibrationReportFile);
  FILE* f = std::fopen(path.c_str(), "a");
  if (!f) return;
  WriteGivenBack(f, process, given);
  WriteControlsLeft(f, process->Monitor(), given);
  std::fclose(f);
}

bool OpenColorDebugFile() {
  // An earlier debug file is closed first so that its handle is not lost when the shared one is
  // replaced. If the open below fails, the shared handle becomes null.
  CloseColorDebugFile();
  FILE* f = std::fopen(kColorDebugFileName, "w");
  SetColorDebugFile(f);
  return f != nullptr;
}

void CloseColorDebugFile() {
  if (FILE* f = ColorDebugFile()) std::fclose(f);
  // Cleared so that a second close finds no file and does not close the same handle twice.
  SetColorDebugFile(nullptr);
}

void WritePerformanceData(CCalibrationProcess* process) {
  SetDiagLogLevel(kPerformanceDataFile, kDiagLevelAll);
  DiagLogMessage(kPerformanceDataFile, "Calibrator #%ld\n", process->GetDeviceSerialNumber());
  DiagLogMessage(kPerformanceDataFile, "Data before calibration:\n");
  const ProcessState& s = process->CharacterisationCopy();
  // The loop starts after the white and the primaries, so only the greys are logged, each as Y, x
  // and y.
  for (int i = kFirstGreyPatch; i < kPreparedPatchCount; ++i) {
    DiagLogMessage(kPerformanceDataFile, "%8.5f\t%8.5f\t%8.5f\t\n", s.measured[i].Y, s.measured[i].x, s.measured[i].y);
  }
  const char* tail[] = {"\n\n", "\n\n", "\n\n", "Desired data:\n", "\n\n", "DeltaE, DeltaL, DeltaC\n", "\n\n"};
  for (const char* line : tail) DiagLogMessage(kPerformanceDataFile, "%s", line);
  const char* figures[] = {"Average DeltaE: %8.5f\n", "Peak DeltaE: %8.5f\n\n", "Average DeltaC: %8.5f\n",
                           "Peak DeltaC: %8.5f\n\n",  "Average DeltaL: %8.5f\n", "Peak DeltaL: %8.5f\n\n"};
  for (const char* line : figures) DiagLogMessage(kPerformanceDataFile, line, 0.0);
}
