#include "framework/core/main_object.h"

// The native tree has no registry: preferences start empty and are not kept.

QsaStatus QsaReadPreferenceTree(QsaPropertyTree*, const char*, bool) { return kQsaOk; }

QsaStatus QsaWritePreferenceTree(const QsaPropertyTree*, const char*, bool) { return kQsaOk; }

std::string QsaUserPreferencePlace(const char* programName) { return programName ? programName : ""; }
