/*
 * Keeps one path in a member buffer and leaves each folder operation to the path and file system
 * functions, whose status is passed back unchanged.
 */
#include "framework/platform/tpath.h"

#include <cstring>

#include "framework/core/system_services.h"
#include "framework/platform/file_system.h"

TPath::TPath() { QsaClearPath(path_); }

TPath::TPath(const char* path) : TPath() {
  // A null path keeps what the delegated default constructor set up.
  if (path) std::strncpy(path_, path, kQsaPathSize - 1);
}

TPath::~TPath() = default;

QsaStatus TPath::SetToProgramFolder() { return QsaGetProgramFolder(path_); }

QsaStatus TPath::SetToTempFolder() { return QsaGetTempPath(path_); }

QsaStatus TPath::Append(const KesaString::Utilities::String& component) {
  if (component.Length() == 0) return kQsaOk;
  // path_ is both source and destination, so the component is added in place.
  return QsaAppendPathComponent(path_, path_, component.CStr());
}

QsaStatus TPath::CreateDirectory() const { return QsaCreateDirectory(path_); }

KesaString::Utilities::String TPath::GetString() const { return KesaString::Utilities::String(path_); }

bool TPath::Exists() const { return QsaFileExists(path_); }
