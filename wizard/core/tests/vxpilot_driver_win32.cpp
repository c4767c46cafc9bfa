#include "wizard/core/tests/vxpilot_driver_win32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "framework/core/registry_tree.h"
#include "framework/platform/color_folder.h"
#include "framework/core/system_services.h"
#include "framework/core/tests/process_search_win32.h"
#include "framework/core/tests/test_deadline.h"
#include "framework/platform/paths.h"
#include "wizard/core/vx_system_profiles.h"

namespace vxpilot_driver {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStepRowItem = 1001;       // an item only the main wizard window has
constexpr int kMessageBoxText = 0xFFFF;  // a message box's text item
// The file name box of the file dialogs (explorer style, old style).
constexpr int kFileNameBox = 0x47c, kFileNameEdit = 0x480;
constexpr int kPrinterChooser = 0x473;  // the print dialog's (which has kFileNameEdit too: its page range)
constexpr int kProfileNameItem = 2, kSaveAsItem = 4;  // the last page's name field and "Save as..."
constexpr int kCalibrateItem = 2;                       // the instrument's page's "Calibrate"
constexpr int kProfilingBarItem = 1, kProfilingStatusItem = 2;  // the computing page's bar and status
constexpr char kProfilingStatus[] = "Calculating the profile...";
constexpr char kWizardKey[] = "Software\\Kesa\\Orvix Pilot";
// The title of the box the system shows when a program crashes.
constexpr char kCrashBoxTitle[] = "Program Error";
// The start page's items: the six wizard buttons from 1, the modes.
constexpr int kStartFirstWizardItem = 1, kStartEasyItem = 9, kStartAdvancedItem = 10;
// A text only the start page shows, whichever wizard it offers.
constexpr char kStartPageText[] = "Check for Updates";
std::mutex logMutex;

HWND First(const std::vector<HWND>& windows) { return windows.empty() ? nullptr : windows.front(); }

// The process that the process starter started from a "Vxpilot.exe"; 0: none.
DWORD VxpilotStartedBy(DWORD starter) {
  return FirstProcess([&](const PROCESSENTRY32W& entry) {
    return entry.th32ParentProcessID == starter && _wcsicmp(entry.szExeFile, L"Vxpilot.exe") == 0;
  });
}

bool IsDialog(HWND window) { return ClassOf(window) == "#32770"; }

// A message box: its text item and only buttons of the message box kinds.
bool IsMessageBox(HWND window) {
  if (!GetDlgItem(window, kMessageBoxText) || GetDlgItem(window, kFileNameBox) || GetDlgItem(window, kFileNameEdit))
    return false;
  return GetDlgItem(window, IDOK) || GetDlgItem(window, IDYES) || GetDlgItem(window, IDCANCEL);
}

// A sent message that returns once the window's thread handled it.
bool SendAndWait(HWND window, UINT message, WPARAM w, LPARAM l, UINT milliseconds = 60000) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutA(window, message, w, l, SMTO_NORMAL, milliseconds, &ignored) != 0;
}

}  // namespace

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

std::vector<HWND> Windows(HWND parent, const std::function<bool(HWND)>& wanted) {
  struct Search {
    const std::function<bool(HWND)>* wanted;
    std::vector<HWND> found;
  } search{&wanted, {}};
  auto collect = [](HWND window, LPARAM data) -> BOOL {
    auto* s = reinterpret_cast<Search*>(data);
    if ((*s->wanted)(window)) s->found.push_back(window);
    return TRUE;
  };
  if (parent)
    EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&search));
  else
    EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string Described(HWND page) {
  if (!page) return "no page";
  std::string items;
  for (HWND c : Windows(page, [page](HWND w) { return GetParent(w) == page; })) {
    items += " " + std::to_string(GetDlgCtrlID(c)) + ":" + ClassOf(c);
    const std::string text = TextOf(c);
    if (!text.empty()) items += "/\"" + text.substr(0, 40) + "\"";
  }
  return "a page of" + items;
}

std::vector<uint32_t> ScreenPixels(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  std::vector<uint32_t> pixels;
  if (w <= 0 || h <= 0) return pixels;
  HDC screen = GetDC(nullptr), memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  const auto* words = static_cast<const uint32_t*>(bits);
  pixels.assign(words, words + size_t(w) * size_t(h));
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

namespace {

DWORD WINAPI PaintNow(void* window) {
  RedrawWindow(static_cast<HWND>(window), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  return 0;
}

// The window's pending paints done (for at most five seconds: a program
// busy computing is not waited for), then shown: Wine shows a window's
// drawing on the screen only when its surface is next flushed, so a copy
// taken at once can hold a page half drawn (its pictures without the texts
// drawn over them).  The screen is read until two reads agree, for at most
// five seconds (a page that keeps moving is taken as it is then).
void WaitUntilShown(HWND window, const RECT& r) {
  if (HANDLE painting = CreateThread(nullptr, 0, PaintNow, window, 0, nullptr)) {
    WaitForSingleObject(painting, 5000);
    CloseHandle(painting);
  }
  std::vector<uint32_t> shown = ScreenPixels(r);
  for (const DWORD end = GetTickCount() + 5000; GetTickCount() < end;) {
    Sleep(100);
    std::vector<uint32_t> again = ScreenPixels(r);
    if (again == shown) return;
    shown.swap(again);
  }
}

}  // namespace

bool Picture(HWND window, const std::string& path) {
  RECT r{};
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  WaitUntilShown(window, r);
  HDC screen = GetDC(nullptr), memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  const DWORD stride = DWORD((w * 3 + 3) & ~3), size = stride * DWORD(h);
  BITMAPFILEHEADER head{0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                        DWORD(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
  FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = file && std::fwrite(&head, sizeof head, 1, file) == 1 &&
                       std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, file) == 1 &&
                       std::fwrite(bits, size, 1, file) == 1;
  if (file) std::fclose(file);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return written;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void ResetStoredChoice(int wizardType, bool advanced) {
  QsaDeleteRegistryKey(HKEY_CURRENT_USER, kWizardKey);
  const DWORD type = DWORD(wizardType), easy = advanced ? 0 : 1;
  RegSetKeyValueA(HKEY_CURRENT_USER, kWizardKey, "WizardType", REG_DWORD, &type, sizeof type);
  RegSetKeyValueA(HKEY_CURRENT_USER, kWizardKey, "WizardEasyMode", REG_DWORD, &easy, sizeof easy);
}

std::string InstalledProfilePath(const std::string& name) {
  char folder[MAX_PATH] = {};
  QsaGetColorDirectory(folder, true);
  return std::string(folder) + "\\" + name;
}

bool IsDonePage(HWND page) { return page && ClassOf(GetDlgItem(page, kProfileNameItem)) == "Edit"; }

bool IsInstrumentPage(HWND page) {
  return page && TextOf(GetDlgItem(page, kCalibrateItem)).find("Calibrate") != std::string::npos;
}

bool IsProfilingPage(HWND page) { return page && TextOf(GetDlgItem(page, kProfilingStatusItem)) == kProfilingStatus; }

// The previews of a page of options by pictures: the largest set (three
// at least) of items of one size, at least 40 x 40, in rows from the top.
std::vector<std::pair<RECT, HWND>> PreviewsOf(HWND page) {
  std::map<std::pair<LONG, LONG>, std::vector<std::pair<RECT, HWND>>> bySize;
  for (HWND w : Windows(page, [page](HWND w) { return GetParent(w) == page && TextOf(w).empty(); })) {
    RECT r{};
    GetWindowRect(w, &r);
    if (r.right - r.left >= 40 && r.bottom - r.top >= 40) bySize[{r.right - r.left, r.bottom - r.top}].push_back({r, w});
  }
  std::vector<std::pair<RECT, HWND>> best;
  for (auto& [size, items] : bySize)
    if (items.size() >= 3 && items.size() > best.size()) best = items;
  std::sort(best.begin(), best.end(), [](const auto& a, const auto& b) {
    return a.first.top != b.first.top ? a.first.top < b.first.top : a.first.left < b.first.left;
  });
  return best;
}

bool IsPicturePage(HWND page) { return page && !PreviewsOf(page).empty(); }

HWND ItemWithText(HWND page, const std::string& text) {
  return First(Windows(page, [&](HWND w) { return TextOf(w) == text; }));
}

bool HasItemWithText(HWND page, const std::string& text) { return ItemWithText(page, text) != nullptr; }

ScreenProfile::ScreenProfile(const std::string& profile, const std::string& name)
    : installed_(InstalledProfilePath(name)) {
  associated_ = CopyFileA(profile.c_str(), installed_.c_str(), FALSE) &&
                QsaAssociateProfileWithScreen(installed_.c_str(), 0);
}

ScreenProfile::~ScreenProfile() {
  QsaDisassociateProfileFromScreen(QsaProfileFileName(installed_.c_str()), 0);
  DeleteFileA(installed_.c_str());
}

// In a test the road may take until the test's deadline, less the moment
// its end takes (the program stopped, the outcome told).
Driver::Driver(std::string road, int timeoutSeconds)
    : road_(std::move(road)),
      begun_(Clock::now()),
      deadline_(begun_ + std::chrono::seconds(test_deadline::SecondsLeft(timeoutSeconds, 10))) {}

Driver::~Driver() {
  stop_ = true;
  if (answerer_) answerer_->join();
  for (HANDLE process : {process_.hProcess, starter_.hProcess}) {
    if (!process) continue;
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
    CloseHandle(process);
  }
}

void Driver::Log(const std::string& text) {
  std::lock_guard<std::mutex> lock(logMutex);
  std::printf("%s: %s\n", road_.c_str(), text.c_str());
  std::fflush(stdout);
}

void Driver::Snapshot(const std::string& name, HWND window) {
  const char* folder = std::getenv("VXPILOT_ROAD_PICTURES");
  if (!window) window = frame_;
  if (folder && *folder && window && Picture(window, std::string(folder) + "\\" + name + ".bmp"))
    Log("picture " + name + ".bmp");
}

bool Driver::Fail(const std::string& text) {
  if (failure_.empty()) {
    failure_ = text;
    Snapshot("failure");
  }
  Log("failed: " + text);
  return false;
}

int Driver::Outcome(bool done) {
  Log(done ? "done in " + std::to_string(int(Seconds())) + " s" : failure_);
  return done ? 0 : 1;
}

double Driver::Seconds() const { return std::chrono::duration<double>(Clock::now() - begun_).count(); }

int Driver::SecondsLeft() const {
  return int(std::chrono::duration_cast<std::chrono::seconds>(deadline_ - Clock::now()).count()) + 1;
}

std::string Driver::Ended() const {
  DWORD code = STILL_ACTIVE;
  if (process_.hProcess) GetExitCodeProcess(process_.hProcess, &code);
  char text[64] = "";
  if (code != STILL_ACTIVE) std::snprintf(text, sizeof text, ", Vxpilot ended with 0x%lx", static_cast<unsigned long>(code));
  return text;
}

bool Driver::Start() {
  char folder[1024] = {};
  QsaGetProgramFolder(folder);
  std::string line = "\"" + std::string(folder) + "\\Vxpilot.exe\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &process_))
    return Fail("Vxpilot.exe does not start");
  CloseHandle(process_.hThread);
  return Started();
}

bool Driver::StartThrough(const std::string& commandLine) {
  char folder[1024] = {};
  QsaGetProgramFolder(folder);
  std::string line = commandLine;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &starter_))
    return Fail("the starter does not start: " + commandLine);
  CloseHandle(starter_.hThread);
  DWORD id = 0;
  while ((id = VxpilotStartedBy(starter_.dwProcessId)) == 0) {
    if (WaitForSingleObject(starter_.hProcess, 100) != WAIT_TIMEOUT)
      return Fail("the starter ended without starting Vxpilot.exe: " + commandLine);
    if (Clock::now() > deadline_)
      return Fail("no Vxpilot.exe started by " + commandLine + " within " + std::to_string(int(Seconds())) + " s");
  }
  process_.dwProcessId = id;
  process_.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, id);
  if (!process_.hProcess) return Fail("the Vxpilot.exe the starter started cannot be opened");
  return Started();
}

bool Driver::Started() {
  answerer_ = std::make_unique<std::thread>([this] { Answer(); });
  Log("Vxpilot started");
  return WaitFor([&] { return (wizard_ = MainWizard()) != nullptr && Page() != nullptr; }, SecondsLeft(),
                 "the main wizard window with its start page");
}

bool Driver::StarterEnds() {
  if (WaitForSingleObject(starter_.hProcess, 120000) != WAIT_OBJECT_0)
    return Fail("the starter does not end within two minutes of Vxpilot's end");
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(starter_.hProcess, &code);
  if (code != 0) return Fail("the starter ended with " + std::to_string(code));
  Log("the starter ended");
  return true;
}

HWND Driver::MainWizard() {
  frame_ = First(Windows(nullptr, [&](HWND w) {
    return ProcessOf(w) == process_.dwProcessId && ClassOf(w) == "KesaFrameWindow" && IsWindowVisible(w);
  }));
  if (!frame_) return nullptr;
  return First(Windows(frame_, [](HWND w) { return IsDialog(w) && GetDlgItem(w, kStepRowItem); }));
}

// The wizard's own children only, in their order on the screen (their
// items are not looked at: a page holds many, and a road asks for the page
// all the time).
HWND Driver::Page() const {
  if (!wizard_) return nullptr;
  for (HWND w = GetWindow(wizard_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if ((GetWindowLongA(w, GWL_STYLE) & WS_CHILD) && IsDialog(w) && IsWindowVisible(w)) return w;
  return nullptr;
}

bool Driver::Close() {
  PostMessageA(frame_, WM_SYSCOMMAND, SC_CLOSE, 0);
  return EndsCleanly("its close button");
}

bool Driver::EndSession() {
  constexpr UINT kAnswerMs = 120000;
  DWORD_PTR agreed = FALSE, ignored = 0;
  if (!SendMessageTimeoutA(frame_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, kAnswerMs, &agreed))
    return Fail("Vxpilot does not answer the end of the session within two minutes");
  SendMessageTimeoutA(frame_, WM_ENDSESSION, agreed, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, kAnswerMs, &ignored);
  if (!agreed) return Fail("Vxpilot refused the end of the session");
  return EndsCleanly("the end of the session");
}

namespace {

// The words of the ways to close after STEP:MOMENT, and how the log tells them.
const std::map<std::string, Closing::How> kHowWords = {{"", Closing::kCloseButton},
                                                       {"quit", Closing::kFileQuit},
                                                       {"keys", Closing::kShortcut},
                                                       {"indicator", Closing::kSmallWindow},
                                                       {"field", Closing::kScreenWindow},
                                                       {"menu", Closing::kMenuKeys},
                                                       {"request", Closing::kCloseRequest},
                                                       {"session", Closing::kSessionEnd},
                                                       {"taskkill", Closing::kEveryWindow},
                                                       {"menu-escape", Closing::kMenuEscaped},
                                                       {"session-wait", Closing::kSessionWaitCancelled},
                                                       {"destroyed", Closing::kScreenWindowDestroyed}};
const char* const kHowTexts[] = {"with the close button",
                                 "through File > Quit",
                                 "with Control+Q",
                                 "closing the small measuring window with Alt+F4",
                                 "closing the window over the whole screen",
                                 "through File > Quit opened with Alt+F",
                                 "with a plain WM_CLOSE from another program",
                                 "ending the session",
                                 "with WM_CLOSE to every window, as taskkill does",
                                 "with Control+Q after the File menu opened with Alt+F and closed with Escape",
                                 "ending the session, its wait cancelled by Escape, then with Control+Q",
                                 "destroying the X window of the window over the whole screen from outside"};
// The title of the box in which Wine's wineboot waits for a program that
// has not answered the session's end yet.
constexpr char kSessionWaitTitle[] = "Waiting for Program";

bool CoversScreen(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r.left <= 0 && r.top <= 0 && r.right >= GetSystemMetrics(SM_CXSCREEN) &&
         r.bottom >= GetSystemMetrics(SM_CYSCREEN);
}

// The screen shows the window in front of the window over the whole
// screen: at most half of its area has the colour the screen shows just
// beside it, on that window (which lies under it there, away from the
// patch).  Hidden under it, all of its area would.
bool ShownOverField(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  const int x = r.left > 8 ? r.left - 8 : r.right + 8, y = (r.top + r.bottom) / 2;
  const std::vector<uint32_t> beside = ScreenPixels(RECT{x, y, x + 1, y + 1}), shown = ScreenPixels(r);
  if (beside.empty() || shown.empty()) return false;
  return std::count(shown.begin(), shown.end(), beside.front()) * 2 <= std::ptrdiff_t(shown.size());
}

INPUT Key(WORD key, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = flags;
  return input;
}

}  // namespace

Closing Closing::Parse(const std::string& text) {
  Closing closing;
  const size_t first = text.find(':');
  if (first == std::string::npos) return closing;
  const size_t second = text.find(':', first + 1);
  closing.step = text.substr(0, first);
  closing.moment = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  const auto how = kHowWords.find(second == std::string::npos ? "" : text.substr(second + 1));
  if (how != kHowWords.end()) closing.how = how->second;
  return closing;
}

std::function<bool()> Driver::ProfilingMoment(const std::string& moment) const {
  const double share = moment == "started" ? 1e-9 : moment == "half" ? 0.5 : -1;
  if (share < 0) return nullptr;
  return [this, share] {
    HWND page = Page();
    return IsProfilingPage(page) && BarShown(page, kProfilingBarItem) >= share;
  };
}

bool Driver::CloseAt(const Closing& closing, const std::function<bool()>& reached, int seconds,
                     const std::function<bool()>& stopped) {
  const std::string where = closing.step + " (" + closing.moment + ")";
  if (!reached) return Fail("the road has no moment to close at " + where);
  if (closing.KnowsStop() && !stopped) return Fail("the road knows no state after a stop at " + where);
  if (!WaitFor(reached, seconds, "the moment to close at: " + where)) return false;
  Log("closing at " + where + " " + kHowTexts[closing.how]);
  closing_ = true;
  const size_t before = BoxTexts().size();
  bool ended = false;
  switch (closing.how) {
    case Closing::kCloseButton: ended = Close(); break;
    case Closing::kFileQuit: ended = Quit(); break;
    case Closing::kShortcut: ended = QuitWithShortcut(); break;
    case Closing::kMenuKeys: ended = Quit(FrontWindow()); break;
    case Closing::kCloseRequest:
      PostMessageA(frame_, WM_CLOSE, 0, 0);
      ended = EndsCleanly("a plain WM_CLOSE");
      break;
    case Closing::kSessionEnd: ended = EndSession(); break;
    case Closing::kEveryWindow: ended = CloseEveryWindow(reached, stopped); break;
    case Closing::kMenuEscaped: ended = EscapeMenu(reached) && TypeQuit(); break;
    case Closing::kSessionWaitCancelled: ended = CancelSessionWait() && TypeQuit(); break;
    default: ended = CloseMeasuringWindow(closing.how, stopped) && Quit(); break;
  }
  const std::vector<std::string> boxes = BoxTexts();
  for (size_t i = before; i < boxes.size(); ++i) Log("the close asked: " + boxes[i]);
  return ended;
}

// As a user goes by keyboard: the menu bar's File menu opened by its key,
// its only item, Quit, chosen and taken with Enter.  The key is pressed
// again while the menu stays closed: a menu opened as activation comes back
// to the frame from a dialog just closed is closed again by it, and then
// takes no keys.  So the key is pressed again after the menu has closed as
// well; a choice taken was posted before it and closes the frame first.
bool Driver::Quit(HWND keysIn) {
  const auto end = Clock::now() + std::chrono::minutes(2);
  int tries = 0, choices = 0;
  while (WaitForSingleObject(process_.hProcess, 100) == WAIT_TIMEOUT && !CrashShown()) {
    if (Clock::now() > end)
      return Fail(choices ? "Vxpilot does not end within two minutes of File > Quit"
                          : "the File menu does not open within two minutes");
    if (MenuShown()) {
      if (keysIn && !choices) Snapshot("closing_menu", GetDesktopWindow());  // the menu over the windows it came from
      if (choices++) Log("the File menu closed without taking Quit; Quit chosen again");
      PostMessageA(frame_, WM_KEYDOWN, VK_DOWN, 0);
      PostMessageA(frame_, WM_KEYDOWN, VK_RETURN, 0);
      WaitUntil([&] { return !MenuShown(); }, 60000);
      tries = 1;
    } else if (tries++ % 50 == 0 && !BoxShown()) {
      if (keysIn && keysIn != frame_ && IsWindowVisible(keysIn))
        PressKeys(keysIn, {VK_MENU, 'F'}, "Alt+F");
      else
        PostMessageA(frame_, WM_SYSCOMMAND, SC_KEYMENU, 'f');
    }
  }
  return EndsCleanly("File > Quit");
}

std::vector<HWND> Driver::MeasuringWindows() const {
  return Windows(nullptr, [&](HWND w) {
    return ProcessOf(w) == process_.dwProcessId && w != frame_ && IsDialog(w) && IsWindowVisible(w) &&
           !IsMessageBox(w) && !GetDlgItem(w, kFileNameBox) && !GetDlgItem(w, kFileNameEdit);
  });
}

bool Driver::PressKeys(HWND window, const std::vector<WORD>& keys, const std::string& what, bool firstLetGoFirst) {
  if (!WaitFor(
          [&] {
            SetForegroundWindow(window);
            return GetForegroundWindow() == window;
          },
          30, "the window for " + what + " in front"))
    return false;
  std::vector<INPUT> input;
  for (WORD key : keys) input.push_back(Key(key, 0));
  if (firstLetGoFirst)
    for (WORD key : keys) input.push_back(Key(key, KEYEVENTF_KEYUP));
  else
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) input.push_back(Key(*key, KEYEVENTF_KEYUP));
  if (SendInput(UINT(input.size()), input.data(), sizeof(INPUT)) != input.size())
    return Fail("the keys of " + what + " are not taken");
  return true;
}

namespace {
// The X names of the keys the roads type (scripts/screen_keyboard.py).
std::string KeyName(WORD key) {
  switch (key) {
    case VK_CONTROL: return "Control_L";
    case VK_SHIFT: return "Shift_L";
    case VK_MENU: return "Alt_L";
    case VK_RETURN: return "Return";
    case VK_TAB: return "Tab";
    case VK_SPACE: return "space";
    case VK_ESCAPE: return "Escape";
    case VK_F4: return "F4";
    default: return key >= 'A' && key <= 'Z' ? std::string(1, char(key - 'A' + 'a')) : "";
  }
}

// The X window Wine shows the window's top-level window in (0: none known).
uintptr_t XWindowOf(HWND window) {
  return reinterpret_cast<uintptr_t>(GetPropA(GetAncestor(window, GA_ROOT), "__wine_x11_whole_window"));
}
}  // namespace

// A request to a hand outside Wine: the line written whole into
// NAME.part, then renamed NAME.wanted, which the hand watches for.  The
// rename is tried again while the file system refuses it for a moment (as
// on a busy computer); its error is told if it never takes.
bool Driver::AskOutside(const std::string& folder, const std::string& name, const std::string& line,
                        const std::string& what) {
  const std::string part = folder + "\\" + name + ".part", wanted = folder + "\\" + name + ".wanted";
  FILE* file = std::fopen(part.c_str(), "w");
  if (!file) return Fail("cannot ask for " + what + " (" + part + ")");
  std::fputs(line.c_str(), file);
  std::fclose(file);
  DWORD refused = 0;
  const auto asked = [&] {
    if (MoveFileExA(part.c_str(), wanted.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    refused = GetLastError();
    return false;
  };
  if (WaitUntil(asked, 30000)) return true;
  return Fail("cannot ask for " + what + " (" + wanted + ", error " + std::to_string(refused) + ")");
}

bool Driver::TypeKeys(HWND window, const std::vector<WORD>& keys, const std::string& what) {
  const char* folder = std::getenv("VXPILOT_ROAD_KEYS");
  if (!folder || !*folder) return PressKeys(window, keys, what);
  std::string line = std::to_string(XWindowOf(window)) + " ";
  for (WORD key : keys) {
    if (KeyName(key).empty()) return Fail("no name on the screen's keyboard for a key of " + what);
    line += KeyName(key) + " ";
  }
  const std::string pressed = std::string(folder) + "\\keys.pressed", elsewhere = std::string(folder) + "\\keys.elsewhere";
  DeleteFileA(pressed.c_str());
  DeleteFileA(elsewhere.c_str());
  if (!AskOutside(folder, "keys", line, "the screen's keyboard for " + what)) return false;
  if (!WaitFor([&] { return FileExists(pressed) || FileExists(elsewhere); }, 60,
               what + " pressed on the screen's keyboard"))
    return false;
  if (FileExists(elsewhere)) {
    char seen[200] = {};
    if (FILE* told = std::fopen(elsewhere.c_str(), "r")) {
      std::fgets(seen, sizeof seen, told);
      std::fclose(told);
    }
    return Fail("the screen's keyboard did not come to the window of " + what + ": " + seen);
  }
  DeleteFileA(pressed.c_str());
  return true;
}

bool Driver::DestroyOnScreen(HWND window) {
  const char* folder = std::getenv("VXPILOT_ROAD_DESTROY");
  if (!folder || !*folder) return Fail("no hand outside Wine to destroy an X window (VXPILOT_ROAD_DESTROY)");
  const std::string done = std::string(folder) + "\\destroy.done";
  DeleteFileA(done.c_str());
  if (!AskOutside(folder, "destroy", std::to_string(XWindowOf(window)), "the X window to be destroyed")) return false;
  if (!WaitFor([&] { return FileExists(done); }, 60, "the X window destroyed from outside")) return false;
  char told[32] = {};
  if (FILE* outcome = std::fopen(done.c_str(), "r")) {
    std::fgets(told, sizeof told, outcome);
    std::fclose(outcome);
  }
  windowGoneFirst_ = std::string(told) == "gone";
  Log(windowGoneFirst_ ? "the window over the whole screen was gone before its X window could be destroyed: the work "
                         "had ended by itself"
                       : "the X window of the window over the whole screen destroyed from outside");
  return true;
}

// Alt+F4 for the small window; the window over the whole screen has no
// close box of its own in sight: its close comes from the window manager.
bool Driver::CloseMeasuringWindow(Closing::How how, const std::function<bool()>& stopped) {
  const bool wholeScreen = how == Closing::kScreenWindow || how == Closing::kScreenWindowDestroyed;
  const std::string what = wholeScreen ? "the window over the whole screen" : "the small measuring window";
  const std::vector<HWND> shown = MeasuringWindows();
  const auto found = std::find_if(shown.begin(), shown.end(), [&](HWND w) { return CoversScreen(w) == wholeScreen; });
  if (found == shown.end()) return Fail("no " + what + " to close (" + std::to_string(shown.size()) + " shown)");
  HWND window = *found;
  Snapshot("closing_window", GetDesktopWindow());
  if (how == Closing::kScreenWindowDestroyed) {
    if (!DestroyOnScreen(window)) return false;
  } else if (wholeScreen) {
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (!PressKeys(window, {VK_MENU, VK_F4}, "Alt+F4")) {
    return false;
  }
  // What the failure tells is read when it comes, not as the wait starts.
  if (!WaitUntil([&] { return MeasuringWindows().empty() && stopped(); }, 120000))
    return Fail("the close of " + what + " did not stop the work as its stop does within 120 s: " +
                std::to_string(MeasuringWindows().size()) + " measuring windows shown, the page " +
                (stopped() ? "as" : "not as") + " after the stop" + Ended());
  Log("the close of " + what + " stopped the work");
  Snapshot("closing_stopped", GetDesktopWindow());
  return true;
}

void Driver::PostCloseToEveryWindow() {
  for (HWND w : Windows(nullptr, [&](HWND w) { return ProcessOf(w) == process_.dwProcessId; }))
    PostMessageA(w, WM_CLOSE, 0, 0);
}

bool Driver::CloseEveryWindow(const std::function<bool()>& reached, const std::function<bool()>& stopped) {
  const size_t shown = MeasuringWindows().size(), asked = BoxTexts().size();
  refusals_ = 1;
  PostCloseToEveryWindow();
  if (!WaitFor([&] { return BoxTexts().size() > asked && !BoxShown(); }, 120,
               "the question after WM_CLOSE to every window, answered No"))
    return false;
  if (!WaitFor([&] { return !reached() || stopped() || MeasuringWindows().size() != shown; }, 120,
               "the work to go on after the question answered No"))
    return false;
  if (stopped() || MeasuringWindows().size() != shown)
    return Fail("the work stopped after WM_CLOSE to every window, answered No (" +
                std::to_string(MeasuringWindows().size()) + " of " + std::to_string(shown) + " measuring windows shown)");
  // The box closed gives the keyboard back to the window over the whole
  // screen, which must not lie over the small one from then on.
  const auto smallInFront = [&] {
    for (HWND w : MeasuringWindows())
      if (!CoversScreen(w) && !ShownOverField(w)) return false;
    return true;
  };
  if (!WaitFor(smallInFront, 30, "the small measuring window in front on the screen after the question answered No"))
    return false;
  Log("the work went on after WM_CLOSE to every window, answered No");
  Snapshot("closing_went_on", GetDesktopWindow());
  PostCloseToEveryWindow();
  return EndsCleanly("WM_CLOSE to every window");
}

bool Driver::EscapeMenu(const std::function<bool()>& reached) {
  const HWND in = FrontWindow();
  if (!TypeKeys(in, {VK_MENU, 'F'}, "Alt+F") || !WaitFor([&] { return MenuShown(); }, 60, "the File menu after Alt+F"))
    return false;
  Snapshot("closing_menu", GetDesktopWindow());
  if (!TypeKeys(in, {VK_ESCAPE}, "Escape in the File menu") ||
      !WaitFor([&] { return !MenuShown(); }, 60, "the File menu gone after Escape"))
    return false;
  if (!WaitFor([&] { return !reached(); }, 120, "the work to go on after one Escape in the File menu")) return false;
  Log("the work went on after one Escape in the File menu");
  Snapshot("closing_menu_escaped", GetDesktopWindow());
  return true;
}

// Control+Q typed to the program's window that has the keyboard (the one
// in front, where the window manager chose another window of the program's),
// once the keyboard has settled on one that shows: a box just answered may
// still be the window in front as it goes.
bool Driver::TypeQuit() {
  HWND front = nullptr;
  WaitUntil(
      [&] {
        front = GetForegroundWindow();
        return ProcessOf(front) == process_.dwProcessId && IsWindowVisible(front) && !IsMessageBox(front);
      },
      30000);
  return TypeKeys(ProcessOf(front) == process_.dwProcessId ? front : FrontWindow(), {VK_CONTROL, 'Q'}, "Control+Q") &&
         EndsCleanly("Control+Q");
}

bool Driver::KeyboardBackOn(HWND window, const std::string& after) {
  if (ProcessOf(window) != process_.dwProcessId || !IsWindowVisible(window)) return true;
  return WaitFor([&] { return GetForegroundWindow() == window; }, 60,
                 "the keyboard back on the window that had it before " + after);
}

HWND Driver::QuestionShown(int seconds) {
  HWND question = nullptr;
  WaitFor([&] { return (question = BoxLeftToRoad()) != nullptr; }, seconds, "the program's question");
  return question;
}

bool Driver::CancelSessionWait() {
  LeaveBoxesToRoad([](const std::string&) { return true; });
  const HWND before = GetForegroundWindow();
  std::string line = "wineboot.exe --end-session";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION boot{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &boot))
    return Fail("wineboot does not start");
  CloseHandle(boot.hThread);
  HWND wait = nullptr, question = nullptr;
  const bool waits = WaitFor([&] { return (wait = FindWindowA(nullptr, kSessionWaitTitle)) && IsWindowVisible(wait); },
                             120, "the system's box that waits for the program");
  const bool cancelled = waits && (question = QuestionShown(120)) != nullptr &&
                         TypeKeys(wait, {VK_ESCAPE}, "Escape in the system's waiting box") &&
                         WaitFor([&] { return WaitForSingleObject(boot.hProcess, 0) == WAIT_OBJECT_0; }, 120,
                                 "wineboot's end after its wait cancelled");
  CloseHandle(boot.hProcess);
  if (!cancelled) return false;
  Log("the system's wait for the session's end cancelled by Escape");
  return AnswerByKeys(question) && KeyboardBackOn(before, "the question");
}

bool Driver::AnswerByKeys(HWND question) {
  const auto focusOn = [this, question](int button) {
    return [this, question, button] { return Focus() == GetDlgItem(question, button); };
  };
  if (!WaitFor([&] { return IsWindowVisible(question) && GetForegroundWindow() == question && focusOn(IDNO)(); }, 30,
               "the question in front with its default button (No) focused"))
    return false;
  Snapshot("closing_question_keys", GetDesktopWindow());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    boxTexts_.push_back(TextOf(GetDlgItem(question, kMessageBoxText)));
  }
  const bool answered = TypeKeys(question, {VK_TAB}, "Tab in the question") &&
                        WaitFor(focusOn(IDYES), 30, "Tab to move the keyboard to Yes") &&
                        TypeKeys(question, {VK_RETURN}, "Return in the question") &&
                        WaitFor([&] { return !IsWindow(question) || !IsWindowVisible(question); }, 30,
                                "Return to answer the question");
  LeaveBoxesToRoad(nullptr);
  if (answered) Log("the question answered Yes by Tab and Return; the session goes on");
  return answered;
}

HWND Driver::Focus() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(frame_, nullptr), &info) ? info.hwndFocus : nullptr;
}

HWND Driver::FrontWindow() const {
  const std::vector<HWND> shown = MeasuringWindows();
  const auto small = std::find_if(shown.begin(), shown.end(), [](HWND w) { return !CoversScreen(w); });
  return small != shown.end() ? *small : shown.empty() ? frame_ : shown.front();
}

bool Driver::QuitWithShortcut() {
  HWND in = FrontWindow();
  Log(std::string("Control+Q in ") + (in == frame_ ? "the frame" : "a measuring window"));
  return PressKeys(in, {VK_CONTROL, 'Q'}, "Control+Q", true) && EndsCleanly("Control+Q");
}

bool Driver::MenuShown() const {
  HWND menu = FindWindowA("#32768", nullptr);
  DWORD owner = 0;
  if (menu) GetWindowThreadProcessId(menu, &owner);
  return menu && IsWindowVisible(menu) && owner == process_.dwProcessId;
}

double BarShown(HWND window, int item) {
  RECT bar{};
  GetWindowRect(GetDlgItem(window, item), &bar);
  const int middle = (bar.top + bar.bottom) / 2;
  const auto row = ScreenPixels(RECT{bar.left + 2, middle, bar.right - 2, middle + 1});
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const uint32_t drawn = (GetRValue(highlight) << 16) | (GetGValue(highlight) << 8) | GetBValue(highlight);
  return row.empty() ? 0 : double(std::count(row.begin(), row.end(), drawn)) / double(row.size());
}

bool CrashShown() {
  return !Windows(nullptr, [](HWND w) { return IsWindowVisible(w) && TextOf(w) == kCrashBoxTitle; }).empty();
}

bool Driver::EndsCleanly(const std::string& how) {
  const auto end = Clock::now() + std::chrono::minutes(2);
  while (WaitForSingleObject(process_.hProcess, 100) == WAIT_TIMEOUT) {
    if (CrashShown()) {
      Snapshot("crash", GetDesktopWindow());
      return Fail("Vxpilot crashed after " + how + " (the system's \"Program Error\" box shows)");
    }
    if (Clock::now() > end) return Fail("Vxpilot does not end within two minutes of " + how);
  }
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_.hProcess, &code);
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(code));
  if (code != 0) return Fail("Vxpilot ended with " + std::string(text) + " after " + how);
  Log("Vxpilot ended after " + how);
  return true;
}

bool Driver::WaitFor(const std::function<bool()>& done, int seconds, const std::string& what, DWORD poll) {
  const auto end = std::min(deadline_, Clock::now() + std::chrono::seconds(seconds));
  while (!done()) {
    if (WaitForSingleObject(process_.hProcess, poll) != WAIT_TIMEOUT)
      return Fail("waiting for " + what + Ended());
    if (Clock::now() > end)
      return Fail("waiting for " + what + ": not within " + std::to_string(seconds) + " s (" + Described(Page()) + ")");
  }
  return true;
}

bool Driver::WaitUntil(const std::function<bool()>& done, int milliseconds) {
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= end || WaitForSingleObject(process_.hProcess, 100) != WAIT_TIMEOUT) return false;
  }
}

bool Driver::Settled(HWND window) { return SendAndWait(window, WM_NULL, 0, 0); }

void Driver::ClickAt(HWND window, POINT at) {
  WaitUntil([&] { return !BoxShown(); }, 60000);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  SendAndWait(window, WM_MOUSEMOVE, 0, where);
  SendAndWait(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
  SendAndWait(window, WM_LBUTTONUP, 0, where);
  Settled(window);
}

void Driver::ClickItem(HWND page, int item) {
  RECT rect{};
  GetWindowRect(GetDlgItem(page, item), &rect);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
  ClickAt(page, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

void Driver::Choose(HWND page, int item, int entry) {
  HWND combo = GetDlgItem(page, item);
  SendAndWait(page, WM_COMMAND, MAKEWPARAM(item, CBN_SETFOCUS), LPARAM(combo));
  SendAndWait(combo, CB_SETCURSEL, WPARAM(entry), 0);
  SendAndWait(page, WM_COMMAND, MAKEWPARAM(item, CBN_SELENDOK), LPARAM(combo));
  Settled(page);
}

void Driver::SetText(HWND window, const std::string& text) {
  SendAndWait(window, WM_SETTEXT, 0, LPARAM(text.c_str()));
  Settled(GetParent(window));
}

std::string Driver::ChosenText(HWND chooser) {
  char text[256] = {};
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(chooser, WM_GETTEXT, sizeof text, LPARAM(text), SMTO_NORMAL, 60000, &ignored);
  return text;
}

// One click a try: a page that sets itself up or is busy ignores Next, so a
// click on the same page again is harmless; a click is made only while no
// box is shown (handled behind a question it would be the next page's).
// A page on the way that goes on by itself (a calculation) is waited out
// without clicks.
bool Driver::Next(const std::string& to, int seconds, const std::function<bool(HWND)>& isPage) {
  return Press(kNextButton, "on to ", to, seconds, isPage);
}

bool Driver::Back(const std::string& to, int seconds, const std::function<bool(HWND)>& isPage) {
  return Press(kBackButton, "back to ", to, seconds, isPage);
}

// The button pressed until it leads to the page; going names the way in the log.
bool Driver::Press(POINT button, const std::string& going, const std::string& to, int seconds,
                   const std::function<bool(HWND)>& isPage) {
  const HWND from = Page();
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  auto arrived = [&] {
    HWND page = Page();
    return page && page != from && (!isPage || isPage(page));
  };
  while (Clock::now() < end) {
    if (Page() == from) ClickAt(wizard_, button);
    if (WaitUntil(arrived, 10000)) {
      Log(going + to);
      return true;
    }
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_TIMEOUT) break;
  }
  return Fail("going " + going + to + " failed (" + Described(Page()) + ")" + Ended());
}

bool Driver::NextOnce(const std::string& to, int seconds, const std::function<bool(HWND)>& isPage) {
  const HWND from = Page();
  ClickAt(wizard_, kNextButton);
  // The page is read once a try: between two reads the wizard may be
  // between pages and answer none.
  HWND page = nullptr;
  if (!WaitFor([&] { return (page = Page()) && page != from; }, seconds, "Next to lead to " + to)) return false;
  if (!isPage(page)) return Fail("Next led to " + Described(page) + ", not to " + to);
  Log("on to " + to);
  return true;
}

bool Driver::ChooseWizard(int button, bool advanced, const std::string& firstPage) {
  // After a wizard the start page comes back a moment after its last page.
  HWND page = nullptr;
  if (!WaitFor([&] { return (page = Page()) && HasItemWithText(page, kStartPageText); }, 120, "the start page"))
    return false;
  ClickItem(page, kStartFirstWizardItem + button);
  ClickItem(page, advanced ? kStartAdvancedItem : kStartEasyItem);
  return Next(firstPage, 120);
}

bool Driver::SaveWithNext(const std::string& name) {
  const std::string installed = InstalledProfilePath(name);
  SetText(Item(kProfileNameItem), name);
  ClickAt(wizard_, kNextButton);
  if (!WaitFor([&] { return FileExists(installed); }, 120, "the profile saved and installed as " + installed))
    return false;
  Log("installed " + installed);
  return WaitFor([&] { return !BoxShown(); }, 60, "the report of the installed profile to be answered");
}

// The previews' columns and rows counted by their distinct places.
bool Driver::ClickPreview(int right, int down) {
  const auto previews = PreviewsOf(Page());
  std::set<LONG> lefts, tops;
  for (const auto& p : previews) lefts.insert(p.first.left), tops.insert(p.first.top);
  const int columns = int(lefts.size()), rows = int(tops.size());
  const int column = columns / 2 + right, row = rows / 2 + down;
  if (previews.empty() || columns * rows != int(previews.size()) || column < 0 || column >= columns || row < 0 ||
      row >= rows)
    return Fail("no preview " + std::to_string(right) + "," + std::to_string(down) + " from the middle: " +
                Described(Page()));
  ClickItem(Page(), GetDlgCtrlID(previews[size_t(row * columns + column)].second));
  return true;
}

bool Driver::SaveAs(const std::string& path) {
  DeleteFileA(path.c_str());
  AnswerFiles({path});
  ClickItem(Page(), kSaveAsItem);
  if (!WaitFor([&] { return FileExists(path); }, 120, "the profile saved as " + path)) return false;
  Log("saved " + path);
  return WaitFor([&] { return !BoxShown(); }, 60, "the report of the saved profile to be answered");
}

bool Driver::WaitForPage(const std::string& what, int seconds, const std::function<bool(HWND)>& isPage) {
  return WaitFor([&] { return Page() && isPage(Page()); }, seconds, what);
}

void Driver::AnswerFiles(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.insert(files_.end(), paths.begin(), paths.end());
}

std::vector<std::string> Driver::BoxTexts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxTexts_;
}

std::vector<std::string> Driver::DeclinedTexts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return declinedTexts_;
}

bool Driver::BoxShown() const {
  return !Windows(nullptr, [&](HWND w) {
            return ProcessOf(w) == process_.dwProcessId && IsDialog(w) && IsWindowVisible(w) &&
                   (IsMessageBox(w) || GetDlgItem(w, kFileNameBox) || GetDlgItem(w, kFileNameEdit));
          }).empty();
}

void Driver::LeaveBoxesToRoad(std::function<bool(const std::string&)> which) {
  std::lock_guard<std::mutex> lock(mutex_);
  leftToRoad_ = std::move(which);
}

bool Driver::LeftToRoad(HWND box) const {
  std::function<bool(const std::string&)> which;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    which = leftToRoad_;
  }
  return which && IsMessageBox(box) && which(TextOf(GetDlgItem(box, kMessageBoxText)));
}

HWND Driver::BoxLeftToRoad() const {
  return First(Windows(nullptr, [&](HWND w) {
    return ProcessOf(w) == process_.dwProcessId && IsDialog(w) && IsWindowVisible(w) && LeftToRoad(w);
  }));
}

// The answering thread: every 100 ms the program's boxes and file dialogs.
void Driver::Answer() {
  while (!stop_ && WaitForSingleObject(process_.hProcess, 100) == WAIT_TIMEOUT) {
    for (HWND w : Windows(nullptr, [&](HWND w) {
           return ProcessOf(w) == process_.dwProcessId && IsDialog(w) && IsWindowVisible(w);
         })) {
      if (std::find(answered_.begin(), answered_.end(), w) != answered_.end() || GetDlgItem(w, kPrinterChooser) ||
          LeftToRoad(w))
        continue;  // a print dialog is the road's to answer, and so are the boxes left to it
      if (IsMessageBox(w)) AnswerBox(w);
      else if (GetDlgItem(w, kFileNameBox)) AnswerFileDialog(w, kFileNameBox);
      else if (GetDlgItem(w, kFileNameEdit)) AnswerFileDialog(w, kFileNameEdit);
    }
  }
}

void Driver::AnswerBox(HWND box) {
  const bool refused = GetDlgItem(box, IDNO) && refusals_ > 0;
  if (refused) --refusals_;
  const int button = refused ? IDNO : GetDlgItem(box, IDYES) ? IDYES : GetDlgItem(box, IDOK) ? IDOK : IDCANCEL;
  const std::string text = TextOf(GetDlgItem(box, kMessageBoxText));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    boxTexts_.push_back(text);
    if (refused) declinedTexts_.push_back(text);
  }
  const char* names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
  Log("answered " + std::string(button < 8 ? names[button] : "?") + " to \"" + text + "\"");
  if (closing_) {
    Settled(box);
    Snapshot("closing_asked_" + std::to_string(answered_.size()), box);
  }
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(box, button)));
  answered_.push_back(box);
}

void Driver::AnswerFileDialog(HWND dialog, int nameItem) {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!files_.empty()) {
      path = files_.front();
      files_.erase(files_.begin());
    }
  }
  std::replace(path.begin(), path.end(), '/', '\\');  // the dialog takes Windows paths only
  Log("file dialog \"" + TextOf(dialog) + "\" answered " + (path.empty() ? "Cancel" : "with " + path));
  if (!path.empty()) SendAndWait(GetDlgItem(dialog, nameItem), WM_SETTEXT, 0, LPARAM(path.c_str()));
  const int button = path.empty() ? IDCANCEL : IDOK;
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(dialog, button)));
  answered_.push_back(dialog);
  ++filesAnswered_;
}

// Wine answers GetCursorPos from its server for 100 ms after the position
// last changed, and from X's pointer after that.  A SetCursorPos whose warp
// X has not made yet, or a program's pointer events from X handled late
// (each puts its point into the server), leave the two apart, and another
// program then reads an older point.  So the cursor is set (one pixel off
// first: a second SetCursorPos to the point the server holds warps X no
// more) until this process reads it at the point after those 100 ms and
// after a round trip through the window's thread, which handles its
// pending X events before it waits again.
bool Driver::PointAt(HWND window, POINT screen) {
  const auto there = [&] {
    POINT now{};
    return GetCursorPos(&now) && now.x == screen.x && now.y == screen.y;
  };
  DWORD set = 0;
  const auto place = [&] {
    SetCursorPos(screen.x + 1, screen.y);
    SetCursorPos(screen.x, screen.y);
    set = GetTickCount();
  };
  place();
  return WaitFor(
      [&] {
        if (GetTickCount() - set <= 100) return false;
        if (there() && Settled(window) && there()) return true;
        place();
        return false;
      },
      30, "the cursor at " + std::to_string(screen.x) + "," + std::to_string(screen.y) + " as every program reads it");
}

// A drag loop polls the button and the cursor between its steps and handles
// every message waiting there at once, so a release sent before the window
// has shown a step may end the drag before it made one.
bool Driver::Drag(HWND window, POINT at, const DragShown& shown) {
  POINT screen = at;
  ClientToScreen(window, &screen);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  const std::string point = std::to_string(at.x) + "," + std::to_string(at.y);
  if (!PointAt(window, screen)) return false;
  if (!SendAndWait(window, WM_MOUSEMOVE, 0, where) || !SendAndWait(window, WM_LBUTTONDOWN, MK_LBUTTON, where))
    return Fail("the press at " + point + " is not handled");
  bool held = WaitFor(shown.pressed, 30, "the press at " + point + " shown in " + shown.where);
  if (held) {
    SendNotifyMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, where);
    held = WaitFor(shown.stepped, 30, "a step of the drag at " + point + " shown in " + shown.where);
  }
  SendNotifyMessageA(window, WM_LBUTTONUP, 0, where);
  return held && Settled(window) && Settled(window);
}

}  // namespace vxpilot_driver
