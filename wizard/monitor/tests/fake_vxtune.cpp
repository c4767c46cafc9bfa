/*
 * Plays the library's part through a table of plain functions that share one global object, which
 * tests fill with answers and requests and read back afterwards. Start marks the worker alive,
 * each ExecuteNextStep call serves one queued request through the callbacks registered before, and
 * a served finished request ends the worker. InstallFakeVxtune has to come first, as it clears
 * that state and binds the table.
 */
#include "wizard/monitor/tests/fake_vxtune.h"

#include <cstdio>
#include <cstdarg>

namespace {

FakeVxtune g_fake;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_fake.calls.push_back(text);
}

int Init(int technology, bool hostMeasures, bool reserved) {
  Log("init %d %d %d", technology, int(hostMeasures), int(reserved));
  return g_fake.initAnswer;
}
void SetFunctionPointers(VxtuneHostPatch patch, VxtuneHostStep, VxtuneHostProgress, VxtuneHostFinished finished,
                         VxtuneHostMeasure measure) {
  Log("callbacks");
  g_fake.patch = patch;
  g_fake.finished = finished;
  g_fake.measure = measure;
}
// Each served measurement adds one result and three values, zeros where the callback wrote none,
// so the second one's Y is measured[3].
void Serve(const FakeVxtuneRequest& r) {
  if (r.code == 1 && g_fake.patch) g_fake.patch(r.a, r.b, r.c);
  if (r.code == 5 && g_fake.measure) {
    double v[3] = {};
    g_fake.measureResults.push_back(g_fake.measure(&v[0], &v[1], &v[2]));
    g_fake.measured.insert(g_fake.measured.end(), v, v + 3);
  }
  if (r.code == 4) {
    // Set before the callback, so that a NotGivenBack asked from inside it already takes the held
    // branch.
    g_fake.held = r.a == kVxtuneCompleted;
    if (g_fake.finished) g_fake.finished(r.a);
    g_fake.running = false;
    g_fake.workerAlive = false;
  }
}
bool ExecuteNextStep() {
  if (g_fake.requests.empty()) return false;
  // Copied and removed before serving, because a callback may call Cancel, which replaces the
  // whole queue.
  const FakeVxtuneRequest request = g_fake.requests.front();
  g_fake.requests.pop_front();
  Serve(request);
  return true;
}
bool Start() {
  Log("start");
  // After a cancel the worker lives on until its finished request is served, and a start is
  // refused until then.
  if (g_fake.workerAlive) return false;
  g_fake.running = g_fake.workerAlive = true;
  return true;
}
bool IsRunning() { return g_fake.running; }
int Cancel() {
  Log("cancel");
  g_fake.running = g_fake.held = false;
  if (g_fake.workerAlive) g_fake.requests = {{4, 0}};
  return 1;
}
int NotGivenBack(char* controls, char* preset, int size) {
  if (g_fake.held) {
    Log("foretold");
    std::snprintf(controls, size_t(size), "%s", "");
    std::snprintf(preset, size_t(size), "%s", g_fake.foretold ? g_fake.notBackPreset.c_str() : "");
    return g_fake.foretold;
  }
  Log("notGivenBack");
  const int told = g_fake.notGivenBack;
  std::snprintf(controls, size_t(size), "%s", told ? g_fake.notBackControls.c_str() : "");
  std::snprintf(preset, size_t(size), "%s", told ? g_fake.notBackPreset.c_str() : "");
  g_fake.notGivenBack = 0;
  return told;
}
bool MonitorAt(int x, int y, int* id) {
  Log("monitorAt %d %d", x, y);
  // When no monitor is found the caller's id stays as it was.
  if (g_fake.monitorFound) *id = g_fake.monitorId;
  return g_fake.monitorFound;
}
bool DigitallyEnabled(int id) {
  Log("enabled %d", id);
  return g_fake.digitallyEnabled;
}
int Select(int id) {
  Log("select %d", id);
  return 1;
}
int UpdateDSDB(int id) {
  Log("updateDSDB %d", id);
  return 1;
}
bool DeleteDSDB(int id) {
  Log("deleteDSDB %d", id);
  return true;
}
void SetParameters(double gamma, double kelvin, int useLuminance, double luminance) {
  Log("parameters %.2f %.0f %d %.1f", gamma, kelvin, useLuminance, luminance);
}
void OutputPath(char* buffer, int size) { std::snprintf(buffer, size_t(size), "%s", g_fake.outputFolder.c_str()); }

// Filled by position: entries with the same signature, such as Select and UpdateDSDB, could be
// swapped without a compile error.
const VxtuneEntryPoints kEntryPoints{Init,          SetFunctionPointers, ExecuteNextStep, Start,  IsRunning,
                                     Cancel,        NotGivenBack,        MonitorAt,       DigitallyEnabled,
                                     Select,        UpdateDSDB,          DeleteDSDB,      SetParameters, OutputPath};

}  // namespace

size_t FakeVxtune::Count(const std::string& prefix) const {
  size_t n = 0;
  // A prefix match, so "select 2" would count "select 20" too.
  for (const std::string& call : calls) n += call.compare(0, prefix.size(), prefix) == 0;
  return n;
}

FakeVxtune& InstallFakeVxtune() {
  // Assigned in place, so references handed out earlier stay valid and see the reset state.
  g_fake = FakeVxtune{};
  VxBindVxtune(&kEntryPoints);
  return g_fake;
}

FakeVxtune& TheFakeVxtune() { return g_fake; }
