// A single-instance framework program for the application-shell tests.
// Every command line it is asked to open (its own at start and any that
// a second instance hands over) is appended as one line to the file named
// by the environment variable KESA_PROBE_RECORD; then its options act:
//   /store   user preference ProbeUser = 7, machine preference
//            ProbeMachine = 8, framework setting ProbeFramework = 9; quit
//   /report  appends "user=U machine=M framework=F" as read at start; quit
//   /quit    quit (command 210)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/core/kesa_app.h"
#include "framework/core/object_list.h"
#include "wizard/core/main_frame.h"

namespace {

void AppendRecord(const char* text) {
  const char* path = std::getenv("KESA_PROBE_RECORD");
  FILE* file = path ? std::fopen(path, "ab") : nullptr;
  if (!file) return;
  std::fprintf(file, "%s\n", text);
  std::fclose(file);
}

bool HasOption(const char* commandLine, const char* option) {
  return std::strstr(commandLine, option) != nullptr;
}

class ProbeMainObj : public TMainObj {
 public:
  ProbeMainObj() {
    SetName("KesaShellProbe");
    SetStartupFlags(kQsaStartSingleInstance);
  }

  QsaStatus OpenCommandLine(const char* commandLine) override {
    if (!commandLine) return kQsaOk;
    AppendRecord(commandLine);
    if (HasOption(commandLine, "/store")) {
      QsaSetIntegerProperty(GetPreferences(), "ProbeUser", 7);
      QsaSetIntegerProperty(GetMachinePreferences(), "ProbeMachine", 8);
      QsaSetIntegerProperty(QsaGetFrameworkSettings(), "ProbeFramework", 9);
    } else if (HasOption(commandLine, "/report")) {
      char line[128];
      std::snprintf(line, sizeof line, "user=%d machine=%d framework=%d",
                    QsaGetIntegerProperty(GetPreferences(), "ProbeUser", -1),
                    QsaGetIntegerProperty(GetMachinePreferences(), "ProbeMachine", -1),
                    QsaGetIntegerProperty(QsaGetFrameworkSettings(), "ProbeFramework", -1));
      AppendRecord(line);
    } else if (!HasOption(commandLine, "/quit")) {
      return kQsaOk;
    }
    return QsaSendCommandTo(this, kQsaCommandQuit, 0);
  }
};

TMainObj* CreateProbe() { return new (std::nothrow) ProbeMainObj; }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  CKesaApp app(CreateProbe, QsaCreateMainFrame);
  return app.Run();
}
