#pragma once
// The picture control for pictures of the program's data files and bitmap
// resources, named or numbered.  Windows tree only.
#include <windows.h>

#include <cstdint>

#include "framework/dialogs/picture_control_win32.h"

class TResourceDataPictureCntrl : public TDisplayDataPictureCntrl {
 public:
  // The item's window becomes a hidden placeholder the dialog draws over.
  QsaStatus Attach(TDialog* dialog, int16_t item) override;
  // The picture of the data file or bitmap resource of the name or number;
  // the loader's status (20001 when there is none), the shown one stays.
  virtual QsaStatus LoadBitmapByName(const char* name);
  virtual QsaStatus LoadBitmapById(int32_t number);

 private:
  QsaStatus Load(int32_t number, const char* name);
};
