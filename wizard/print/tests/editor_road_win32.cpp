#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "wizard/core/tests/vxpilot_driver_win32.h"
#include "wizard/core/vx_wizard_selection.h"
#include "wizard/print/tests/print_roads_win32.h"

namespace print_roads {
namespace {

using vxpilot_driver::Driver;
using vxpilot_driver::HasItemWithText;

// The pages' items and texts the road finds them by.
constexpr int kProfileListItem = 24, kProfilePathItem = 19;  // the load page
constexpr char kPrinterDirection[] = "Correct the printed output (Printer)";
constexpr char kLightness[] = "Lightness:";
constexpr int kNameItem = 1;  // the editor's last page
// The editor's steps as its step list names them.
constexpr const char* kSteps[] = {"Load profile", "Direction", "Test image", "Adjustments", "Save profile"};
// The screen's display profile while the road runs with one.
constexpr char kEditorDisplayName[] = "Editor Road Display.icc";

class Editor {
 public:
  Editor(const RoadPlace& place, std::string original, bool display)
      : place_(place),
        original_(std::move(original)),
        display_(display),
        d_(display ? "editor road" : "editor road (no display profile)", 900) {}

  bool Run() {
    return SetUp() && d_.Start() && d_.ChooseWizard(5, false, "the editor's load page") && Load() && Direction() &&
           Image() && Adjust() && Save() && d_.Quit() && Again();
  }
  Driver& Road() { return d_; }

 private:
  // The profile to edit beside the road's results, and the screen with the
  // display profile or without any.
  bool SetUp() {
    vxpilot_driver::ResetStoredChoice(kVxEditorWizard, false);
    edited_ = place_.work + "\\" + place_.profileName;
    DeleteFileA(edited_.c_str());
    copy_ = place_.work + "\\editor_original.icc";
    if (!CopyFileA(original_.c_str(), copy_.c_str(), FALSE)) return d_.Fail("no profile to edit at " + original_);
    image_ = place_.work + "\\editor_image.jpg";
    if (!vxpilot_driver::FileExists(image_)) return d_.Fail("no test image " + image_);
    if (!display_) return true;
    screen_ = std::make_unique<vxpilot_driver::ScreenProfile>(place_.work + "\\display.icc", kEditorDisplayName);
    return screen_->Associated() || d_.Fail("the display profile cannot be associated with the screen");
  }
  // The list's leading entry opens the file dialog; the profile loaded
  // shows its path.
  bool Load() {
    d_.AnswerFiles({copy_});
    d_.Choose(d_.Page(), kProfileListItem, 0);
    if (!d_.WaitFor([&] { return !vxpilot_driver::TextOf(d_.Item(kProfilePathItem)).empty(); }, 60,
                    "the chosen profile loaded on the load page"))
      return false;
    d_.Log("the load page: " + vxpilot_driver::Described(d_.Page()));
    return d_.Next("the direction", 120, [](HWND page) { return HasItemWithText(page, kPrinterDirection); });
  }
  bool Direction() {
    d_.ClickItem(d_.Page(), GetDlgCtrlID(vxpilot_driver::ItemWithText(d_.Page(), kPrinterDirection)));
    return d_.Next("the test image", 120, [](HWND page) { return HasItemWithText(page, kLoadImage); });
  }
  bool Image() {
    d_.AnswerFiles({image_});
    const int answered = d_.FilesAnswered();
    d_.ClickItem(d_.Page(), GetDlgCtrlID(vxpilot_driver::ItemWithText(d_.Page(), kLoadImage)));
    if (!d_.WaitFor([&] { return d_.FilesAnswered() > answered && !d_.BoxShown(); }, 60, "the test image chosen"))
      return false;
    return d_.Next("the adjustments", 120, [](HWND page) { return !HasItemWithText(page, kLoadImage); });
  }
  // The preview right of the middle one: one step lighter, as the
  // lightness value beside its label shows.
  bool Adjust() {
    if (!d_.ClickPreview(1, 0)) return false;
    if (!d_.WaitFor([&] { return LightnessShown() != "0"; }, 30, "the lightness shown changed by the click"))
      return false;
    d_.Log("lightness " + LightnessShown());
    return d_.Next("the last page", 300, [](HWND page) { return HasItemWithText(page, kSaveAs); });
  }
  std::string LightnessShown() {
    const int label = GetDlgCtrlID(vxpilot_driver::ItemWithText(d_.Page(), kLightness));
    return vxpilot_driver::TextOf(d_.Item(label + 1));
  }
  // Saved as the file chosen: the page says where the profile went, and
  // its name field holds the name of that file.
  bool Save() {
    d_.SetText(d_.Item(kNameItem), "Editor Road");
    d_.AnswerFiles({edited_});
    d_.ClickItem(d_.Page(), GetDlgCtrlID(vxpilot_driver::ItemWithText(d_.Page(), kSaveAs)));
    if (!d_.WaitFor([&] { return vxpilot_driver::FileExists(edited_); }, 120, "the edited profile saved as " + edited_))
      return false;
    const std::string file = place_.profileName, said = "The profile \"" + file + "\" was saved in " + place_.work + ".";
    if (!d_.WaitFor([&] { return HasItemWithText(d_.Page(), said); }, 30, "the page saying: " + said)) return false;
    d_.Snapshot("editor_saved_as");
    const std::string name = d_.ChosenText(d_.Item(kNameItem));
    return file.rfind(name + ".", 0) == 0 || d_.Fail("the name field holds \"" + name + "\", not the file's name");
  }

  // Vxpilot started again (by a driver of its own) and the editor chosen:
  // the profile of the last use loads by itself, the step list names every
  // step, and Next goes on to the direction without another choice.
  bool Again() {
    Driver again(display_ ? "editor road, again" : "editor road (no display profile), again", 300);
    return AgainWith(again) || d_.Fail(again.Failure());
  }
  static bool AgainWith(Driver& d) {
    if (!d.Start() || !d.ChooseWizard(5, false, "the editor's load page again")) return false;
    if (!d.WaitFor([&] { return !vxpilot_driver::TextOf(d.Item(kProfilePathItem)).empty(); }, 60,
                   "the last profile loaded again on the load page"))
      return false;
    for (const char* step : kSteps)
      if (!HasItemWithText(d.Wizard(), step)) return d.Fail(std::string("the step list lacks ") + step);
    d.Snapshot("editor_again_load");
    if (!d.Next("the direction again", 120, [](HWND page) { return HasItemWithText(page, kPrinterDirection); }))
      return false;
    d.Snapshot("editor_again_direction");
    return d.Quit();
  }

  RoadPlace place_;
  std::string original_;
  bool display_;
  Driver d_;
  std::string copy_, image_, edited_;
  std::unique_ptr<vxpilot_driver::ScreenProfile> screen_;
};

}  // namespace

int EditorRoad(const RoadPlace& place, const std::string& original, bool displayProfile) {
  Editor road(place, original, displayProfile);
  return road.Road().Outcome(road.Run());
}

}  // namespace print_roads
