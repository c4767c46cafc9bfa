#pragma once
// A simulated spooler for the printing tests under Wine: the printing
// calls are replaced by a table that lists made-up printers and drivers,
// answers the print dialog with a memory device context of a 600-dpi page
// and records the job; what a page draws is laid down on a sheet of its
// own by the system's GDI at an eighth of the page's resolution.  One
// spooler at a time: it installs itself on construction and restores the
// real calls when destroyed.
#include <windows.h>
// these need windows.h first
#include <gtest/gtest.h>
#include <winspool.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "imaging/views/printing_win32.h"

namespace printing_test {

struct FakePrinter {
  const char* name;
  const char* port;
};

// What the simulated spooler knows and was asked to do.
struct Job {
  std::vector<FakePrinter> printers;
  std::string defaultPrinter = "Proofer";
  // The printers that open, with their driver's description file ("" none).
  std::map<std::string, std::string> descriptions;
  bool cancel = false;
  bool noDeviceContext = false;
  std::vector<std::string> dialogPrinters;  // the printer each print dialog was preset to
  int dialogs = 0, documents = 0, pages = 0, pageEnds = 0, documentEnds = 0;
  std::vector<uint16_t> chunkCounts;
  size_t chunkBytes = 0;
  struct Stretch {
    int left, top, width, height, sourceWidth, sourceHeight;
  };
  std::vector<Stretch> stretches;
  // Each page's sheet: kSheetWidth x kSheetHeight pixels, 0x00RRGGBB, rows
  // top first, white where nothing was drawn.
  std::vector<std::vector<uint32_t>> sheets;
};
constexpr int kSheetScale = 8;  // page pixels a sheet pixel
constexpr int kSheetWidth = 5100 / kSheetScale, kSheetHeight = 6600 / kSheetScale;
inline Job* gJob = nullptr;

inline BOOL WINAPI FakeEnumPrinters(DWORD, LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                                    LPDWORD returned) {
  EXPECT_EQ(level, 2u);
  size_t bytes = gJob->printers.size() * sizeof(PRINTER_INFO_2A);
  *needed = DWORD(bytes);
  *returned = 0;
  if (!buffer || size < bytes) return FALSE;
  auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer);
  for (const FakePrinter& printer : gJob->printers) {
    PRINTER_INFO_2A entry{};
    entry.pPrinterName = const_cast<char*>(printer.name);
    entry.pPortName = const_cast<char*>(printer.port);
    info[(*returned)++] = entry;
  }
  return TRUE;
}

inline BOOL WINAPI FakeOpenPrinter(LPSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSA) {
  const auto found = gJob->descriptions.find(name);
  *handle = found != gJob->descriptions.end() ? HANDLE(&found->second) : nullptr;
  return *handle != nullptr;
}

inline BOOL WINAPI FakeGetPrinterDriver(HANDLE printer, LPSTR, DWORD level, LPBYTE buffer, DWORD size,
                                        LPDWORD needed) {
  EXPECT_EQ(level, 2u);
  *needed = sizeof(DRIVER_INFO_2A);
  if (!buffer || size < *needed) return FALSE;
  DRIVER_INFO_2A driver{};
  driver.pDataFile = const_cast<char*>(static_cast<std::string*>(printer)->c_str());
  std::memcpy(buffer, &driver, sizeof driver);
  return TRUE;
}

inline BOOL WINAPI FakeClosePrinter(HANDLE) { return TRUE; }

inline DWORD WINAPI FakeGetProfileString(LPCSTR section, LPCSTR key, LPCSTR, LPSTR out, DWORD size) {
  EXPECT_STREQ(section, "windows");
  EXPECT_STREQ(key, "device");
  if (gJob->defaultPrinter.empty()) {
    *out = 0;
    return 0;
  }
  std::snprintf(out, size, "%s,winspool,Ne01:", gJob->defaultPrinter.c_str());
  return DWORD(std::strlen(out));
}

inline BOOL WINAPI FakePrintDialog(LPPRINTDLGA dialog) {
  ++gJob->dialogs;
  auto* names = static_cast<DEVNAMES*>(GlobalLock(dialog->hDevNames));
  gJob->dialogPrinters.push_back(reinterpret_cast<char*>(names) + names->wDeviceOffset);
  GlobalUnlock(dialog->hDevNames);
  EXPECT_EQ(dialog->Flags, DWORD(PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION));
  if (gJob->cancel) return FALSE;
  dialog->hDC = gJob->noDeviceContext ? nullptr : CreateCompatibleDC(nullptr);
  return TRUE;
}

inline int WINAPI FakeStartDoc(HDC, const DOCINFOA* info) {
  EXPECT_STREQ(info->lpszDocName, "Printing Chart");
  return ++gJob->documents;
}
inline int WINAPI FakeStartPage(HDC) {
  gJob->sheets.emplace_back(size_t(kSheetWidth) * kSheetHeight, 0xFFFFFFu);
  return ++gJob->pages;
}
inline int WINAPI FakeEndPage(HDC) { return ++gJob->pageEnds; }
inline int WINAPI FakeEndDoc(HDC) { return ++gJob->documentEnds; }

inline int WINAPI FakeEscape(HDC, int escape, int size, LPCSTR data, LPVOID) {
  EXPECT_EQ(escape, PASSTHROUGH);
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  gJob->chunkCounts.push_back(uint16_t(bytes[0] | bytes[1] << 8));
  gJob->chunkBytes += size_t(size - 2);
  return 1;
}

inline int WINAPI FakeGetDeviceCaps(HDC, int index) {
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 600;
    case HORZRES:
      return 5100;
    case VERTRES:
      return 6600;
    default:
      return 0;
  }
}

// The bitmap drawn onto the page's sheet by the system's StretchDIBits,
// its place and size scaled down to the sheet.
inline int DrawOnSheet(std::vector<uint32_t>* sheet, int left, int top, int width, int height, int x, int y,
                       int sourceWidth, int sourceHeight, const VOID* bits, const BITMAPINFO* info, UINT usage,
                       DWORD operation) {
  BITMAPINFO sheetInfo{};
  sheetInfo.bmiHeader.biSize = sizeof sheetInfo.bmiHeader;
  sheetInfo.bmiHeader.biWidth = kSheetWidth;
  sheetInfo.bmiHeader.biHeight = -kSheetHeight;
  sheetInfo.bmiHeader.biPlanes = 1;
  sheetInfo.bmiHeader.biBitCount = 32;
  sheetInfo.bmiHeader.biCompression = BI_RGB;
  HDC memory = CreateCompatibleDC(nullptr);
  void* pixels = nullptr;
  HBITMAP section = CreateDIBSection(memory, &sheetInfo, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!memory || !section) {
    ADD_FAILURE() << "no sheet to draw on";
    if (memory) DeleteDC(memory);
    return 0;
  }
  std::memcpy(pixels, sheet->data(), sheet->size() * sizeof(uint32_t));
  HGDIOBJ before = SelectObject(memory, section);
  SetStretchBltMode(memory, COLORONCOLOR);
  const int drawn = StretchDIBits(memory, left / kSheetScale, top / kSheetScale, width / kSheetScale,
                                  height / kSheetScale, x, y, sourceWidth, sourceHeight, bits, info, usage, operation);
  GdiFlush();
  std::memcpy(sheet->data(), pixels, sheet->size() * sizeof(uint32_t));
  SelectObject(memory, before);
  DeleteObject(section);
  DeleteDC(memory);
  return drawn;
}

inline int WINAPI FakeStretchDIBits(HDC, int left, int top, int width, int height, int x, int y, int sourceWidth,
                                    int sourceHeight, const VOID* bits, const BITMAPINFO* info, UINT usage,
                                    DWORD operation) {
  EXPECT_LT(info->bmiHeader.biHeight, 0);  // rows top first
  gJob->stretches.push_back({left, top, width, height, sourceWidth, sourceHeight});
  if (gJob->sheets.empty()) {
    ADD_FAILURE() << "drawn outside a page";
    return 0;
  }
  return DrawOnSheet(&gJob->sheets.back(), left, top, width, height, x, y, sourceWidth, sourceHeight, bits, info,
                     usage, operation);
}

class Spooler {
 public:
  explicit Spooler(Job* job) {
    gJob = job;
    calls_ = QsaGetPrintingCalls();
    calls_.enumPrinters = FakeEnumPrinters;
    calls_.openPrinter = FakeOpenPrinter;
    calls_.getPrinterDriver = FakeGetPrinterDriver;
    calls_.closePrinter = FakeClosePrinter;
    calls_.getProfileString = FakeGetProfileString;
    calls_.printDialog = FakePrintDialog;
    calls_.startDoc = FakeStartDoc;
    calls_.startPage = FakeStartPage;
    calls_.endPage = FakeEndPage;
    calls_.endDoc = FakeEndDoc;
    calls_.escape = FakeEscape;
    calls_.getDeviceCaps = FakeGetDeviceCaps;
    calls_.stretchDIBits = FakeStretchDIBits;
    QsaSetPrintingCalls(&calls_);
  }
  ~Spooler() {
    QsaSetPrintingCalls(nullptr);
    gJob = nullptr;
  }
  Spooler(const Spooler&) = delete;
  Spooler& operator=(const Spooler&) = delete;

 private:
  QsaPrintingCalls calls_{};
};

}  // namespace printing_test
