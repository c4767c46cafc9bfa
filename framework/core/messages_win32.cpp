#include <windows.h>

#include "framework/core/messages.h"
#include "framework/core/window_services.h"

QsaStatus QsaShowPlatformMessageBox(const char* text, const char* caption, int32_t type,
                                    int32_t defaultButton, void* owner) {
  UINT flags = 0;
  switch (type) {
    case kQsaBoxError: flags = MB_OK | MB_ICONSTOP | MB_TASKMODAL; break;
    case kQsaBoxOkCancel: flags = MB_OKCANCEL | MB_ICONQUESTION; break;
    case kQsaBoxYesNo: flags = MB_YESNO | MB_ICONQUESTION; break;
    case kQsaBoxYesNoCancel:
    case 5: flags = MB_YESNOCANCEL | MB_ICONQUESTION; break;
    default: flags = MB_OK | MB_ICONINFORMATION; break;
  }
  if (defaultButton == 2) flags |= (type == kQsaBoxOkCancel) ? MB_DEFBUTTON2 : MB_DEFBUTTON3;
  else if (defaultButton == 4) flags |= MB_DEFBUTTON2;
  HWND window = owner ? static_cast<HWND>(owner) : QsaGetOwnerWindow();
  if (window && !IsWindow(window)) window = nullptr;  // a box after its window closed stands alone
  switch (MessageBoxA(window, text, caption, flags)) {
    case IDCANCEL: return kQsaCancelled;
    case IDNO: return kQsaAnsweredNo;
    default: return kQsaOk;
  }
}
