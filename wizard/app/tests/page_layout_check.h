#pragma once
// What a user sees of a wizard page, checked from its windows: every text
// fits its control (measured with the control's own font), no two
// controls overlap, every control lies inside the page and a click on the
// screen reaches it.  The controls are the dialog's windowless controls and
// its visible child windows.
#include <windows.h>

#include <string>
#include <vector>

#include "framework/platform/geometry.h"

class TVxDialog;
class TVxStaticTextControl;

namespace page_check {

// One control as the check sees it: a name for the messages and its
// rectangle in the dialog's client coordinates.
struct Placed {
  std::string name;
  RECT rect;
  HWND window;  // a child window's own; null for a windowless control
};

// The visible controls of the dialog: its registered windowless controls
// and its child windows that show something.
std::vector<Placed> VisibleControls(const TVxDialog& dialog);
// A message for every pair of controls that overlap and every control
// that leaves the dialog's client area.
std::vector<std::string> PlacementFaults(const TVxDialog& dialog);
// A message for every control that a click does not reach where the
// program's window shows it: aimed at its centre or just inside a
// corner, the click lands on another window of it (one over the control,
// or the window around the dialog where the control runs past the
// dialog's edge), or outside it.
std::vector<std::string> ReachFaults(const TVxDialog& dialog);
// A message for every text that does not fit its control: the windowless
// text controls and button labels of the dialog (hidden ones too, once
// placed: another state of the page shows them; a toggle's label plain
// and bold), and its child windows' texts measured with their fonts (each
// entry of a drop-down list in its list, dropped, and the entry chosen in
// the field beside the arrow or else whole in the box's tooltip).
std::vector<std::string> TextFaults(const TVxDialog& dialog);
// A message when the text control's text does not fit it ("where" names
// it), shown or hidden.
std::vector<std::string> TextControlFaults(const TVxStaticTextControl& control, const std::string& where);

}  // namespace page_check
