// simprinter install NAME PPD OUTPUT | remove NAME: a printer of Wine's
// PostScript driver whose port is a file, as a print server sets one up.
// "install" copies the printer description (PPD) into the system's driver
// folder, adds the driver and the printer, and makes it the default
// printer; every job printed to it is written to OUTPUT (a Windows path),
// replacing what a job before wrote.  "remove" takes the printer and its
// driver away again.  Exit code 0 when done, 1 when a call failed (its
// error code named), 2 for a wrong command line.
#include <windows.h>
// these need windows.h first
#include <winspool.h>

#include <cstdio>
#include <string>

namespace {

constexpr char kDriverPath[] = "wineps.drv";

std::string DriverName(const std::string& printer) { return printer + " PostScript"; }

int Failed(const char* what) {
  std::fprintf(stderr, "simprinter: %s failed (error %lu)\n", what, GetLastError());
  return 1;
}

// The description file copied where the driver looks for its data file.
bool CopyDescription(const std::string& ppd, std::string* copied) {
  char folder[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &needed))
    return false;
  const size_t slash = ppd.find_last_of("\\/");
  *copied = std::string(folder) + "\\" + ppd.substr(slash == std::string::npos ? 0 : slash + 1);
  return CopyFileA(ppd.c_str(), copied->c_str(), FALSE) != 0;
}

int Install(const std::string& printer, const std::string& ppd, const std::string& output) {
  std::string description;
  if (!CopyDescription(ppd, &description)) return Failed("copying the printer description");
  std::string driverName = DriverName(printer);
  DRIVER_INFO_3A driver{};
  driver.cVersion = 3;
  driver.pName = driverName.data();
  driver.pDriverPath = const_cast<char*>(kDriverPath);
  driver.pDataFile = description.data();
  driver.pConfigFile = const_cast<char*>(kDriverPath);
  if (!AddPrinterDriverA(nullptr, 3, reinterpret_cast<BYTE*>(&driver))) return Failed("adding the driver");
  std::string name = printer, port = output;
  PRINTER_INFO_2A info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driverName.data();
  info.pPrintProcessor = const_cast<char*>("WinPrint");
  info.pDatatype = const_cast<char*>("RAW");
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  HANDLE added = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  if (!added) return Failed("adding the printer");
  ClosePrinter(added);
  if (!SetDefaultPrinterA(printer.c_str())) return Failed("making it the default printer");
  std::printf("simprinter: \"%s\" prints to %s\n", printer.c_str(), output.c_str());
  return 0;
}

int Remove(const std::string& printer) {
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSA access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (OpenPrinterA(const_cast<char*>(printer.c_str()), &handle, &access)) {
    const BOOL deleted = DeletePrinter(handle);
    ClosePrinter(handle);
    if (!deleted) return Failed("removing the printer");
  }
  std::string driverName = DriverName(printer);
  DeletePrinterDriverA(nullptr, nullptr, driverName.data());  // absent already is fine
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "install" && argc == 5) return Install(argv[2], argv[3], argv[4]);
  if (command == "remove" && argc == 3) return Remove(argv[2]);
  std::fprintf(stderr, "usage: simprinter install NAME PPD OUTPUT | simprinter remove NAME\n");
  return 2;
}
