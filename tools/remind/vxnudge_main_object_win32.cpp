/*
 * Decides at construction whether a reminder is due and, if so, hosts the reminder dialog in the
 * main frame. The constructor scans the screens into entries_, which then settles the start-up
 * flags, whether Run shows the dialog, and what the dialog lists. Run loads the preferences first
 * and later takes the language from them; Shutdown closes the dialog and drops them again.
 */
#include "tools/remind/vxnudge_main_object_win32.h"

#include <new>

#include "framework/core/kesa_view.h"
#include "framework/core/monitor_record.h"
#include "framework/core/object_list.h"
#include "framework/core/string_tables.h"
#include "framework/core/window_services.h"
#include "framework/platform/multi_screen_handler.h"
#include "framework/platform/screen_profile_path.h"
#include "tools/remind/vxnudge_dialog_win32.h"

namespace {

int32_t ScreenNumber(int32_t index) { return TMultiScreenHandler().GetScreenNumber(index); }

TVxnudgeDialog* FindReminderDialog() {
  // No pointer to the dialog is kept, so it is looked up by its type; null means the list holds
  // none.
  for (TQsaObject* object = QsaGetFirstObject(); object; object = object->GetNext())
    if (auto* dialog = dynamic_cast<TVxnudgeDialog*>(object)) return dialog;
  return nullptr;
}

}  // namespace

ReminderSources VxnudgeSystemSources() {
  TMultiScreenHandler screens;  // enumerates the screens once per process
  ReminderSources sources;
  sources.screenCount = QsaGetScreenCount();
  sources.screenNumber = ScreenNumber;
  sources.readRecords = VxReadMonitorRecords;
  sources.profilePath = GetScreenProfilePath;
  return sources;
}

TMainObj* CreateMainObject() { return new (std::nothrow) TCPMainObj(VxnudgeSystemSources()); }

TCPMainObj::TCPMainObj(const ReminderSources& sources) {
  // The framework settings, the caption and the single instance go by it.
  SetName("Vxnudge");
  QsaDateTime now{};
  QsaGetCurrentDateTime(&now);
  CollectStaleMonitors(sources, now, &entries_);
  SetStartupFlags(entries_.empty() ? kVxnudgeFlagsWithoutEntries : kVxnudgeFlagsWithEntries);
}

QsaStatus TCPMainObj::ShowReminder() {
  auto* dialog = new (std::nothrow) TVxnudgeDialog(&entries_);
  if (!dialog) return kQsaOutOfMemory;
  QsaStatus status = dialog->Create(kQsaDialogChild | kQsaDialogReleaseOnClose, QsaGetMainWindow(), 0, 0);
  if (status == kQsaOk && !QsaHostWindowInMainFrame(dialog->GetHWND(), CKesaView::kFitFrame, 0))
    status = kQsaOutOfMemory;
  // The dialog is created to be released on close, so a failure goes through Close, not delete.
  if (status != kQsaOk) dialog->Close();
  return status;
}

QsaStatus TCPMainObj::Run() {
  // This name holds just while the preferences are loaded; the constructor's name is back before
  // the framework starts.
  SetName("Orvix Pilot");
  LoadPreferences();
  SetName("Vxnudge");
  QsaStatus status = TMainObj::Start();
  if (status != kQsaOk) return status;
  QsaLoadStrings(QsaGetStringProperty(GetPreferences(), "Language", "English"));
  if (entries_.empty()) return kQsaCancelled;
  status = ShowReminder();
  return status == kQsaOk ? kQsaOk : kQsaCancelled;
}

QsaStatus TCPMainObj::Shutdown() {
  if (TVxnudgeDialog* dialog = FindReminderDialog()) dialog->Close();
  // The preferences are dropped before SavePreferences runs, so the settings loaded in Run are not
  // written back.
  DiscardPreferences();
  QsaPurgeObjects();
  return SavePreferences();
}
