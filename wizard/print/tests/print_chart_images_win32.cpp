// print_chart_images PRINTER RESOLUTION IMAGE...: prints chart images as
// the printer wizard prints an RGB chart (QsaPrintImageFiles, a page each
// at RESOLUTION pixels an inch) through the system's own printing calls;
// only the print dialog is answered, with the device context of the
// printer it was preset to, as a user pressing Print does.  Exit code 0
// when printed, 1 with the status printed otherwise, 2 for a wrong
// command line.
#include <windows.h>
// these need windows.h first
#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "imaging/views/printing_win32.h"

namespace {

BOOL WINAPI PressPrint(LPPRINTDLGA dialog) {
  const auto* names = static_cast<const DEVNAMES*>(GlobalLock(dialog->hDevNames));
  if (names)
    dialog->hDC = CreateDCA(nullptr, reinterpret_cast<const char*>(names) + names->wDeviceOffset, nullptr, nullptr);
  GlobalUnlock(dialog->hDevNames);
  return TRUE;  // no device context: the printing says so with its status
}

}  // namespace

int main(int argc, char** argv) {
  const int resolution = argc > 3 ? std::atoi(argv[2]) : 0;
  if (resolution <= 0 || resolution > 32767) {
    std::fprintf(stderr, "usage: print_chart_images PRINTER RESOLUTION IMAGE...\n");
    return 2;
  }
  QsaPrintingCalls calls = QsaGetPrintingCalls();
  calls.printDialog = PressPrint;
  QsaSetPrintingCalls(&calls);
  const int count = argc - 3;
  std::unique_ptr<char[][1024]> paths(new char[count][1024]());
  for (int n = 0; n < count; ++n) std::snprintf(paths[n], sizeof paths[n], "%s", argv[3 + n]);
  const QsaStatus status = QsaPrintImageFiles(argv[1], paths.get(), count, int16_t(resolution));
  QsaSetPrintingCalls(nullptr);
  std::printf("print_chart_images: %d image(s) to \"%s\" at %d pixels an inch, status %d\n", count, argv[1],
              resolution, int(status));
  return status == kQsaOk ? 0 : 1;
}
