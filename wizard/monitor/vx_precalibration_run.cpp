#include "wizard/monitor/vx_precalibration_run.h"

#include <chrono>
#include <string>
#include <thread>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_text_writer.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_tarvik_device.h"
#include "wizard/monitor/vx_monitor_targets.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"
#include "wizard/monitor/vx_vxtune.h"

namespace {

TVxPrecalibrationHost* g_host = nullptr;
QsaMeasData* g_patches = nullptr;   // 'RGB ': the patches shown
QsaMeasData* g_readings = nullptr;  // 'Yxy ': the values measured
bool g_ended = true;
bool g_saturated = false;  // a measurement of the run found the sensor saturated
int g_asked = 0;     // what the last question before leaving said the monitor will not get back
int g_foretold = 0;  // what of it the give-back after that question, answered Yes, leaves untold

void Append(QsaMeasData** set, icColorSpaceSignature space, double a, double b, double c) {
  if (!*set) *set = QsaMeasDataNew(space, 0, 0);
  const double values[10] = {a, b, c};
  if (*set && QsaMeasDataGrow(*set, 1) == kQsaOk) QsaMeasDataAppendPatch(*set, values);
}

void DropRecords() {
  QsaMeasDataFree(g_patches);
  QsaMeasDataFree(g_readings);
  g_patches = g_readings = nullptr;
}

void SaveRecords() {
  if (!g_patches || !g_readings) return;
  char folder[1024] = {};
  VxVxtune().getOutputFilesPath(folder, sizeof folder);
  QsaMeasDataSaveFile(g_readings, g_patches, (std::string(folder) + "DDCMeasurements.txt").c_str());
}

constexpr int32_t kTextPresetNotBack = 93570, kTextControlsNotBack = 93571, kTextTableNotBack = 93572,
                  kTextTableNotTaken = 93573, kTextIdentityNotTaken = 93574;
constexpr int32_t kTextGivenBack = 90074, kTextGivenBackButPreset = 93576, kTextGivenBackButTable = 93577,
                  kTextGivenBackButBoth = 93578;
constexpr int kTableNotBackBits = kVxtuneNotBackTable | kVxtuneNotBackTableKnown | kVxtuneNotBackTableKept;

// A language file's text (empty when it has none), and that text with
// every "%s" replaced by value (it is never used as a format).
std::string StringText(int32_t id) {
  const char* text = QsaGetString(id);
  return text ? text : "";
}

std::string WithEveryValue(std::string text, const std::string& value) {
  for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + value.size()))
    text.replace(at, 2, value);
  return text;
}

// What became of the monitor's own table where it is not back.
int32_t TableNotBackText(int notBack) {
  if (notBack & kVxtuneNotBackTableKnown) return kTextTableNotTaken;
  return notBack & kVxtuneNotBackTableKept ? kTextIdentityNotTaken : kTextTableNotBack;
}

// What leaving will not set back, as foretold, in the question's words.
int32_t LeavingText(int foretold) {
  const bool preset = foretold & kVxtuneNotBackPreset, table = foretold & kVxtuneNotBackTable;
  if (preset) return table ? kTextGivenBackButBoth : kTextGivenBackButPreset;
  return table ? kTextGivenBackButTable : kTextGivenBack;
}

// What a give-back did not set back less what the question before it
// foretold: the preset, and the table where it went as foretold.
int NotForetold(int notBack, int foretold) {
  if (foretold & kVxtuneNotBackPreset) notBack &= ~kVxtuneNotBackPreset;
  if ((notBack & kTableNotBackBits) == (foretold & kTableNotBackBits)) notBack &= ~kTableNotBackBits;
  return notBack;
}

void AddSentence(std::string* note, const std::string& sentence) {
  if (!sentence.empty()) *note += (note->empty() ? "" : " ") + sentence;
}

QsaStatus ReadYxy(double* out) {
  TTarvikDevice* device = VxGetCurrentDevice(true);
  if (!device) return kQsaNoDevice;
  const QsaStatus status = device->TriggerMeasurement();
  if (status != kQsaOk) return status;
  if (!device->PollKey()) return kQsaDeviceCallFailed;
  return device->ReadColor(kQsaSigYxy, out);
}

}  // namespace

void VxSetPrecalibrationHost(TVxPrecalibrationHost* host) { g_host = host; }

TVxPrecalibrationHost* VxPrecalibrationHost() { return g_host; }

void VxRegisterPrecalibration(const TVxMonitorWizardData& data) {
  VxLoadVxtune();
  const VxtuneEntryPoints& vxtune = VxVxtune();
  vxtune.setFunctionPointers(VxPrecalibrationShowPatch, nullptr, nullptr, VxPrecalibrationFinished,
                             VxPrecalibrationMeasure);
  // The display's own white is kept, not the one an earlier run measured.
  const double kelvin = data.whitePointSelection == kVxWhiteNative ? kVxtuneNativeWhite : data.kelvin;
  vxtune.setParameters(data.gamma, kelvin, data.useTargetLuminance ? 1 : 0, data.targetLuminance);
}

bool VxStartPrecalibration() {
  if (!VxVxtune().startPrecalibration()) return false;
  g_ended = false;
  g_saturated = false;
  g_asked = g_foretold = 0;
  return true;
}

bool VxEndPrecalibration(uint32_t timeoutMs) {
  g_host = nullptr;
  if (g_ended) return true;
  const VxtuneEntryPoints& vxtune = VxVxtune();
  vxtune.cancelPrecalibration();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!g_ended && std::chrono::steady_clock::now() < deadline) {
    if (!vxtune.executeNextStep()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return g_ended;
}

bool VxPrecalibrationEnded() { return g_ended; }

bool VxPrecalibrationSaturated() { return g_saturated; }

void VxGivePrecalibrationBack() { VxVxtune().cancelPrecalibration(); }

std::string VxLeavingNote() {
  char controls[512] = {}, preset[512] = {};
  const int notBack = VxVxtune().getNotGivenBack(controls, preset, int(sizeof controls));
  // Only a table unknown, with the identity in its place, is foretold.
  g_asked = notBack & kVxtuneNotBackPreset;
  if ((notBack & kTableNotBackBits) == kVxtuneNotBackTable) g_asked |= kVxtuneNotBackTable;
  return WithEveryValue(StringText(LeavingText(g_asked)), preset);
}

void VxLeavingAnswered(bool agreed) {
  g_foretold = agreed ? g_asked : 0;
  g_asked = 0;
}

std::string VxNotGivenBackNote() {
  char controls[512] = {}, preset[512] = {};
  const int notBack = NotForetold(VxVxtune().getNotGivenBack(controls, preset, int(sizeof controls)), g_foretold);
  g_foretold = 0;
  std::string note;
  if (notBack & kVxtuneNotBackPreset) AddSentence(&note, WithEveryValue(StringText(kTextPresetNotBack), preset));
  if (notBack & kVxtuneNotBackControls) AddSentence(&note, WithEveryValue(StringText(kTextControlsNotBack), controls));
  if (notBack & kVxtuneNotBackTable) AddSentence(&note, StringText(TableNotBackText(notBack)));
  return note;
}

void VxTellNotGivenBack(void* owner) {
  const std::string note = VxNotGivenBackNote();
  if (!note.empty()) QsaMessageBox(note.c_str(), kQsaBoxInformation, nullptr, owner, 0);
}

void VxPrecalibrationShowPatch(int red, int green, int blue) {
  const QsaRGB colour{uint8_t(red & 0xFF), uint8_t(green & 0xFF), uint8_t(blue & 0xFF)};
  if (!g_host || !g_host->ShowPrecalibrationPatch(colour)) return;
  Append(&g_patches, kQsaSigRGB, colour.red, colour.green, colour.blue);
}

void VxPrecalibrationFinished(int result) {
  g_ended = true;
  if (g_host) g_host->PrecalibrationFinished(result);
  SaveRecords();
  DropRecords();
}

int VxPrecalibrationMeasure(double* Y, double* x, double* y) {
  if (!g_host) return 0;
  g_host->PrepareMeasurement();
  double Yxy[3] = {};
  const QsaStatus status = ReadYxy(Yxy);
  if (status == kQsaSensorSaturated) g_saturated = true;
  if (status != kQsaOk) return 0;
  *Y = Yxy[0];
  *x = Yxy[1];
  *y = Yxy[2];
  Append(&g_readings, kQsaSigYxy, *Y, *x, *y);
  g_host->PrecalibrationMeasured();
  return 1;
}

const QsaMeasData* VxPrecalibrationPatches() { return g_patches; }

const QsaMeasData* VxPrecalibrationReadings() { return g_readings; }
