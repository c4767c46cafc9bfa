/*
 * Carries a file choice through three copies of a file and folder pair. The dialogs work on the
 * pending pair, Commit moves an accepted pair into the current one and the former current pair
 * into the saved one, and Revert brings the saved pair back. Accepted choices also go to the
 * settings tree, from which SetSettings reads them when it has both a key and a tree. The folder
 * and language helpers keep no part of that state.
 */
#include "framework/platform/file_selection.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/main_object.h"
#include "framework/core/platform_services.h"
#include "framework/core/property_tree.h"
#include "framework/core/system_services.h"
#include "framework/platform/color_folder.h"
#include "framework/platform/file_system.h"

namespace {

void CopyPath(char* destination, const char* source) {
  if (destination == source) return;  // a fallback that is the field itself
  // strncpy fills the rest of the kQsaPathSize bytes with zeros, so the destination must be that
  // large even for a short path. A null source empties it.
  std::strncpy(destination, source ? source : "", kQsaPathSize - 1);
  destination[kQsaPathSize - 1] = 0;
}

void WithSeparator(char* folder) {
  size_t length = std::strlen(folder);
  const char* separator = QsaGetPathSeparator();
  if (length == 0 || folder[length - 1] != separator[0]) std::strncat(folder, separator, kQsaPathSize - 1 - length);
}

}  // namespace

const char* QsaGetWorkFolder() {
  static char folder[kQsaPathSize];
  folder[0] = 0;
  // The two bytes held back leave room for the separator and the terminating zero.
  QsaGetCurrentDirectory(folder, kQsaPathSize - 2);
  WithSeparator(folder);
  return folder;
}

const char* QsaGetColorFolderPath() {
  static char folder[kQsaPathSize];
  folder[0] = 0;
  QsaGetColorDirectory(folder, true);
  WithSeparator(folder);
  return folder;
}

void QsaGetLanguageName(char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  TMainObj* main = TMainObj::GetMainObject();
  const char* name = main ? QsaGetStringProperty(main->GetPreferences(), "Language", "English") : "English";
  std::snprintf(buffer, size, "%s", name);
}

TSelectFileBase::TSelectFileBase() {
  for (char* text : {currentFile_, savedFile_, pendingFile_, currentFolder_, savedFolder_, pendingFolder_})
    std::memset(text, 0, kQsaPathSize);
  // Init and SetSettings copy at most size - 1 bytes into these two and rely on the last byte
  // staying zero from here.
  std::memset(title_, 0, sizeof title_);
  std::memset(settingsKey_, 0, sizeof settingsKey_);
}

// The file and folder go in before the settings: loading keeps a file already given, and falls
// back on this folder when the remembered one no longer exists.
void TSelectFileBase::Init(const char* file, const char* title, QsaOwnerWindow owner, const char* folder,
                           const char* key, QsaPropertyTree* tree) {
  SetFile(file);
  std::strncpy(title_, title ? title : "", sizeof title_ - 1);
  owner_ = owner;
  SetFolder(folder);
  SetSettings(key, tree);
}

void TSelectFileBase::SetFolder(const char* folder) {
  CopyPath(currentFolder_, folder && *folder ? folder : QsaGetWorkFolder());
  CopyPath(pendingFolder_, currentFolder_);
}

void TSelectFileBase::SetSettings(const char* key, QsaPropertyTree* tree) {
  std::strncpy(settingsKey_, key ? key : "", sizeof settingsKey_ - 1);
  settings_ = tree;
  if (settingsKey_[0] && settings_) LoadFromSettings();
}

// A file already proposed (the name a page offers) stays; the remembered
// file only stands in where none was given.
void TSelectFileBase::LoadFromSettings() {
  if (!settings_) return;
  // The key is a prefix: "Scan" reads "ScanFile" and "ScanFolder".
  std::string key(settingsKey_);
  if (!currentFile_[0]) CopyPath(currentFile_, QsaGetStringProperty(settings_, (key + "File").c_str(), currentFile_));
  CopyPath(pendingFile_, currentFile_);
  // This overwrites the current folder before it is checked; until then pendingFolder_ holds the
  // earlier one as the way back.
  CopyPath(currentFolder_, QsaGetStringProperty(settings_, (key + "Folder").c_str(), currentFolder_));
  if (QsaFileExists(currentFolder_)) {
    CopyPath(pendingFolder_, currentFolder_);
  } else {
    CopyPath(currentFolder_, pendingFolder_);  // a remembered folder that is gone
  }
}

void TSelectFileBase::SaveToSettings() {
  if (!settings_) return;
  std::string key(settingsKey_);
  QsaSetStringProperty(settings_, (key + "File").c_str(), currentFile_);
  QsaSetStringProperty(settings_, (key + "Folder").c_str(), currentFolder_);
}

void TSelectFileBase::SetFile(const char* path) {
  CopyPath(currentFile_, path);
  CopyPath(pendingFile_, currentFile_);
}

// The buffer must hold kQsaPathSize bytes, whatever the path's length.
void TSelectFileBase::GetFile(char* buffer) const { CopyPath(buffer, currentFile_); }
void TSelectFileBase::GetFolder(char* buffer) const { CopyPath(buffer, currentFolder_); }

QsaStatus TSelectFileBase::Commit(QsaStatus status) {
  if (status == kQsaOk) {
    // The saved pair must be taken before the current one is overwritten. With A current and B
    // pending, B becomes current and A saved; accepting C next leaves B saved, and A is gone.
    CopyPath(savedFile_, currentFile_);
    CopyPath(savedFolder_, currentFolder_);
    CopyPath(currentFile_, pendingFile_);
    CopyPath(currentFolder_, pendingFolder_);
    SaveToSettings();
  } else {
    // Drops whatever a dialog left in the pending pair, so the next one starts from the current
    // choice.
    CopyPath(pendingFile_, currentFile_);
    CopyPath(pendingFolder_, currentFolder_);
  }
  return status;
}

QsaStatus TSelectFileBase::SelectFile() {
  return Commit(QsaAskOpenFile(pendingFile_, -1, owner_, title_, pendingFolder_));
}

void TSelectFileBase::Revert() {
  CopyPath(currentFile_, savedFile_);
  CopyPath(pendingFile_, savedFile_);
  CopyPath(currentFolder_, savedFolder_);
  CopyPath(pendingFolder_, savedFolder_);
}

// Not virtual: the base's Init, called through a base reference, leaves fileKind_ as it was.
void TSelectDstSrcFileDialog::Init(const char* file, const char* title, int32_t kind, QsaOwnerWindow owner,
                                   const char* folder, const char* key, QsaPropertyTree* tree) {
  TSelectFileBase::Init(file, title, owner, folder, key, tree);
  fileKind_ = kind;
}

QsaStatus TSelectDstSrcFileDialog::SelectSource(QsaOwnerWindow owner) {
  // A null owner means the window given to Init.
  return Commit(QsaAskOpenFileTitled(pendingFile_, title_, fileKind_, owner ? owner : owner_, pendingFolder_));
}

QsaStatus TSelectDstSrcFileDialog::SelectDestination(QsaOwnerWindow owner) {
  return Commit(QsaAskSaveFile(pendingFile_, title_, fileKind_, owner ? owner : owner_, pendingFolder_));
}

QsaStatus TSelectDstSrcFileDialog::SelectDestinationAndOpen(FILE** out) {
  // Commit sees the status only after the opening was tried, so a non-zero one leaves the current
  // choice and the settings unchanged.
  return Commit(QsaAskSaveFileAndOpen(out, pendingFile_, title_, fileKind_, owner_, pendingFolder_));
}
