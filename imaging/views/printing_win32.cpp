/*
 * Lists printers and prints files through a replaceable table of Windows calls that gCalls points
 * to. Both print functions get a device context from the print dialog, start a document, send
 * pages and end the document, stopping at the first failure, and they delete the context in every
 * case once they have it. A raw file goes out in pass-through chunks on one page, while each image
 * gets a page and a stretched bitmap. A cancelled dialog shows up as kQsaOk with a null context.
 */
#include "imaging/views/printing_win32.h"

#include <cstring>
#include <new>
#include <vector>

#include "framework/core/system_services.h"
#include "framework/core/window_services.h"
#include "framework/platform/c_files.h"
#include "imaging/formats/color_document.h"
#include "imaging/formats/pixmap.h"

using KesaString::Utilities::String;

namespace {

// The entries must follow the field order of QsaPrintingCalls. StartPage, EndPage and EndDoc have
// the same type, so swapping them would still compile.
const QsaPrintingCalls kSystemCalls = {
    EnumPrintersA, OpenPrinterA,      GetPrinterDriverA, ClosePrinter, GetProfileStringA,
    PrintDlgA,     StartDocA,         StartPage,         EndPage,      EndDoc,
    Escape,        SetStretchBltMode, GetDeviceCaps,     DeleteDC,     StretchDIBits,
};
const QsaPrintingCalls* gCalls = &kSystemCalls;

// The device names block that preselects the printer: 4000 zero bytes
// with the device name at 1000, the driver at 2000 and the output at 3000.
HGLOBAL DeviceNames(const char* printer) {
  HGLOBAL block = GlobalAlloc(GHND, 4000);
  auto* names = block ? static_cast<DEVNAMES*>(GlobalLock(block)) : nullptr;
  if (!names) return block;
  names->wDriverOffset = 2000;
  names->wDeviceOffset = 1000;
  names->wOutputOffset = 3000;
  names->wDefault = 0;
  // At most 999 characters go into the zeroed block, so the name keeps its terminating zero and
  // stays clear of offset 2000.
  std::strncpy(reinterpret_cast<char*>(names) + 1000, printer ? printer : "", 999);
  GlobalUnlock(block);
  return block;
}

// The dialog's own loop runs inside the caller's handler.
BOOL ShowPrintDialog(PRINTDLGA* dialog) {
  const QsaNestedLoop dialogLoop;
  return gCalls->printDialog(dialog);
}

// The print dialog for the printer: its device context in out (null when
// the user cancels); 2001 when the dialog gives none.
QsaStatus AskForDevice(const char* printer, HDC* out) {
  *out = nullptr;
  PRINTDLGA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = GetForegroundWindow();
  dialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
  dialog.hDevNames = DeviceNames(printer);
  const BOOL chosen = ShowPrintDialog(&dialog);
  // The dialog may have replaced or added these handles, and the caller of PrintDlg has to free
  // them, after a cancel too.
  if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
  if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
  if (!chosen) return kQsaOk;
  if (!dialog.hDC) return kQsaNullRecord;
  *out = dialog.hDC;
  return kQsaOk;
}

bool StartDocument(HDC dc) {
  DOCINFOA info{};
  info.cbSize = sizeof info;
  info.lpszDocName = "Printing Chart";
  return gCalls->startDoc(dc, &info) > 0;
}

bool StartChartPage(HDC dc) {
  // COLORONCOLOR drops surplus pixels instead of combining them, so shrinking mixes no colours of
  // neighbouring patches.
  return gCalls->startPage(dc) > 0 && gCalls->setStretchMode(dc, COLORONCOLOR) != 0;
}

bool SendChunk(void* context, const uint8_t* countAndChunk, uint16_t count) {
  // The chunk starts with its own two-byte count, which the length has to include: 100 data bytes
  // are passed as 102.
  return gCalls->escape(static_cast<HDC>(context), PASSTHROUGH, count + 2, reinterpret_cast<LPCSTR>(countAndChunk),
                        nullptr) > 0;
}

// The whole file behind 2 spare bytes.
QsaStatus ReadWithSpare(const char* path, std::vector<uint8_t>* block, size_t* size) {
  FILE* file = nullptr;
  QsaStatus status = QsaOpenFile(path, kQsaFileRead, &file);
  if (status != kQsaOk) return status;
  long length = 0, read = 0;
  status = QsaGetFileSize(file, &length);
  if (status == kQsaOk) {
    try {
      // The two bytes in front leave room for the count that SendChunk expects ahead of the data.
      block->assign(size_t(length) + 2, 0);
    } catch (const std::bad_alloc&) {
      // The exception becomes a status here so that the file is still closed below.
      status = kQsaOutOfMemory;
    }
  }
  if (status == kQsaOk) status = QsaReadFile(file, length, &read, block->data() + 2);
  QsaCloseFile(file);
  *size = size_t(length);
  return status;
}

// One image on a page of its own; the document starts with the first.
QsaStatus PrintImagePage(HDC dc, const char* path, int16_t resolution, bool first) {
  THandlePict picture;
  picture.SetPath(path);
  QsaStatus status = picture.Load();
  if (status != kQsaOk) return status;
  QsaPixmap* pixmap = picture.GetPixmap();
  const QsaChartPlacement place = QsaPlaceChartImage(
      pixmap->width, pixmap->height, resolution, gCalls->getDeviceCaps(dc, LOGPIXELSX),
      gCalls->getDeviceCaps(dc, LOGPIXELSY), gCalls->getDeviceCaps(dc, HORZRES), gCalls->getDeviceCaps(dc, VERTRES));
  QsaPrintBitmapBits bits{};
  status = QsaMakePrintBitmapBits(pixmap, place.turned, &bits);
  if (status != kQsaOk) return status == kQsaOutOfMemory ? status : kQsaSystemError;
  // The image is loaded and converted by now, so a first file that fails to load starts no
  // document.
  if ((first && !StartDocument(dc)) || !StartChartPage(dc)) return kQsaSystemError;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = bits.width;
  info.bmiHeader.biHeight = -bits.height;  // rows top first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = DWORD(bits.bytes.size());
  const int drawn = gCalls->stretchDIBits(dc, place.left, place.top, place.width, place.height, 0, 0, bits.width,
                                          bits.height, bits.bytes.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  // The page is ended even when drawing failed, and both results are judged together.
  const bool ended = gCalls->endPage(dc) > 0;
  return drawn > 0 && drawn != GDI_ERROR && ended ? kQsaOk : kQsaSystemError;
}

}  // namespace

const QsaPrintingCalls& QsaGetPrintingCalls() {
  return *gCalls;
}

void QsaSetPrintingCalls(const QsaPrintingCalls* calls) {
  gCalls = calls ? calls : &kSystemCalls;
}

QsaPrinterList::QsaPrinterList() {
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0, returned = 0;
  // This call has no buffer and only asks for the size needed; the second one fills the buffer.
  gCalls->enumPrinters(flags, nullptr, 2, nullptr, 0, &needed, &returned);
  if (needed == 0) return;
  std::vector<BYTE> buffer(needed);
  if (!gCalls->enumPrinters(flags, nullptr, 2, buffer.data(), needed, &needed, &returned) || returned == 0) return;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  // There is a slot for each enumerated printer, but count_ covers only those kept: 5 printers
  // with 2 fax printers among them give 5 slots and a count of 3. The names are copied, because
  // the enumerated strings lie in the buffer, which goes away with the constructor.
  names_ = new (std::nothrow) String[returned];
  if (!names_) return;
  for (DWORD n = 0; n < returned; ++n) {
    if (QsaIsFaxPrinter(printers[n].pPrinterName, printers[n].pPortName)) continue;
    names_[count_++] = String(printers[n].pPrinterName);
  }
}

QsaPrinterList::~QsaPrinterList() {
  delete[] names_;
}

String QsaPrinterList::GetName(int32_t index) const {
  if (!names_ || index < 0 || index >= count_) return String();
  return names_[index];
}

String QsaGetDefaultPrinter() {
  char device[100] = {};
  // The entry has the form name,driver,port, so "Office,winspool,LPT1:" gives "Office".
  gCalls->getProfileString("windows", "device", "", device, sizeof device);
  return String(device).GetField(0, ',');
}

bool QsaIsCmykPostScriptPrinter(const char* printer) {
  HANDLE handle = nullptr;
  if (!printer || !gCalls->openPrinter(const_cast<char*>(printer), &handle, nullptr)) return false;
  DWORD needed = 0;
  gCalls->getPrinterDriver(handle, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  const bool got = needed && gCalls->getPrinterDriver(handle, nullptr, 2, buffer.data(), needed, &needed);
  // The handle is closed before the result is checked, so no return below can leave it open. The
  // driver's strings lie in the buffer, which lives until the function ends.
  gCalls->closePrinter(handle);
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2A*>(buffer.data());
  if (!got || !driver->pDataFile || !*driver->pDataFile) return false;
  const int32_t space = QsaProbePpdColorSpace(driver->pDataFile);
  return space == kQsaPpdCmyk || space == kQsaPpdCmy;
}

QsaStatus QsaPrintRawFile(const char* printer, const char* path) {
  if (!path) return kQsaNullPath;
  std::vector<uint8_t> block;
  size_t size = 0;
  QsaStatus status = ReadWithSpare(path, &block, &size);
  HDC dc = nullptr;
  if (status == kQsaOk) status = AskForDevice(printer, &dc);
  if (status != kQsaOk || !dc) return status;
  if (!StartDocument(dc) || !StartChartPage(dc)) status = kQsaSystemError;
  if (status == kQsaOk) status = QsaSendPassThrough(block.data(), size, SendChunk, dc);
  if (status == kQsaOk && (gCalls->endPage(dc) <= 0 || gCalls->endDoc(dc) <= 0)) status = kQsaSystemError;
  gCalls->deleteDC(dc);
  return status;
}

QsaStatus QsaPrintImageFiles(const char* printer, const char (*paths)[1024], int32_t count, int16_t resolution) {
  if (!paths || resolution <= 0) return kQsaBadArgument;
  HDC dc = nullptr;
  QsaStatus status = AskForDevice(printer, &dc);
  if (status != kQsaOk || !dc) return status;
  for (int32_t n = 0; n < count && status == kQsaOk; ++n) status = PrintImagePage(dc, paths[n], resolution, n == 0);
  // Without images no document was started, so there is none to end.
  if (status == kQsaOk && count > 0 && gCalls->endDoc(dc) <= 0) status = kQsaSystemError;
  gCalls->deleteDC(dc);
  return status;
}
