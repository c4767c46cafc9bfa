#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/messages.h"
#include "framework/core/utf8_text.h"
#include "framework/core/window_services.h"
#include "framework/platform/color_management_api.h"

namespace {

// The box centred over its owner's top-level window, kept inside the work
// area of the screen that shows the owner; the system alone would centre
// it on the screen, far from a window on a large one.
void PlaceOver(HWND box, HWND owner) {
  RECT over{}, own{};
  if (!GetWindowRect(owner, &over) || !GetWindowRect(box, &own)) return;
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  if (!QsaGetMonitorInfo(QsaMonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &screen)) return;
  const RECT& area = screen.rcWork;
  const LONG width = own.right - own.left, height = own.bottom - own.top;
  const LONG left = std::max(area.left, std::min((over.left + over.right - width) / 2, area.right - width));
  const LONG top = std::max(area.top, std::min((over.top + over.bottom - height) / 2, area.bottom - height));
  SetWindowPos(box, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The width of the screen's work area where the window (or, without one,
// the primary screen) is.
LONG WorkAreaWidth(HWND window) {
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  if (!QsaGetMonitorInfo(QsaMonitorFromWindow(window, window ? MONITOR_DEFAULTTONEAREST : MONITOR_DEFAULTTOPRIMARY),
                         &screen))
    return GetSystemMetrics(SM_CXSCREEN);
  return screen.rcWork.right - screen.rcWork.left;
}

// The length of the word's first line when its first `fit` characters
// fit in the line: after the last backslash or slash among them where one
// falls in their second half, else all of them (at least one); a
// character of two UTF-16 units is never cut apart.
size_t FirstLineLength(const std::wstring& word, INT fit) {
  const size_t fits = std::max<size_t>(1, size_t(fit));
  const size_t separator = word.find_last_of(L"\\/", fits - 1);
  if (separator != std::wstring::npos && separator + 1 > fits / 2) return separator + 1;
  return fits > 1 && IS_HIGH_SURROGATE(word[fits - 1]) ? fits - 1 : fits;
}

// The word with line breaks so that no line is wider than `width` in the
// device context's font.
std::wstring BrokenWord(HDC dc, std::wstring word, LONG width) {
  std::wstring broken;
  INT fit = 0;
  SIZE size{};
  while (GetTextExtentExPointW(dc, word.c_str(), int(word.size()), width, &fit, nullptr, &size) && size.cx > width) {
    const size_t line = FirstLineLength(word, fit);
    broken += word.substr(0, line) + L"\n";
    word.erase(0, line);
  }
  return broken + word;
}

// The text with every word wider than half the screen broken into lines:
// a box widens itself to its widest word, and a long unbroken file name
// made one wider than the screen, its end cut off.  Measured in the
// boxes' font, in the UTF-16 characters the box shows (the 8-bit measure
// reads UTF-8 in the font's code page: a word of Cyrillic letters came out
// as one of twice as many Latin ones, and broke in the wrong place).
std::wstring WithLongWordsBroken(const std::wstring& text, HWND window) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return text;
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ before = SelectObject(dc, font);
  const LONG width = WorkAreaWidth(window) / 2;
  std::wstring result;
  for (size_t at = 0; at < text.size();) {
    const size_t start = std::min(text.find_first_not_of(L" \t\r\n", at), text.size());
    const size_t end = std::min(text.find_first_of(L" \t\r\n", start), text.size());
    result += text.substr(at, start - at);
    result += BrokenWord(dc, text.substr(start, end - start), width);
    at = end;
  }
  SelectObject(dc, before);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return result;
}

// The program's UTF-8 text as the system's UTF-16 box shows it.
std::wstring Wide(const char* text) {
  const std::u16string units = QsaUtf16FromText(text ? text : "");
  return std::wstring(units.begin(), units.end());
}

// The buttons of a framework box type, in their order on the box.
std::vector<int> Buttons(int32_t type) {
  switch (type) {
    case kQsaBoxOkCancel: return {IDOK, IDCANCEL};
    case kQsaBoxYesNo: return {IDYES, IDNO};
    case kQsaBoxYesNoCancel:
    case kQsaBoxYesNoCancel + 1: return {IDYES, IDNO, IDCANCEL};
    default: return {IDOK};
  }
}

// The default button's place (from 0): 2 asks for the second button of an
// OK and Cancel box and the third of the others, 4 for the second,
// anything else for the first.  A box that has no such button takes its
// last as the default (No of a Yes and No box): the system would make its
// first, Yes, the default instead, and Return would agree to what the
// question warns of.
size_t DefaultPlace(int32_t type, int32_t defaultButton) {
  size_t wanted = 0;
  if (defaultButton == 2) wanted = type == kQsaBoxOkCancel ? 1 : 2;
  if (defaultButton == 4) wanted = 1;
  return std::min(wanted, Buttons(type).size() - 1);
}

UINT DefaultButtonFlag(size_t place) {
  const UINT flags[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
  return flags[place];
}

// The box that opens next on this thread: the top-level window it is
// placed over (none: where the system puts it) and its default button.
// The system's box holds its default button only while that button has
// the focus; while another window is active (another program's, which may
// take the activation as the box opens) the box has no focus, and Return
// in it pressed the dialog's own default, its hidden OK, which agreed to a
// question whose default is No.
struct OpeningBox {
  HWND over = nullptr;
  int defaultButton = 0;
  bool expected = false;
};
thread_local OpeningBox g_opening;
thread_local int g_boxesOpen = 0;
// The boxes of this thread that show, the innermost last.
thread_local std::vector<HWND> g_boxesShown;

// The box's default button with the keyboard, unless one of its controls
// has it already.
void FocusDefaultButton(HWND box) {
  const HWND focus = GetFocus();
  if (focus && IsChild(box, focus)) return;
  const DWORD id = DWORD(SendMessageA(box, DM_GETDEFID, 0, 0));
  if (HIWORD(id) == DC_HASDEFID) SetFocus(GetDlgItem(box, LOWORD(id)));
}

// A box that shows keeps the keyboard: another window of the thread that
// becomes active meanwhile (the system activates one when another
// program's window in front goes, the window manager may choose one the
// box covers) hands the activation to the innermost box, and the box, when
// it becomes active with none of its controls focused (the system gives
// the focus back only to a control it saw focused when the box was left),
// focuses its default button.
void KeepKeyboardOnBox(const CWPRETSTRUCT& call) {
  if (call.message != WM_ACTIVATE || LOWORD(call.wParam) == WA_INACTIVE || g_boxesShown.empty()) return;
  const HWND box = g_boxesShown.back();
  if (!IsWindow(box) || !IsWindowVisible(box)) return;
  if (call.hwnd == box) {
    FocusDefaultButton(box);
  } else if (GetWindow(call.hwnd, GW_OWNER) != box) {
    SetForegroundWindow(box);
  }
}

// Sets the box up as its set-up ends and before it is shown, so also when
// it is never activated (while another program keeps the foreground).
LRESULT CALLBACK SetUpBoxOnInit(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_INITDIALOG && g_opening.expected) {
    if (g_opening.defaultButton) SendMessageA(call->hwnd, DM_SETDEFID, WPARAM(g_opening.defaultButton), 0);
    char className[8] = {};
    if (g_opening.over && GetClassNameA(call->hwnd, className, sizeof className) &&
        lstrcmpA(className, "#32770") == 0)
      PlaceOver(call->hwnd, g_opening.over);
    g_boxesShown.push_back(call->hwnd);
    g_opening = OpeningBox{};
  } else if (code == HC_ACTION) {
    KeepKeyboardOnBox(*call);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Places the box that the calling thread opens next over the owner's
// top-level window and sets its default button, and keeps the keyboard on
// it while it shows, for the life of the object.  A box opened from inside
// another box's loop sets its own default but opens where the system puts
// it.
class BoxOpening {
 public:
  BoxOpening(HWND owner, int defaultButton)
      : before_(g_opening),
        shown_(g_boxesShown.size()),
        hook_(SetWindowsHookExA(WH_CALLWNDPROCRET, SetUpBoxOnInit, nullptr, GetCurrentThreadId())) {
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    const bool placed = top && IsWindowVisible(top) && !IsIconic(top) && g_boxesOpen == 0;
    g_opening = OpeningBox{placed ? top : nullptr, defaultButton, true};
    ++g_boxesOpen;
  }
  ~BoxOpening() {
    if (hook_) UnhookWindowsHookEx(hook_);
    g_opening = before_;
    g_boxesShown.resize(shown_);
    --g_boxesOpen;
  }
  BoxOpening(const BoxOpening&) = delete;
  BoxOpening& operator=(const BoxOpening&) = delete;

 private:
  OpeningBox before_;
  size_t shown_;
  HHOOK hook_;
};

// The framework's answer to the button pressed.  OK from a box that shows
// none (its hidden OK, pressed by a Return that found no default) counts
// as the default button.
QsaStatus Answer(int pressed, int32_t type, size_t defaultPlace) {
  const std::vector<int> buttons = Buttons(type);
  if (pressed == IDOK && std::find(buttons.begin(), buttons.end(), IDOK) == buttons.end()) pressed = buttons[defaultPlace];
  switch (pressed) {
    case IDCANCEL: return kQsaCancelled;
    case IDNO: return kQsaAnsweredNo;
    default: return kQsaOk;
  }
}

}  // namespace

QsaStatus QsaShowPlatformMessageBox(const char* text, const char* caption, int32_t type,
                                    int32_t defaultButton, void* owner) {
  UINT flags = 0;
  switch (type) {
    case kQsaBoxError: flags = MB_OK | MB_ICONSTOP | MB_TASKMODAL; break;
    case kQsaBoxOkCancel: flags = MB_OKCANCEL | MB_ICONQUESTION; break;
    case kQsaBoxYesNo: flags = MB_YESNO | MB_ICONQUESTION; break;
    case kQsaBoxYesNoCancel:
    case 5: flags = MB_YESNOCANCEL | MB_ICONQUESTION; break;
    default: flags = MB_OK | MB_ICONINFORMATION; break;
  }
  const size_t defaultPlace = DefaultPlace(type, defaultButton);
  flags |= DefaultButtonFlag(defaultPlace);
  HWND window = owner ? static_cast<HWND>(owner) : QsaGetOwnerWindow();
  if (window && !IsWindow(window)) window = nullptr;  // a box after its window closed stands alone
  window = QsaBoxOwner(window);
  const BoxOpening opening(window, Buttons(type)[defaultPlace]);
  const std::wstring shown = WithLongWordsBroken(Wide(text), window), title = Wide(caption);
  const QsaNestedLoop boxLoop;
  const QsaKeyboardComesBack keyboard(window);
  QsaNoteWindowInFront();
  return Answer(MessageBoxW(window, shown.c_str(), caption ? title.c_str() : nullptr, flags), type, defaultPlace);
}
