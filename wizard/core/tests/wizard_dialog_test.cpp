// The wizard dialog under Wine: registered controls and clicks driven by
// window messages, background colour and pictures.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/core/window_services.h"
#include "wizard/core/tests/wizard_window_support.h"
#include "wizard/core/vx_control_win32.h"
#include "wizard/core/vx_dialog_win32.h"
#include "wizard/core/vx_language.h"

using wizard_test::CentreOf;
using wizard_test::Mouse;

namespace {

// Keeps each state it is given, in order, so a test can check the last state, the whole sequence,
// or that nothing arrived at all.
class RecordingControl : public TVxCustomControl {
 public:
  void SetMouseState(int state) override { states.push_back(state); }
  std::vector<int> states;
};

using WizardDialog = wizard_test::ControlsDialogTest;

}  // namespace

TEST_F(WizardDialog, OverlappingControlsBothPressedOnlyTheHigherIdClicks) {
  RecordingControl low, high;
  low.Attach(&dialog, 5);
  high.Attach(&dialog, 6);
  EXPECT_TRUE(low.IsRegistered() && high.IsRegistered());
  QsaRect a{}, b{};
  dialog.GetItemRect(5, &a);
  dialog.GetItemRect(6, &b);
  // The point halfway between the left and top edges of item 6 and the right and bottom edges of
  // item 5. With 6 starting at x 40 and 5 ending at x 60 it would be x 50. Item 6 has to start
  // inside item 5 on both axes, otherwise the point misses the overlap and the test loses its
  // meaning.
  POINT overlap{(b.left + a.right) / 2, (b.top + a.bottom) / 2};
  Mouse(dialog, WM_LBUTTONDOWN, overlap);
  EXPECT_EQ(low.states, std::vector<int>{kVxMousePressed});
  EXPECT_EQ(high.states, std::vector<int>{kVxMousePressed});
  EXPECT_EQ(dialog.GetPressedItem(), 6);
  EXPECT_TRUE(dialog.clicks.empty());  // registered controls click on release only
  Mouse(dialog, WM_LBUTTONUP, overlap);
  EXPECT_EQ(dialog.clicks, std::vector<int16_t>{6});
  EXPECT_EQ(low.states.back(), kVxMouseReleased);
}

TEST_F(WizardDialog, PressMoveOffReleaseGivesNoClick) {
  RecordingControl control, other;
  control.Attach(&dialog, 7);
  other.Attach(&dialog, 5);
  // Item 9 serves only as a place away from item 7; this test attaches no control to it.
  POINT on = CentreOf(dialog, 7), off = CentreOf(dialog, 9);
  Mouse(dialog, WM_LBUTTONDOWN, on);
  Mouse(dialog, WM_MOUSEMOVE, off);
  Mouse(dialog, WM_LBUTTONUP, off);
  EXPECT_EQ(control.states.back(), kVxMouseReleased);  // it was the pressed item
  EXPECT_TRUE(dialog.clicks.empty());
  // Pressed on one control, released over another: no click either.
  Mouse(dialog, WM_LBUTTONDOWN, on);
  Mouse(dialog, WM_LBUTTONUP, CentreOf(dialog, 5));
  EXPECT_TRUE(dialog.clicks.empty());
  // Pressed and released on it: the click.
  Mouse(dialog, WM_LBUTTONDOWN, on);
  Mouse(dialog, WM_LBUTTONUP, on);
  EXPECT_EQ(dialog.clicks, std::vector<int16_t>{7});
  // The single 1 also shows that the two abandoned presses above added no entry.
  EXPECT_EQ(dialog.completed, std::vector<int>{1});
}

TEST_F(WizardDialog, StaticItemClicksAtPressAndReleaseCompletedOnlyAtRelease) {
  POINT at = CentreOf(dialog, 8);
  Mouse(dialog, WM_LBUTTONDOWN, at);
  Mouse(dialog, WM_LBUTTONUP, at);
  // No control is attached to item 8 here, so one press and release reports it twice, first with
  // completed 0 and then with 1. A handler that ignores the completed value would act twice on
  // such an item.
  EXPECT_EQ(dialog.clicks, (std::vector<int16_t>{8, 8}));
  EXPECT_EQ(dialog.completed, (std::vector<int>{0, 1}));
}

TEST_F(WizardDialog, RegistryKeyedByItemId) {
  auto first = std::make_unique<RecordingControl>();
  RecordingControl second;
  first->Attach(&dialog, 7);
  second.Attach(&dialog, 7);  // replaces the first
  Mouse(dialog, WM_LBUTTONDOWN, CentreOf(dialog, 7));
  EXPECT_TRUE(first->states.empty());
  EXPECT_EQ(second.states, std::vector<int>{kVxMousePressed});
  Mouse(dialog, WM_LBUTTONUP, CentreOf(dialog, 7));
  // The entry is found by item id and not by pointer: first was attached to item 7, so passing it
  // removes the entry that second had taken over. The call for second then finds nothing and
  // returns 0.
  EXPECT_EQ(dialog.UnregisterControl(first.get()), 1);  // removes the second one's entries
  EXPECT_EQ(dialog.UnregisterControl(&second), 0);
  first.reset();
  EXPECT_EQ(dialog.RegisterControl(nullptr), 0);
}

TEST_F(WizardDialog, BackgroundColourAndPicture) {
  QsaRGB color{};
  dialog.GetBackColor(&color);
  EXPECT_EQ(color.red, 212);
  EXPECT_EQ(color.green, 208);
  EXPECT_EQ(color.blue, 200);
  dialog.SetBackColor({221, 221, 221});
  dialog.GetBackColor(&color);
  EXPECT_EQ(color.red, 221);
  // An unknown name and the unusable picture Grey give different statuses, and neither failure
  // keeps PageBack from loading afterwards.
  EXPECT_EQ(dialog.SetBackgroundImage("NoSuchPicture"), kQsaNotFound);
  EXPECT_EQ(dialog.GetBackgroundImage().GetBitmap(), nullptr);
  EXPECT_EQ(dialog.SetBackgroundImage("Grey"), kQsaUnreadableText);
  EXPECT_EQ(dialog.SetBackgroundImage("PageBack"), kQsaOk);
  EXPECT_EQ(dialog.GetBackgroundImage().GetWidth(), 655);
}

TEST_F(WizardDialog, SmallPicturesAreCachedAndShared) {
  BITMAP info;
  auto first = std::make_unique<TVxJpegImage>();
  TVxJpegImage second;
  // The two sizes lie on either side of what is cached: 99 x 100 is 9900 pixels and is shared, 100
  // x 100 is 10000 and is not. The test pictures must keep these sizes.
  ASSERT_EQ(first->Load("Small", &dialog), kQsaOk);  // 99 x 100
  ASSERT_EQ(second.Load("Small", &dialog), kQsaOk);
  EXPECT_EQ(first->GetBitmap(), second.GetBitmap());
  HBITMAP shared = second.GetBitmap();
  first.reset();
  // GetObjectA returns the number of bytes it stored, so the full size means the handle is still a
  // live bitmap, here after one of its two holders has gone. A result of 0 means the bitmap no
  // longer exists.
  EXPECT_EQ(GetObjectA(shared, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 99);

  auto square = std::make_unique<TVxJpegImage>();  // 100 x 100: not cached
  TVxJpegImage again;
  ASSERT_EQ(square->Load("Square", &dialog), kQsaOk);
  ASSERT_EQ(again.Load("Square", &dialog), kQsaOk);
  // Only the value of the handle is kept, not ownership; once square is gone it serves just to ask
  // GDI about the bitmap.
  HBITMAP own = square->GetBitmap();
  EXPECT_NE(own, again.GetBitmap());
  square.reset();
  EXPECT_EQ(GetObjectA(own, sizeof info, &info), 0);  // deleted with its owner
  HBITMAP replaced = again.GetBitmap();
  ASSERT_EQ(again.Load("Small", &dialog), kQsaOk);
  EXPECT_EQ(GetObjectA(replaced, sizeof info, &info), 0);  // and when its owner loads another

  TVxJpegImage grey, missing;
  EXPECT_EQ(grey.Load("Grey", &dialog), kQsaUnreadableText);
  EXPECT_EQ(grey.GetBitmap(), nullptr);
  EXPECT_EQ(missing.Load("Missing", &dialog), kQsaNotFound);
  EXPECT_STREQ(missing.GetLanguage(), "English");
}

TEST_F(WizardDialog, PicturesKeepTheLanguageOfTheFirstPicture) {
  TVxJpegImage first;
  // Copied into a string so that the comparison at the end uses the value from before the
  // preference changes.
  const std::string language = first.GetLanguage();
  // A second installed language, chosen after the first picture.
  const std::string german = QsaLanguageFolder("German");
  QsaCreateDirectory(german.c_str());
  TMainObj main;
  main.LoadPreferences();
  QsaSetStringProperty(main.GetPreferences(), "Language", "German");
  char now[kVxLanguageSize];
  VxGetInstalledLanguage(now, sizeof now);
  TVxJpegImage later;
  // Removed before the checks, so the folder is gone whatever they find; both language reads are
  // already done by now. RemoveDirectoryA removes only an empty folder.
  RemoveDirectoryA(german.c_str());
  EXPECT_STREQ(now, "German");
  EXPECT_EQ(later.GetLanguage(), language);
  // Without this, the equality above would also hold if German had been the language from the
  // start.
  EXPECT_NE(language, "German");
}

TEST_F(WizardDialog, PlaceholdersHiddenUnlessControlsAreMadeVisible) {
  TMainObj main;
  main.LoadPreferences();
  RecordingControl hidden, shown;
  hidden.Attach(&dialog, 5);
  EXPECT_FALSE(GetWindowLongPtrA(dialog.GetItemWindow(5), GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(GetWindowLongPtrA(dialog.GetItemWindow(5), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
  // Set after item 5 is attached and before item 6, so the two attaches run under different
  // settings.
  QsaSetBoolProperty(main.GetPreferences(), "MakeControlsVisible", 1);
  shown.Attach(&dialog, 6);
  EXPECT_TRUE(GetWindowLongPtrA(dialog.GetItemWindow(6), GWL_STYLE) & WS_VISIBLE);
}

TEST_F(WizardDialog, MovesReachControlsOnlyWhileTheProgramIsInFront) {
  RecordingControl control;
  control.Attach(&dialog, 7);
  QsaSetMainWindow(nullptr);  // no main frame: this dialog is not in front
  EXPECT_EQ(dialog.IsActive(), 0);
  // The pointer is right over the item of an attached control, so the empty list comes from the
  // inactive dialog and not from a miss.
  Mouse(dialog, WM_MOUSEMOVE, CentreOf(dialog, 7));
  EXPECT_TRUE(control.states.empty());
  EXPECT_EQ(dialog.GetMousePoint().x, CentreOf(dialog, 7).x);  // the framework still saw the move
}
