// The Windows tree's tests run inside a real Win32 environment: registry
// and window manager answer as on Windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

// RegCreateKeyExA opens a key that already exists, so one left behind by an earlier run does not
// fail the test.
TEST(WineHost, RegistryKeyRoundTrip) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kesa\\HostTest", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const char value[] = "English";
  // The size counts the terminating zero, as REG_SZ data should: seven letters and the zero make 8
  // bytes, and the text read back ends by itself.
  ASSERT_EQ(RegSetValueExA(key, "Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value),
            ERROR_SUCCESS);
  char back[64] = {};
  DWORD size = sizeof back, type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "Language", nullptr, &type, reinterpret_cast<BYTE*>(back), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(back, "English");
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Kesa\\HostTest"), ERROR_SUCCESS);
}

TEST(WineHost, WindowReceivesMessages) {
  HWND w = CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(w, nullptr);
  // A message sent to a window of the same thread goes straight to its procedure, so the text is
  // set before the next line without a message loop.
  SendMessageA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Kesa"));
  char text[16] = {};
  GetWindowTextA(w, text, sizeof text);
  EXPECT_STREQ(text, "Kesa");
  EXPECT_TRUE(DestroyWindow(w));
}
