// Drops on a dialog: files from the shell (kind 31) and data blocks (kind
// 34).  Each reaches the concrete dialog as a file through OnDropFile.
#include "framework/dialogs/dialog_win32.h"

#include "framework/platform/c_files.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"

QsaStatus TDialog::HandleEvent(TQsaEvent* event) {
  if (event && event->GetKind() == kQsaEventDropData) return OnDropData(event);
  return TSysDialog::HandleEvent(event);
}

QsaStatus TDialog::OnDropFiles(TQsaEvent* event) {
  QsaStatus status = kQsaOk;
  for (uint32_t n = 0; n < event->GetDroppedFileCount() && status == kQsaOk; ++n) {
    char path[1024];
    status = event->GetDroppedFile(n, path);
    if (status == kQsaOk) status = OnDropFile(event, path);
  }
  return status;
}

QsaStatus TDialog::OnDropData(TQsaEvent* event) {
  QsaStatus status = kQsaOk;
  for (int32_t n = 0; n < event->GetDropDataCount() && status == kQsaOk; ++n) {
    QsaDropDataBlock block{};
    status = event->GetDropDataBlock(n, &block);
    if (status == kQsaOk) status = OnDropDataItem(event, block);
  }
  return status;
}

QsaStatus TDialog::OnDropDataItem(TQsaEvent* event, const QsaDropDataBlock& block) {
  char path[kQsaPathSize];
  QsaStatus status = QsaMakeTempFilePath(path);
  if (status != kQsaOk) return status;
  FILE* file = nullptr;
  status = QsaOpenFile(path, kQsaFileWrite, &file);
  if (status == kQsaOk) {
    long written = 0;
    status = QsaWriteFile(file, static_cast<long>(block.size), &written, block.data);
    QsaCloseFile(file);
  }
  // The file is the dialog's only while it handles it; its answer does not
  // stop the drop.
  if (status == kQsaOk) OnDropFile(event, path);
  QsaDeleteFile(path);
  return status;
}
