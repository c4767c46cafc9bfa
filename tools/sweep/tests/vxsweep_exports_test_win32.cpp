// The exports under Wine, on keys and files that each test seeds.
#include <string>

#include "tools/sweep/tests/vxsweep_test_fixture_win32.h"

namespace {

const std::string kOldInf =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\n[Devices.NTamd64]\r\n%Table%=Install, USB\\" + kTable +
    "\r\n[Install.Services]\r\nAddService = FTD2XX, 0x00000002, Service\r\n";
const std::string kOtherDeviceInf =
    "[Devices.NTamd64]\r\n%Other%=Install, USB\\VID_2F1A&PID_0106\r\n[Install.Services]\r\n"
    "AddService = FTD2XX, 0x00000002, Service\r\n";
const std::string kCurrentInf = "[Devices.NTamd64]\r\n%Table%=Install, USB\\" + kTable +
                                "\r\n[Install.Services]\r\nAddService = vxio20, 0x00000002, Service\r\n";

// The ASCII text as UTF-16LE with its byte-order mark.
std::string Utf16(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) bytes += std::string(1, c) + '\0';
  return bytes;
}

}  // namespace

// Wine has no USB device of the table; the texts of an earlier call are
// gone.  A parent key that is not there is one "result=0x2" line and no
// failure.
TEST_F(VxsweepTest, NoTableAttachedAndMissingKeys) {
  ASSERT_FALSE(KeyExists(kProblemDevices));
  EXPECT_EQ(cleanThesycon_(), 0);
  EXPECT_EQ(Occurrences(Errors(), "can't open key " + kProblemDevices + " result=0x2\n"), 1) << Errors();
  EXPECT_EQ(Log().find("ASD"), std::string::npos) << Log();
  EXPECT_NE(Log(), "");

  EXPECT_EQ(connected_(), 0);
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Log(), "");
}

// A present interface whose path names the table is found; one of another
// device of the same maker is not.
TEST_F(VxsweepTest, PresentTableIsFoundAndOtherDevicesAreNot) {
  seed_.Key(kEnumUsb);
  seed_.Key(kUsbInterfaces);
  seed_.Key(kUsbClass);
  {
    SeededUsbDevice other("USB\\VID_2F1A&PID_0106\\SWEEP1");
    ASSERT_TRUE(other.Made());
    EXPECT_EQ(connected_(), 0);
    SeededUsbDevice table("USB\\" + kTable + "\\SWEEP2");
    ASSERT_TRUE(table.Made());
    EXPECT_EQ(connected_(), 1);
    EXPECT_EQ(Errors(), "");
    EXPECT_EQ(Log(), "");
  }
  EXPECT_EQ(connected_(), 0);
}

// The class key of the first instance goes, the second instance's stays,
// and then the whole device key with both instances.
TEST_F(VxsweepTest, TwoInstancesLoseTheFirstClassKeyAndTheDeviceKey) {
  seed_.Text(kEnumUsb + kTable + "\\0001", "Driver", "{4D36E978-E325-11CE-BFC1-08002BE10318}\\0917");
  seed_.Text(kEnumUsb + kTable + "\\0002", "Driver", "{4D36E978-E325-11CE-BFC1-08002BE10318}\\0918");
  seed_.Text(kPortsClass + "0917", "DriverDesc", "old table port");
  seed_.Text(kPortsClass + "0918", "DriverDesc", "second table port");

  EXPECT_EQ(cleanFtdi_(), 0) << Errors();
  EXPECT_FALSE(KeyExists(kPortsClass + "0917"));
  EXPECT_TRUE(KeyExists(kPortsClass + "0918"));
  EXPECT_FALSE(KeyExists(kEnumUsb + kTable));
  const std::string log = Log();
  size_t classLine = log.find("DELETING: " + kPortsClass + "0917\n");
  size_t deviceLine = log.find("DELETING: " + kEnumUsb + kTable + "\n");
  ASSERT_NE(classLine, std::string::npos) << log;
  ASSERT_NE(deviceLine, std::string::npos) << log;
  EXPECT_LT(classLine, deviceLine);
  EXPECT_EQ(log.find("0918"), std::string::npos) << log;
}

// An OEM INF of the old driver that names the table goes with its PNF
// twin, in either encoding; one that names another device stays; a
// read-only file still goes.
TEST_F(VxsweepTest, OemInfNamingTheTableGoesWithItsPnf) {
  seed_.File("INF\\oem9101.inf", kOldInf);
  seed_.File("INF\\oem9101.pnf", "compiled");
  seed_.File("INF\\oem9102.inf", kOtherDeviceInf);
  seed_.File("INF\\oem9102.pnf", "compiled");
  seed_.File("INF\\vxio.INF", kOldInf, true);
  seed_.File("INF\\OEM9106.INF", Utf16(kOldInf));

  EXPECT_EQ(cleanFtdi_(), 0) << Errors();
  EXPECT_FALSE(WindowsFileExists("INF\\oem9101.inf"));
  EXPECT_FALSE(WindowsFileExists("INF\\oem9101.pnf"));
  EXPECT_TRUE(WindowsFileExists("INF\\oem9102.inf"));
  EXPECT_TRUE(WindowsFileExists("INF\\oem9102.pnf"));
  EXPECT_FALSE(WindowsFileExists("INF\\vxio.INF"));
  EXPECT_FALSE(WindowsFileExists("INF\\OEM9106.INF"));
  EXPECT_NE(Log().find("OEM9106.PNF  FILE DOES NOT EXIST\n"), std::string::npos) << Log();
  EXPECT_NE(Log().find("oem9101.pnf\n"), std::string::npos) << Log();
  EXPECT_NE(Log().find("vxio.PNF  FILE DOES NOT EXIST\n"), std::string::npos) << Log();
}

// The result names the failed part, and the texts say what failed: a key
// that nobody may delete or re-secure fails the registry part, a file held
// open without delete sharing fails the file part.
TEST_F(VxsweepTest, CleanReturnsWhatHappened) {
  const std::string locked = kUninstall + "FTDI2XX";
  const std::string driverFile = "SYSTEM32\\DRIVERS\\FTD2XX.SYS";
  struct Case {
    bool lockKey;
    bool holdFile;
    int expected;
  } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 3}};
  for (const Case& c : cases) {
    seed_.Text(locked, "DisplayName", "old driver");
    if (c.lockKey) seed_.Secure(locked, "O:SYD:P(A;;KR;;;WD)(A;;WO;;;BA)");
    seed_.File(driverFile, "driver");
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.holdFile)
      held = CreateFileA((WindowsFolder() + driverFile).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         0, nullptr);

    EXPECT_EQ(cleanFtdi_(), c.expected) << Errors();
    EXPECT_EQ(KeyExists(locked), c.lockKey);
    EXPECT_EQ(WindowsFileExists(driverFile), c.holdFile);
    EXPECT_EQ(Errors().find("can't delete key " + locked + "\n") != std::string::npos, c.lockKey) << Errors();
    EXPECT_EQ(Errors().find("can't delete file ") != std::string::npos, c.holdFile) << Errors();
    EXPECT_NE(Log().find("DELETING: " + locked + "\n"), std::string::npos) << Log();

    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    if (c.lockKey) UnlockKey(locked);
    seed_.Remove();
  }
}

// The installed test reports each hit in the log, and a later call's
// texts hold only that call's lines.
TEST_F(VxsweepTest, InstalledTestAndTheTextsOfTheLastCall) {
  seed_.Text(kEnumUsb + kTable + "\\0001", "Service", "ftd2xx");
  seed_.Text(kEnumUsb + kTable + "\\0002", "Service", "FTD2XX64");
  EXPECT_EQ(ftdiInstalled_(), 1);
  EXPECT_EQ(Log(), "REGISTRY EXIST: " + kEnumUsb + kTable + "\\0001\\Service:ftd2xx\n");
  EXPECT_EQ(thesyconInstalled_(), 0);
  EXPECT_EQ(Log(), "");

  seed_.File("INF\\vxio2.PNF", "compiled");
  EXPECT_EQ(thesyconInstalled_(), 1);
  EXPECT_EQ(Log(), "FILE EXIST: " + WindowsFolder() + "INF\\vxio2.PNF\n");

  EXPECT_EQ(cleanFtdi_(), 0) << Errors();
  EXPECT_NE(Log().find("DELETING: " + kEnumUsb + kTable + "\n"), std::string::npos);
  EXPECT_EQ(ftdiInstalled_(), 0);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Errors(), "");
}

// A clean of either old driver touches neither another device of the same
// maker (its keys, its service, its INF) nor the table's current driver
// (its service, uninstall entry, INF, system file and driver-store folder),
// while the old drivers' own entries go.
TEST_F(VxsweepTest, OtherDevicesAndTheCurrentDriverSurvive) {
  const std::string other = "VID_2F1A&PID_0106";
  seed_.Text(kEnumUsb + other + "\\0001", "Service", "FT8U245");
  seed_.Text(kEnumUsb + other + "\\0001", "Driver", "{36FC9E60-C465-11CF-8056-444553540000}\\0942");
  seed_.Text(kUsbClass + "0942", "MatchingDeviceId", "usb\\vid_2f1a&pid_0106");
  seed_.Key(kUsbInterfaces + "##?#USB#" + other + "#0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
  seed_.Text(kProblemDevices + "0000", ("USB\\" + other).c_str(), "1");
  seed_.Key(kServices + "FT8U245");
  seed_.Key(kServices + "FT8U245AM");
  seed_.Key(kUninstall + "FT8U245 Tools");
  seed_.File("INF\\oem9103.inf", kOtherDeviceInf);
  // The table's current driver.
  seed_.Text(kUsbClass + "0943", "MatchingDeviceId", "usb\\vid_2f1a&pid_01050");
  seed_.Key(kServices + "vxio20");
  seed_.Key(kUninstall + "vxio20");
  seed_.Key(kUninstall + "FTDI2XX Driver Tools");
  seed_.File("INF\\oem9104.inf", kCurrentInf);
  seed_.File("SYSTEM32\\DRIVERS\\vxio20.SYS", "driver");
  seed_.File("SYSTEM32\\DRVSTORE\\vxio20_7d1e\\vxio20.sys", "driver");
  // The old drivers of the table.
  seed_.Text(kEnumUsb + kTable + "\\0001", "Driver", "{36FC9E60-C465-11CF-8056-444553540000}\\0941");
  seed_.Text(kUsbClass + "0941", "MatchingDeviceId", "usb\\vid_2f1a&pid_0105&rev_0600");
  seed_.Key(kUsbInterfaces + "##?#USB#" + kTable + "#0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
  seed_.Text(kProblemDevices + "0000", ("USB\\" + kTable).c_str(), "1");
  seed_.Key(kUninstall + "FTDI2XX");
  seed_.Key(kUninstall + "vxio2");
  seed_.File("INF\\oem9105.inf", kOldInf);
  seed_.File("SYSTEM32\\DRVSTORE\\vxio_51aa\\vxio.sys", "driver");
  seed_.File("SYSTEM32\\DRVSTORE\\vxio2_51ab\\vxio2.sys", "driver");

  EXPECT_EQ(cleanFtdi_(), 0) << Errors();
  EXPECT_EQ(cleanThesycon_(), 0) << Errors();

  EXPECT_FALSE(KeyExists(kEnumUsb + kTable));
  EXPECT_FALSE(KeyExists(kUsbClass + "0941"));
  EXPECT_FALSE(KeyExists(kUsbInterfaces + "##?#USB#" + kTable + "#0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}"));
  EXPECT_FALSE(ValueExists(kProblemDevices + "0000", ("USB\\" + kTable).c_str()));
  EXPECT_FALSE(KeyExists(kUninstall + "FTDI2XX"));
  EXPECT_FALSE(KeyExists(kUninstall + "vxio2"));
  EXPECT_FALSE(WindowsFileExists("INF\\oem9105.inf"));
  EXPECT_FALSE(WindowsFileExists("SYSTEM32\\DRVSTORE\\vxio_51aa"));
  EXPECT_FALSE(WindowsFileExists("SYSTEM32\\DRVSTORE\\vxio2_51ab"));

  EXPECT_TRUE(KeyExists(kEnumUsb + other + "\\0001"));
  EXPECT_TRUE(KeyExists(kUsbClass + "0942"));
  EXPECT_TRUE(KeyExists(kUsbInterfaces + "##?#USB#" + other + "#0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}"));
  EXPECT_TRUE(ValueExists(kProblemDevices + "0000", ("USB\\" + other).c_str()));
  EXPECT_TRUE(KeyExists(kServices + "FT8U245"));
  EXPECT_TRUE(KeyExists(kServices + "FT8U245AM"));
  EXPECT_TRUE(KeyExists(kUninstall + "FT8U245 Tools"));
  EXPECT_TRUE(WindowsFileExists("INF\\oem9103.inf"));
  EXPECT_TRUE(KeyExists(kUsbClass + "0943"));
  EXPECT_TRUE(KeyExists(kServices + "vxio20"));
  EXPECT_TRUE(KeyExists(kUninstall + "vxio20"));
  EXPECT_TRUE(KeyExists(kUninstall + "FTDI2XX Driver Tools"));
  EXPECT_TRUE(WindowsFileExists("INF\\oem9104.inf"));
  EXPECT_TRUE(WindowsFileExists("SYSTEM32\\DRIVERS\\vxio20.SYS"));
  EXPECT_TRUE(WindowsFileExists("SYSTEM32\\DRVSTORE\\vxio20_7d1e\\vxio20.sys"));
  EXPECT_NE(Log().find("KEEPING: " + kServices + "FT8U245"), std::string::npos) << Log();
}

// A present device of another maker that uses the old driver's service
// keeps the service's system file and the shared old service's uninstall
// entry: nothing another present device uses is deleted.
TEST_F(VxsweepTest, WhatAnotherPresentDeviceUsesStays) {
  const std::string driverFile = "SYSTEM32\\DRIVERS\\FTD2XX.SYS";
  seed_.Text(kEnumUsb + "VID_0403&PID_6001\\A1B2", "Service", "FTD2XX");
  seed_.Text(kEnumUsb + "VID_0403&PID_6010\\C3D4", "Service", "FT8U245");
  seed_.Key(kServices + "FT8U245");
  seed_.Key(kUninstall + "FT8U245");
  seed_.File(driverFile, "driver");

  EXPECT_EQ(cleanFtdi_(), 0) << Errors();
  EXPECT_TRUE(WindowsFileExists(driverFile));
  EXPECT_TRUE(KeyExists(kServices + "FT8U245"));
  EXPECT_TRUE(KeyExists(kUninstall + "FT8U245"));
  EXPECT_NE(Log().find("KEEPING: " + kServices + "FTD2XX (used by " + kEnumUsb + "VID_0403&PID_6001\\A1B2)"),
            std::string::npos)
      << Log();
}

// A clean with more lines than the log holds goes on to the end; the log
// stops short of its 10,240 bytes with the cut mark.
TEST_F(VxsweepTest, LongLogIsCutAndTheCleanGoesOn) {
  const std::string interfaceKey = kUsbInterfaces + "##?#USB#" + kTable + "#";
  const std::string suffix = "#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
  for (int i = 0; i < 120; ++i) seed_.Key(interfaceKey + std::to_string(1000 + i) + suffix);

  EXPECT_EQ(cleanFtdi_(), 0) << Errors();
  const std::string log = Log();
  EXPECT_LT(log.size(), 10240u);
  EXPECT_GT(log.size(), 10240u - 300);
  EXPECT_EQ(log.substr(log.size() - 4), "...\n");
  for (int i = 0; i < 120; ++i) EXPECT_FALSE(KeyExists(interfaceKey + std::to_string(1000 + i) + suffix)) << i;
}
