/*
 * Runs each test against the DLL's exports: SetUp loads the library and resolves the function
 * pointers, the test body seeds keys and files and calls through those pointers, and TearDown
 * takes the seed away before it frees the library. The path constants are relative to
 * HKEY_LOCAL_MACHINE and end in a backslash, so a test appends a subkey name directly. Their
 * spelling matters too, because tests compare them with paths printed in the log.
 */
#pragma once
// Vxsweep.dll loaded as its callers load it, its seven exports found by
// their plain names, and a seed that the test removes again.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "colorimeter/tests/dll_exports_win32.h"
#include "tools/sweep/device_match.h"
#include "tools/sweep/tests/test_seed_win32.h"
#include "tools/sweep/windows_folder_win32.h"

inline const std::string kEnumUsb = "SYSTEM\\CurrentControlSet\\Enum\\USB\\";
inline const std::string kClassRoot = "SYSTEM\\CurrentControlSet\\Control\\CLASS\\";
inline const std::string kPortsClass = kClassRoot + "{4D36E978-E325-11CE-BFC1-08002BE10318}\\";
inline const std::string kUsbClass = kClassRoot + "{36FC9E60-C465-11CF-8056-444553540000}\\";
inline const std::string kUsbInterfaces =
    "System\\CurrentControlSet\\Control\\DeviceClasses\\{A5DCBF10-6530-11D2-901F-00C04FB951ED}\\";
inline const std::string kServices = "System\\CurrentControlSet\\Services\\";
inline const std::string kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline const std::string kProblemDevices = "System\\CurrentControlSet\\Control\\ASD\\Prob\\";
inline const std::string kTable = kScanTableHardwareId;

class VxsweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA("Vxsweep.dll");
    // A failed load is fatal, so gtest skips the test body but still calls TearDown, with module_
    // null.
    ASSERT_NE(module_, nullptr);
    connected_ = Export<IntCall>("VXSW_IsOrvixIOConnected");
    ftdiInstalled_ = Export<IntCall>("VXSW_IsFTDIDriverInstalled");
    cleanFtdi_ = Export<IntCall>("VXSW_CleanFTDI");
    thesyconInstalled_ = Export<IntCall>("VXSW_IsThesyconDriverInstalled");
    cleanThesycon_ = Export<IntCall>("VXSW_CleanThesycon");
    errorText_ = Export<TextCall>("VXSW_GetErrorText");
    logText_ = Export<TextCall>("VXSW_GetLogText");
  }
  void TearDown() override {
    seed_.Remove();
    if (module_) FreeLibrary(module_);
  }

  using IntCall = int (*)();
  using TextCall = const char* (*)();

  template <typename Call>
  Call Export(const char* name) {
    // The leading :: picks the global helper, which this member's own name would otherwise hide.
    auto call = ::Export<Call>(module_, name);
    EXPECT_NE(call, nullptr) << name;
    return call;
  }

  // The copy lets a test keep one call's text after a later call has replaced it.
  std::string Errors() { return errorText_(); }
  std::string Log() { return logText_(); }

  HMODULE module_ = nullptr;
  IntCall connected_ = nullptr;
  IntCall ftdiInstalled_ = nullptr;
  IntCall cleanFtdi_ = nullptr;
  IntCall thesyconInstalled_ = nullptr;
  IntCall cleanThesycon_ = nullptr;
  TextCall errorText_ = nullptr;
  TextCall logText_ = nullptr;
  SweepSeed seed_;
};

// How often needle stands in text.
inline int Occurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  // The search resumes one character on, so overlapping matches count: "aa" stands twice in "aaa".
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}
