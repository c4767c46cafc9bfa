// Printers and chart printing under Wine with a simulated spooler: the
// printing calls are replaced by a table that lists made-up printers and
// drivers, answers the print dialog with a memory device context of a
// 600-dpi page and records the job; bitmaps are real GDI bitmaps.
#include "imaging/views/printing_win32.h"

#include <windows.h>
// these need windows.h first
#include <gtest/gtest.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/formats/image_files.h"
#include "imaging/formats/pixmap.h"

using KesaString::Utilities::String;

namespace {

struct FakePrinter {
  const char* name;
  const char* port;
};

// What the simulated spooler was asked to do.
struct Job {
  std::vector<FakePrinter> printers;
  std::string dataFile;
  bool cancel = false;
  bool noDeviceContext = false;
  int dialogs = 0, documents = 0, pages = 0, pageEnds = 0, documentEnds = 0;
  std::vector<uint16_t> chunkCounts;
  size_t chunkBytes = 0;
  struct Stretch {
    int left, top, width, height, sourceWidth, sourceHeight;
  };
  std::vector<Stretch> stretches;
};
Job* gJob = nullptr;

BOOL WINAPI FakeEnumPrinters(DWORD, LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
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

BOOL WINAPI FakeOpenPrinter(LPSTR name, LPHANDLE handle, LPPRINTER_DEFAULTSA) {
  *handle = HANDLE(1);
  return std::strcmp(name, "Proofer") == 0;
}

BOOL WINAPI FakeGetPrinterDriver(HANDLE, LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  EXPECT_EQ(level, 2u);
  *needed = sizeof(DRIVER_INFO_2A);
  if (!buffer || size < *needed) return FALSE;
  DRIVER_INFO_2A driver{};
  driver.pDataFile = const_cast<char*>(gJob->dataFile.c_str());
  std::memcpy(buffer, &driver, sizeof driver);
  return TRUE;
}

BOOL WINAPI FakeClosePrinter(HANDLE) {
  return TRUE;
}

DWORD WINAPI FakeGetProfileString(LPCSTR section, LPCSTR key, LPCSTR, LPSTR out, DWORD size) {
  EXPECT_STREQ(section, "windows");
  EXPECT_STREQ(key, "device");
  std::snprintf(out, size, "%s", "Proofer,winspool,Ne01:");
  return DWORD(std::strlen(out));
}

BOOL WINAPI FakePrintDialog(LPPRINTDLGA dialog) {
  ++gJob->dialogs;
  auto* names = static_cast<DEVNAMES*>(GlobalLock(dialog->hDevNames));
  EXPECT_STREQ(reinterpret_cast<char*>(names) + names->wDeviceOffset, "Proofer");
  GlobalUnlock(dialog->hDevNames);
  EXPECT_EQ(dialog->Flags, DWORD(PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION));
  if (gJob->cancel) return FALSE;
  dialog->hDC = gJob->noDeviceContext ? nullptr : CreateCompatibleDC(nullptr);
  return TRUE;
}

int WINAPI FakeStartDoc(HDC, const DOCINFOA* info) {
  EXPECT_STREQ(info->lpszDocName, "Printing Chart");
  return ++gJob->documents;
}
int WINAPI FakeStartPage(HDC) {
  return ++gJob->pages;
}
int WINAPI FakeEndPage(HDC) {
  return ++gJob->pageEnds;
}
int WINAPI FakeEndDoc(HDC) {
  return ++gJob->documentEnds;
}

int WINAPI FakeEscape(HDC, int escape, int size, LPCSTR data, LPVOID) {
  EXPECT_EQ(escape, PASSTHROUGH);
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  gJob->chunkCounts.push_back(uint16_t(bytes[0] | bytes[1] << 8));
  gJob->chunkBytes += size_t(size - 2);
  return 1;
}

int WINAPI FakeGetDeviceCaps(HDC, int index) {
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

int WINAPI FakeStretchDIBits(HDC, int left, int top, int width, int height, int, int, int sourceWidth, int sourceHeight,
                             const VOID*, const BITMAPINFO* info, UINT, DWORD) {
  EXPECT_LT(info->bmiHeader.biHeight, 0);  // rows top first
  gJob->stretches.push_back({left, top, width, height, sourceWidth, sourceHeight});
  return sourceHeight;
}

class SimulatedSpooler : public testing::Test {
 protected:
  void SetUp() override {
    gJob = &job_;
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
  void TearDown() override {
    QsaSetPrintingCalls(nullptr);
    gJob = nullptr;
  }

  Job job_;
  QsaPrintingCalls calls_{};
};

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = testing::TempDir() + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

// A grey 'RGB ' TIFF file of the size.
std::string WriteTiff(const std::string& name, int32_t width, int32_t height) {
  QsaPixmap* pixmap = nullptr;
  EXPECT_EQ(QsaAllocPixmap(&pixmap, height, width, 0, kQsaSigRGB, 8), kQsaOk);
  const uint8_t grey[3] = {128, 128, 128};
  QsaFillPixmapRect(pixmap, nullptr, grey);
  const std::string path = testing::TempDir() + name;
  EXPECT_EQ(QsaWritePixmapFile(path.c_str(), pixmap, kQsaWriteTiff, nullptr, nullptr), kQsaOk);
  QsaDisposePixmap(pixmap);
  return path;
}

}  // namespace

TEST_F(SimulatedSpooler, FaxPrintersAreNotListed) {
  job_.printers = {{"Proofer", "Ne01:"},
                   {"Office Fax", "LPT1:"},
                   {"Laser", "SHRFAX:"},
                   {"Plotter", "USB001"},
                   {"Telefaxgerät", "COM1:"}};
  QsaPrinterList list;
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_STREQ(list.GetName(0).CStr(), "Proofer");
  EXPECT_STREQ(list.GetName(1).CStr(), "Plotter");
  EXPECT_STREQ(list.GetName(2).CStr(), "");
  EXPECT_STREQ(list.GetName(-1).CStr(), "");
  job_.printers.clear();
  QsaPrinterList none;
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_STREQ(none.GetName(0).CStr(), "");
  EXPECT_STREQ(QsaGetDefaultPrinter().CStr(), "Proofer");
}

TEST_F(SimulatedSpooler, CmykPostScriptPrintersAreFoundByTheirDescription) {
  struct Case {
    const char* text;
    bool cmyk;
  } cases[] = {{"*DefaultColorSpace: CMYK\n", true},
               {"*DefaultColorSpace: CMY\n", true},
               {"*DefaultColorSpace: RGB\n", false},
               {"*DefaultColorSpace: Gray\n", false}};
  for (const Case& c : cases) {
    job_.dataFile = WriteFile("proofer.ppd", std::vector<uint8_t>(c.text, c.text + std::strlen(c.text)));
    EXPECT_EQ(QsaIsCmykPostScriptPrinter("Proofer"), c.cmyk) << c.text;
  }
  EXPECT_FALSE(QsaIsCmykPostScriptPrinter("Unknown"));  // does not open
  job_.dataFile.clear();
  EXPECT_FALSE(QsaIsCmykPostScriptPrinter("Proofer"));  // no description file
}

TEST_F(SimulatedSpooler, RawFilesGoOutUnchangedInCountedChunks) {
  const std::string path = WriteFile("chart.ps", std::vector<uint8_t>(65535, 'x'));
  ASSERT_EQ(QsaPrintRawFile("Proofer", path.c_str()), kQsaOk);
  EXPECT_EQ(job_.chunkCounts, (std::vector<uint16_t>{65535, 0}));
  EXPECT_EQ(job_.chunkBytes, 65535u);
  EXPECT_EQ(job_.documents, 1);
  EXPECT_EQ(job_.pages, 1);
  EXPECT_EQ(job_.pageEnds, 1);
  EXPECT_EQ(job_.documentEnds, 1);

  // A file that does not open is reported before any dialog or job.
  EXPECT_EQ(QsaPrintRawFile("Proofer", (testing::TempDir() + "no-such-chart.ps").c_str()), kQsaOpenFailed);
  EXPECT_EQ(job_.dialogs, 1);
  EXPECT_EQ(job_.documents, 1);

  job_.cancel = true;  // cancelling prints nothing and is no failure
  EXPECT_EQ(QsaPrintRawFile("Proofer", path.c_str()), kQsaOk);
  EXPECT_EQ(job_.dialogs, 2);
  EXPECT_EQ(job_.documents, 1);
  job_.cancel = false;
  job_.noDeviceContext = true;
  EXPECT_EQ(QsaPrintRawFile("Proofer", path.c_str()), kQsaNullRecord);
  EXPECT_EQ(job_.documents, 1);
}

TEST_F(SimulatedSpooler, ChartImagesArePrintedAtTheirSizeTurnedToFit) {
  char paths[2][1024] = {};
  std::snprintf(paths[0], sizeof paths[0], "%s", WriteTiff("wide.tif", 1000, 800).c_str());
  std::snprintf(paths[1], sizeof paths[1], "%s", WriteTiff("small.tif", 300, 200).c_str());
  ASSERT_EQ(QsaPrintImageFiles("Proofer", paths, 2, 100), kQsaOk);
  ASSERT_EQ(job_.stretches.size(), 2u);
  const Job::Stretch& turned = job_.stretches[0];
  EXPECT_EQ(turned.left, 150);
  EXPECT_EQ(turned.top, 300);
  EXPECT_EQ(turned.width, 4800);
  EXPECT_EQ(turned.height, 6000);
  EXPECT_EQ(turned.sourceWidth, 800);  // the bitmap is turned too
  EXPECT_EQ(turned.sourceHeight, 1000);
  const Job::Stretch& small = job_.stretches[1];
  EXPECT_EQ(small.width, 1800);
  EXPECT_EQ(small.height, 1200);
  EXPECT_EQ(small.left, 1650);
  EXPECT_EQ(small.sourceWidth, 300);
  EXPECT_EQ(job_.documents, 1);  // one document, a page per image
  EXPECT_EQ(job_.pages, 2);
  EXPECT_EQ(job_.pageEnds, 2);
  EXPECT_EQ(job_.documentEnds, 1);

  std::snprintf(paths[1], sizeof paths[1], "%s", (testing::TempDir() + "missing.tif").c_str());
  EXPECT_NE(QsaPrintImageFiles("Proofer", paths, 2, 100), kQsaOk);
}

TEST(PrintBitmap, OddWidthsGetABlackColumnInTheDeviceBitmap) {
  QsaPixmap* pixmap = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&pixmap, 4, 101, 0, kQsaSigRGB, 8), kQsaOk);
  const uint8_t white[3] = {255, 255, 255};
  QsaFillPixmapRect(pixmap, nullptr, white);
  HBITMAP bitmap = QsaPixmapToPrintBitmap(pixmap, false);
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_TRUE(GetObjectA(bitmap, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 102);
  EXPECT_EQ(info.bmHeight, 4);
  EXPECT_EQ(info.bmBitsPixel, 24);
  std::vector<uint8_t> bits(size_t(info.bmWidthBytes) * 4);
  ASSERT_EQ(GetBitmapBits(bitmap, LONG(bits.size()), bits.data()), LONG(bits.size()));
  for (int row = 0; row < 4; ++row) {
    const uint8_t* line = bits.data() + size_t(row) * size_t(info.bmWidthBytes);
    EXPECT_EQ(line[100 * 3], 255);
    EXPECT_EQ(line[101 * 3] | line[101 * 3 + 1] | line[101 * 3 + 2], 0) << row;
  }
  DeleteObject(bitmap);
  QsaPixmap* lab = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&lab, 2, 2, 0, kQsaSigLab, 8), kQsaOk);
  EXPECT_EQ(QsaPixmapToPrintBitmap(lab, false), nullptr);
  QsaDisposePixmap(lab);
  QsaDisposePixmap(pixmap);
}
