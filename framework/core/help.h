#pragma once
// The program's help file, opened in the help viewer through the shell.
#include <cstdint>

#include "framework/core/status.h"

// Starts the file through the shell (verb "open", working folder ".",
// shown) with the parameters; the shell's result, where 32 or less is a
// failure.
using QsaShellStarter = intptr_t (*)(void* window, const char* file, const char* parameters);
intptr_t QsaShellOpen(void* window, const char* file, const char* parameters);
// Replaces the starter QsaShowHelp uses (QsaShellOpen at first) and
// returns the previous one; null restores QsaShellOpen.
QsaShellStarter QsaSetShellStarter(QsaShellStarter starter);

// Opens "winhelp.chm" of the help folder (program folder, "/", string
// 2000000) in "hh.exe": at the topic of string 2000000 + topic when topic
// is not 0, else at topicText when it is not empty, else at its start.
// Nothing happens when the help file does not exist or the topic string
// is missing.  A failure to start the viewer is shown as a system error
// and returned; else 0.
QsaStatus QsaShowHelp(int32_t topic, const char* topicText, void* window);
