// A framework dialog as the content of the main frame.
#include "framework/core/kesa_view.h"
#include "framework/dialogs/dialog_win32.h"

QsaStatus QsaAttachDialog(TDialog* dialog, int32_t mode, int32_t noActivation) {
  if (!dialog) return kQsaOk;
  CKesaView* view = QsaGetMainFrameView();
  if (!view) return kQsaOk;
  dialog->Create(0, view->GetHandle(), 0, 0);
  if (dialog->GetHWND()) QsaHostWindowInMainFrame(dialog->GetHWND(), mode, noActivation);
  return kQsaOk;
}
