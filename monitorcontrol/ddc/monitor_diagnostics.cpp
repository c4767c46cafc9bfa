// "MonDiagnostics.txt": one block per display of the desktop.
#include <cstring>

#include "monitorcontrol/ddc/monitor_manager.h"
#include "monitorcontrol/precal/diag_log.h"

namespace {

// Each text brings its own line break, because the format it is inserted into has none. An
// unlisted value still ends the line.
const char* DdcSupportText(int support) {
  switch (support) {
    case kDdcNotSupported: return "Not supported\n";
    case kDdcEnabled: return "Enabled\n";
    case kDdcGetRangeFailed: return "Disabled - Display failed GETRANGE command\n";
    default: return "\n";
  }
}

// These texts also carry the line break, so the caller's format must not add another.
const char* TechnologyText(int technology) {
  switch (technology) {
    case kTechnologyCrt: return " CRT\n";
    case kTechnologyLcd: return " LCD\n";
    case kTechnologyRearProjector: return " Projector (rear)\n";
    case kTechnologyFrontProjector: return " Projector (front)\n";
    default: return " Unknown\n";
  }
}

// The text goes in as an argument and not as the format, so a percent sign in a monitor name or
// serial number is printed as it is.
void Line(const char* format, const char* text) { DiagLogMessage(kDiagnosticsFile, format, text); }

// ReadControls runs first so that the array holds the monitor's current state. A control marked
// present is printed as current value and maximum, such as 50/100; the others are listed as not
// available instead of being left out.
void WriteControls(CVesaMonitorBase* m) {
  static const struct {
    int index;
    const char* name;
  } kControls[] = {{kVcpIndexBrightness, "Brightness"}, {kVcpIndexContrast, "Contrast"},
                   {kVcpIndexRedGain, "Red Gain"},      {kVcpIndexGreenGain, "Green Gain"},
                   {kVcpIndexBlueGain, "Blue Gain"},    {kVcpIndexRedBias, "Red Bias"},
                   {kVcpIndexGreenBias, "Green Bias"},  {kVcpIndexBlueBias, "Blue Bias"}};
  m->ReadControls();
  DiagLogMessage(kDiagnosticsFile, "   Digital Monitor Controls:\n");
  for (const auto& c : kControls) {
    const VcpControl& control = m->Controls()[c.index];
    if (control.present) {
      DiagLogMessage(kDiagnosticsFile, "     %s: %d/%d\n", c.name, control.sControlValue, control.maximum);
    } else {
      DiagLogMessage(kDiagnosticsFile, "     %s control not available\n", c.name);
    }
  }
}

void WriteExtendedInformation(CVesaMonitorBase* m) {
  DiagLogMessage(kDiagnosticsFile, "\nExtended Information:\n");
  EdidInfo info{};
  // The block is parsed into a local structure only to learn whether it is valid; the parsed
  // fields are not used, and the raw bytes are what gets logged.
  if (ParseEdid(m->GetEdid(), &info) == kEdidParsed) {
    DiagLogMessage(kDiagnosticsFile, "   EDID Dump:\n");
    DiagLogHexDump(kDiagnosticsFile, m->GetEdid(), kEdidBlockSize);
  } else {
    DiagLogMessage(kDiagnosticsFile, "   Error: No valid EDID information\n");
  }
  const int length = m->GetCapabilityLength();
  // Text that was parsed is dumped, and so is text that was received although digital operation is
  // disabled, since it may show why. The length is tested before the first character is looked at.
  if (m->AreCapabilitiesParsed() || (m->IsDigitalDisabled() && length > 0 && m->GetCapabilityText()[0])) {
    DiagLogMessage(kDiagnosticsFile, "\n   Capabilities Dump:\n");
    DiagLogHexDump(kDiagnosticsFile, reinterpret_cast<const uint8_t*>(m->GetCapabilityText()), length);
  } else {
    DiagLogMessage(kDiagnosticsFile, "\n   Warning: No valid Monitor Capability information\n");
  }
}

}  // namespace

// Writes one block per desktop monitor. A monitor without a controller or an adapter ends the
// report with false, and the displays after it get no block. An empty desktop gives just the two
// counts and true.
bool CMonitorManagerBase::WriteDisplayDiagnostics() {
  SetDiagLogLevel(kDiagnosticsFile, kDiagLevelAll);
  DiagLogMessage(kDiagnosticsFile, "  Displays Found:          %d\n", GetNMonitorsOnDesktop());
  DiagLogMessage(kDiagnosticsFile, "  Displays Adapters Found: %d\n", GetAdapterCount());
  for (int i = 0; i < GetNMonitorsOnDesktop(); ++i) {
    CDesktopMonitor* m = desktop_[i];
    DiagLogMessage(kDiagnosticsFile, "-------------------------------\n");
    DiagLogMessage(kDiagnosticsFile, "\n   Display %d:\n", i);
    char name[64] = {};
    const bool supported = m->GetModelName(name) && name[0];
    Line("   Name:           %s\n", supported ? name : "Unsupported Monitor");
    if (supported) Line("   Serial Number:  %s\n", m->GetSerialNumber().c_str());
    // WriteMonitorDiagnostics uses both pointers without testing them, so this check must stay
    // ahead of the call.
    if (!m->GetController() || !m->GetAdapter()) return false;
    WriteMonitorDiagnostics(m);
  }
  return true;
}

void CMonitorManagerBase::WriteMonitorDiagnostics(CDesktopMonitor* m) {
  // Loading the definition file can change the DDC permission through VxtuneSupport. The earlier
  // state is noted here and put back at the end, so writing a report does not alter it.
  const bool permitted = m->IsDdcSupported();
  m->LoadDefinitionFile();
  if (!m->IsDdcSupported()) DiagLogMessage(kDiagnosticsFile, "   DDC not currently supported for this model.\n");
  // The capabilities are read before the support check and before the dump at the end of the
  // block, so both work with what the monitor has just answered.
  if (m->IsRunningDigitally()) m->ReadAndParseCapabilities();
  const int support = m->GetController()->CheckDdcSupport(m->Connection());
  Line("   DDC Support:    %s", DdcSupportText(support));
  if (support == kDdcEnabled) Line("   DDC Connection type: %s\n", m->GetController()->GetName());
  CDisplayAdapter* adapter = m->GetAdapter();
  if (adapter->GetDeviceName()[0]) {
    Line("   Connected on:   %s\n", adapter->GetDisplayName());
  } else {
    DiagLogMessage(kDiagnosticsFile, "   Connected on:   Unknown Adapter\n");
  }
  Line("   Display Technology:   %s", TechnologyText(m->GetDisplayTechnology()));
  Line("   XML Monitor Profile Enabled: %s\n", m->IsXmlProfileEnabled() ? "yes" : "no");
  if (m->IsDigitalDisabled()) Line("   Digital Operations disabled: %s\n", m->DisabledReason());
  // Control values come from the monitor, so they are asked for only while it runs digitally.
  if (m->IsRunningDigitally()) {
    WriteControls(m);
  } else {
    DiagLogMessage(kDiagnosticsFile, "   DDC Support disabled, control values unknown\n");
  }
  WriteExtendedInformation(m);
  m->SetDdcSupported(permitted);
  if (!permitted) DiagLogMessage(kDiagnosticsFile, "   DDC not currently supported for this model.\n");
}
