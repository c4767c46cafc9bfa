/*
 * Checks that stored preferences are brought into range before use: the language, the current
 * screen, and the profile version and size. Each test keeps a HeapMainObject alive, writes
 * properties into its preferences and then calls the functions under test, which are not handed
 * that object.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/core/main_object.h"
#include "framework/core/property_tree.h"
#include "wizard/core/vx_language.h"
#include "wizard/core/vx_multi_screen_handler.h"

namespace {

// A main object with preferences for the duration of a test.
struct HeapMainObject {
  // Preferences are loaded at once so that a test can set properties straight away; the pointer
  // from Preferences() is for use only while this object lives.
  HeapMainObject() {
    main = new TMainObj;
    main->LoadPreferences();
  }
  ~HeapMainObject() { delete main; }
  QsaPropertyTree* Preferences() const { return main->GetPreferences(); }
  TMainObj* main;
};

}  // namespace

TEST(Language, OnlyAnInstalledLanguageOfBoundedLength) {
  HeapMainObject main;
  // Starting from "x" shows on the first pass that the fallback is really written to the buffer.
  char language[kVxLanguageSize] = "x";
  for (const std::string& wanted : {std::string("Klingon"), std::string("..\\..\\Windows"), std::string("../English"),
                                    std::string(200, 'E'), std::string("")}) {
    SCOPED_TRACE(wanted.substr(0, 20));
    QsaSetStringProperty(main.Preferences(), "Language", wanted.c_str());
    VxGetInstalledLanguage(language, sizeof language);
    EXPECT_STREQ(language, "English");
  }
  QsaSetStringProperty(main.Preferences(), "Language", "English");
  // Four bytes hold three characters and the terminator.
  char small[4];
  VxGetInstalledLanguage(small, sizeof small);
  EXPECT_STREQ(small, "Eng");  // bounded by the buffer
  EXPECT_TRUE(VxIsInstalledLanguage("English"));
}

TEST(MultiScreen, CurrentScreenKeptInsideTheList) {
  TMultiScreenHandler enumerate;  // the process's own screens first
  if (QsaGetScreenCount() > 2) GTEST_SKIP() << "more than two screens attached";
  // Pads the list to exactly two screens, side by side, so that index 1 is valid and index 2 is
  // not. With one screen attached, the added one spans 1920 to 3840.
  while (QsaGetScreenCount() < 2) {
    int16_t left = int16_t(1920 * QsaGetScreenCount());
    QsaScreenInfo info{{0, left, 1080, int16_t(left + 1920)}, QsaGetScreenCount(), 0, "\\\\.\\DISPLAYT"};
    QsaAddScreenInfo(info);
  }
  HeapMainObject main;
  // Must be stored before the handler is constructed, which replaces the invalid 5 by 0 and writes
  // that back.
  QsaSetIntegerProperty(main.Preferences(), "CurrentScreen", 5);
  TVxMultiScreenHandler screens;
  EXPECT_EQ(screens.GetCurrentScreen(), 0);
  EXPECT_EQ(QsaGetIntegerProperty(main.Preferences(), "CurrentScreen", -1), 0);
  EXPECT_EQ(screens.SelectScreen(2), 0);
  EXPECT_EQ(screens.SelectScreen(1), 1);
  EXPECT_EQ(QsaGetIntegerProperty(main.Preferences(), "CurrentScreen", -1), 1);
  QsaRect screen{};
  screens.GetScreenRect(&screen, 1);
  // -1 means the current screen, here 1. On the added 1920 x 1080 screen, left is 1920 + 1819 / 2
  // = 2829 and top is 1029 / 2 = 514.
  QsaRect centred = screens.CenterRect(101, 51, -1);
  EXPECT_EQ(centred.left, screen.left + (screen.right - screen.left - 101) / 2);
  EXPECT_EQ(centred.top, screen.top + (screen.bottom - screen.top - 51) / 2);
  EXPECT_EQ(centred.right - centred.left, 101);
  QsaRect outside = screens.CenterRect(100, 50, 7);  // an empty screen at 0, 0
  EXPECT_EQ(outside.left, -50);
  EXPECT_EQ(outside.top, -25);
}

TEST(Preferences, ProfileVersionAndSizeDefaults) {
  HeapMainObject main;
  EXPECT_EQ(VxGetICCProfileVersion(), kVxIccVersion2);
  EXPECT_EQ(VxGetMonitorProfileSize(), 0);
  // The getters follow the preferences on the next call, with no reload.
  QsaSetIntegerProperty(main.Preferences(), "ICCProfileVersion", kVxIccVersion4);
  QsaSetIntegerProperty(main.Preferences(), "MonitorProfileSize", 3);
  EXPECT_EQ(VxGetICCProfileVersion(), kVxIccVersion4);
  EXPECT_EQ(VxGetMonitorProfileSize(), 3);
}
