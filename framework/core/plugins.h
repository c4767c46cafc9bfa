#pragma once
// Plug-in libraries (Windows tree).  A plug-in is a ".dll" in the program
// folder that exports "QsaAttachLibrary"(first object, component manager,
// data folder) -> status.  Only libraries lying in the given folder itself
// are loaded: shortcuts are followed only to targets in that folder, and
// files without the ".dll" extension are never loaded.
#include "framework/core/components.h"
#include "framework/core/qsa_object.h"

struct QsaLibrary;
using QsaAttachLibraryProc = QsaStatus (*)(TQsaObject* firstObject, ComponentManager* manager,
                                           const char* dataFolder);

// Attaches every plug-in of the folder; the status of opening its listing, else 0.
QsaStatus QsaLoadPlugIns(const char* folder);
// Loads the library and calls its entry; the entry's status or the loading
// failure.  A library without the entry is unloaded again (status 0, no
// record).  outLibrary (may be null) receives the record of a library
// that stays loaded.
QsaStatus QsaAttachPlugIn(const char* path, QsaLibrary** outLibrary);
// The last-error status when loading fails; 21002 when no record can be had.
QsaStatus QsaLoadLibrary(const char* path, QsaLibrary** outLibrary);
void QsaFreeLibrary(QsaLibrary* library);
