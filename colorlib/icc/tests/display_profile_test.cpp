/*
 * Checks the order in which a display profile path is chosen: the system's answer, then the
 * per-user registry value, then the machine-wide one, and finally a fixed file name with a
 * not-found status. The Windows tests steer this by writing and removing real registry values, so
 * they share state with each other and must not run at the same time. On other platforms the
 * fallback name and the fixed colour directory are checked.
 */
#include "colorlib/icc/display_profile.h"

#include "framework/platform/multi_screen_handler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <icm.h>

namespace {

constexpr const char* kKesaKey = "Software\\Kesa\\Common";
constexpr const char* kOtherKey = "Software\\Adobe\\Color\\Monitor\\Monitor0";

// Creates the key when it is absent. A failed assertion leaves just this helper, so the calling
// test carries on. Writing below the machine root normally needs elevated rights.
void SetValue(HKEY root, const char* key, const char* value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  // The length of a REG_SZ value includes its terminating zero, hence the + 1.
  RegSetValueExA(opened, "Monitor Profile", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 DWORD(std::strlen(value) + 1));
  RegCloseKey(opened);
}

void RemoveValue(HKEY root, const char* key) {
  HKEY opened = nullptr;
  // A key that cannot be opened is passed over, so clearing a value that was never set is no
  // failure.
  if (RegOpenKeyExA(root, key, 0, KEY_WRITE, &opened) != ERROR_SUCCESS) return;
  RegDeleteValueA(opened, "Monitor Profile");
  RegCloseKey(opened);
}

// What the system itself says for the desktop, asked directly.
std::string SystemDesktopProfile() {
  HWND desktop = GetDesktopWindow();
  HDC dc = GetWindowDC(desktop);
  char value[1024] = {};
  DWORD size = sizeof value;
  const BOOL ok = GetICMProfileA(dc, &size, value);
  ReleaseDC(desktop, dc);
  // An empty string stands for no answer; the desktop test stops on it.
  return ok ? value : "";
}

}  // namespace

TEST(DisplayProfile, RegistryFallbacksInOrder) {
  RemoveValue(HKEY_CURRENT_USER, kKesaKey);
  RemoveValue(HKEY_LOCAL_MACHINE, kOtherKey);
  // The old content shows that the buffer is overwritten even when the lookup reports not found.
  char path[1024] = "junk";
  EXPECT_EQ(QsaGetDisplayProfileFromRegistry(path), kQsaNotFound);
  EXPECT_STREQ(path, "DisplayProfile.icc");

  SetValue(HKEY_LOCAL_MACHINE, kOtherKey, "C:\\machine.icc");
  EXPECT_EQ(QsaGetDisplayProfileFromRegistry(path), 0);
  EXPECT_STREQ(path, "C:\\machine.icc");
  // The machine value is still present, so getting the user's path proves which one wins.
  SetValue(HKEY_CURRENT_USER, kKesaKey, "C:\\user.icc");
  EXPECT_EQ(QsaGetDisplayProfileFromRegistry(path), 0);
  EXPECT_STREQ(path, "C:\\user.icc");
  RemoveValue(HKEY_CURRENT_USER, kKesaKey);
  RemoveValue(HKEY_LOCAL_MACHINE, kOtherKey);
}

TEST(DisplayProfile, ScreenWithoutAnswerFallsBackToTheRegistry) {
  // A screen whose device cannot be opened gives the system no question.
  TMultiScreenHandler screens;
  QsaScreenInfo info;
  info.bounds = {0, 0, 10, 10};
  // The lookups below pass this same number to select the screen.
  info.number = 4711;
  info.primary = 0;
  info.deviceName = KesaString::Utilities::String("\\\\.\\NOSUCHDISPLAY");
  QsaAddScreenInfo(info);
  RemoveValue(HKEY_CURRENT_USER, kKesaKey);
  RemoveValue(HKEY_LOCAL_MACHINE, kOtherKey);
  char path[1024] = {};
  EXPECT_EQ(QsaGetDisplayProfilePath(path, 4711), kQsaNotFound);
  EXPECT_STREQ(path, "DisplayProfile.icc");
  SetValue(HKEY_CURRENT_USER, kKesaKey, "C:\\user.icc");
  SetValue(HKEY_LOCAL_MACHINE, kOtherKey, "C:\\machine.icc");
  EXPECT_EQ(QsaGetDisplayProfilePath(path, 4711), 0);
  EXPECT_STREQ(path, "C:\\user.icc");
  RemoveValue(HKEY_CURRENT_USER, kKesaKey);
  RemoveValue(HKEY_LOCAL_MACHINE, kOtherKey);
}

TEST(DisplayProfile, DesktopTakesTheSystemsAnswerBeforeTheRegistry) {
  const std::string system = SystemDesktopProfile();
  ASSERT_FALSE(system.empty()) << "the system names no profile for the desktop";
  // A competing registry value is needed here: without it the test could not show that the
  // system's answer comes first.
  SetValue(HKEY_CURRENT_USER, kKesaKey, "C:\\user.icc");
  char path[1024] = {};
  EXPECT_EQ(QsaGetDisplayProfilePath(path, -1), 0);
  EXPECT_EQ(std::string(path), system);
  RemoveValue(HKEY_CURRENT_USER, kKesaKey);
  EXPECT_EQ(QsaGetDisplayProfilePath(nullptr, -1), kQsaBadArgument);
}

TEST(DisplayProfile, ColorDirectoryIsTheSystems) {
  char system[1024] = {};
  DWORD size = sizeof system;
  // The null machine name asks about the local computer.
  ASSERT_TRUE(GetColorDirectoryA(nullptr, system, &size));
  char path[1024] = {};
  EXPECT_EQ(QsaGetColorDirectory(path, false), 0);
  EXPECT_EQ(std::string(path), system);
}

#else

TEST(DisplayProfile, WithoutScreensTheLookupFallsBack) {
  char path[1024] = "junk";
  EXPECT_EQ(QsaGetDisplayProfilePath(path, -1), kQsaNotFound);
  EXPECT_STREQ(path, "DisplayProfile.icc");
  // The path is filled in although the status says the call is not implemented.
  EXPECT_EQ(QsaGetColorDirectory(path, false), kQsaNotImplemented);
  EXPECT_STREQ(path, "/usr/share/color/icc");
}

#endif
