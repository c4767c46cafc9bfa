/*
 * Opens the help file with hh.exe through a replaceable starter function. A missing help file or
 * an unknown topic number ends quietly with kQsaOk, while a failing program folder or start is
 * both shown and returned.
 */
#include "framework/core/help.h"

#include <string>

#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/platform/file_system.h"

namespace {
constexpr int32_t kHelpFolderString = 2000000;
QsaShellStarter gStarter = &QsaShellOpen;
}  // namespace

QsaShellStarter QsaSetShellStarter(QsaShellStarter starter) {
  QsaShellStarter previous = gStarter;
  // Null brings back the default, so gStarter can always be called.
  gStarter = starter ? starter : &QsaShellOpen;
  return previous;
}

QsaStatus QsaShowHelp(int32_t topic, const char* topicText, void* window) {
  char folder[1024] = {};
  QsaStatus status = QsaGetProgramFolder(folder);
  if (status != kQsaOk) {
    QsaShowError(status, window);
    return status;
  }
  std::string helpFile = std::string(folder) + "/" + QsaGetString(kHelpFolderString) + "/winhelp.chm";
  if (!QsaFileExists(helpFile.c_str())) return kQsaOk;
  std::string argument = helpFile;
  // A topic number wins over the text: topic 5 looks up string 2000005.
  if (topic != 0) {
    const char* text = QsaFindString(kHelpFolderString + topic);
    if (!text) return kQsaOk;
    argument = argument + "::" + text;
  } else if (topicText && topicText[0]) {
    argument = argument + "::" + topicText;
  }
  intptr_t result = gStarter(window, "hh.exe", argument.c_str());
  // Results 1 to 32 are failures; a 2 becomes status -2 below.
  if (result == 0 || result > 32) return kQsaOk;
  // The shell's failures are system error numbers.
  status = static_cast<QsaStatus>(-result);
  QsaShowError(status, window);
  return status;
}
