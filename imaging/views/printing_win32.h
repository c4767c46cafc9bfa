#pragma once
// Printers and the printing of test charts through the Windows printing
// interface (winspool, GDI and the common print dialog).  Every call to
// those goes through a table of calls, so that a simulated printer can
// stand in for the spooler.  Windows tree only.
#include <windows.h>
// these need windows.h first
#include <commdlg.h>
#include <winspool.h>

#include <cstdint>

#include "framework/platform/kesa_string.h"
#include "imaging/views/chart_printing.h"

// The printing calls; the real ones unless a stand-in is installed.
struct QsaPrintingCalls {
  decltype(&EnumPrintersA) enumPrinters;
  decltype(&OpenPrinterA) openPrinter;
  decltype(&GetPrinterDriverA) getPrinterDriver;
  decltype(&ClosePrinter) closePrinter;
  decltype(&GetProfileStringA) getProfileString;
  decltype(&PrintDlgA) printDialog;
  decltype(&StartDocA) startDoc;
  decltype(&StartPage) startPage;
  decltype(&EndPage) endPage;
  decltype(&EndDoc) endDoc;
  decltype(&Escape) escape;
  decltype(&SetStretchBltMode) setStretchMode;
  decltype(&GetDeviceCaps) getDeviceCaps;
  decltype(&DeleteDC) deleteDC;
  decltype(&StretchDIBits) stretchDIBits;
};
const QsaPrintingCalls& QsaGetPrintingCalls();
// Null restores the real calls; the table is not copied.
void QsaSetPrintingCalls(const QsaPrintingCalls* calls);

// The local and connected printers in enumeration order, fax printers
// left out; empty when the enumeration fails.
class QsaPrinterList {
 public:
  QsaPrinterList();
  ~QsaPrinterList();
  QsaPrinterList(const QsaPrinterList&) = delete;
  QsaPrinterList& operator=(const QsaPrinterList&) = delete;

  int32_t GetCount() const { return count_; }
  // A copy; empty outside 0 .. count - 1.
  KesaString::Utilities::String GetName(int32_t index) const;

 private:
  int32_t count_ = 0;
  KesaString::Utilities::String* names_ = nullptr;
};

// The default printer's name (the "device" entry of the "windows"
// section up to its first comma); empty when there is none.
KesaString::Utilities::String QsaGetDefaultPrinter();
// True when the printer's driver names a printer description file that
// declares CMYK or CMY.
bool QsaIsCmykPostScriptPrinter(const char* printer);
// Sends the file to the printer unchanged after the print dialog.  0 also
// when the user cancels; 2001 when the dialog gives no device context,
// 21001 when a print call fails, 21002 without memory for the file, the
// open or read failure of the file (the print dialog is not shown then).
QsaStatus QsaPrintRawFile(const char* printer, const char* path);
// Prints each image file (paths of 1024 bytes each) on a page of its own
// at its physical size for the resolution in pixels per inch, turned a
// quarter when only that way it fits, centred.  Statuses as above; a
// file that does not load ends the job with its status.
QsaStatus QsaPrintImageFiles(const char* printer, const char (*paths)[1024], int32_t count, int16_t resolution);
