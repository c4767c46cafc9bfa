#include "validator/tests/managed_screen.h"

#include "validator/form_helpers.h"
#include "validator/tests/other_client.h"

#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QFile>
#include <QPalette>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ManagedScreen {
namespace {

// The program's limit from its start, less a minute to end what it
// started and tell what they printed.
const QDeadlineTimer kDeadline = [] {
  constexpr qint64 kEnding = 60 * 1000;
  bool given = false;
  const qint64 seconds = qEnvironmentVariable("VXCHECK_TEST_SECONDS").toLongLong(&given);
  return given ? QDeadlineTimer(std::max<qint64>(seconds * 1000 - kEnding, 0))
               : QDeadlineTimer(QDeadlineTimer::Forever);
}();

bool TimeIsUp() { return kDeadline.hasExpired(); }

// A wait of at most that long (in milliseconds), within the test's time.
int AtMost(int milliseconds) { return TimeLeft() < 0 ? milliseconds : std::min(milliseconds, TimeLeft()); }

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root; }

xcb_atom_t Atom(const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(Connection(), 0, uint16_t(strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
      xcb_intern_atom_reply(Connection(), cookie, nullptr), &free);
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The values of a property of 32-bit items (windows, atoms).
std::vector<uint32_t> Property(xcb_window_t window, const char* name, xcb_atom_t type) {
  const xcb_get_property_cookie_t cookie = xcb_get_property(Connection(), 0, window, Atom(name), type, 0, 64);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
      xcb_get_property_reply(Connection(), cookie, nullptr), &free);
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// A request to the window manager about the window, sent to the root
// window as the window manager's protocol has clients send them.
void AskWindowManager(xcb_window_t window, const char* request, std::initializer_list<uint32_t> data) {
  xcb_client_message_event_t event = {};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom(request);
  std::copy(data.begin(), data.end(), event.data.data32);
  xcb_send_event(Connection(), 0, Root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(Connection());
}

void AskWindowManager(const QWindow& window, const char* request, std::initializer_list<uint32_t> data) {
  AskWindowManager(xcb_window_t(window.winId()), request, data);
}

constexpr uint32_t kFromUser = 2;  // the request's source: a pager, or the user's hand

// A window manager announces itself on the root window once it manages
// the screen's windows.
bool WindowManagerThere(const QProcessEnvironment& environment) {
  QProcess xprop;
  xprop.setProcessEnvironment(environment);
  xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
  if (!xprop.waitForFinished(TimeLeft())) return false;  // killed as it goes
  return xprop.readAllStandardOutput().contains("window id");
}

QString Late(const char* part) { return QString("%1 did not start within the test's time\n").arg(part); }

// The private screen's X server picks a free display itself and writes
// its number once it takes clients: its name then, else empty.  Its
// warnings go nowhere: a pipe nobody reads would stop it once full.  It
// is waited for as long as it runs, within the test's time: on a busy
// machine it may take long to start, and only its end says that it will
// not.
QString StartServer(QProcess& server, QString* output) {
  server.setStandardErrorFile(QProcess::nullDevice());
  server.start("Xvfb", {"-displayfd", "1", "-screen", "0",
                        QString("%1x%2x24").arg(kScreen.width()).arg(kScreen.height()), "-nolisten", "tcp"});
  server.waitForStarted(TimeLeft());
  QByteArray number;
  while (!number.contains('\n') && server.state() == QProcess::Running && !TimeIsUp()) {
    server.waitForReadyRead(AtMost(1000));
    number += server.readAllStandardOutput();
  }
  if (number.contains('\n')) return ":" + QString::fromLatin1(number.trimmed());
  *output += TimeIsUp() ? Late("Xvfb") : "Xvfb did not start: " + server.errorString() + "\n";
  return QString();
}

// On a busy machine openbox now and then ends at once (with 1): it is
// started again then.
bool StartManager(QProcess& manager, const QProcessEnvironment& environment, QString* output) {
  manager.setProcessEnvironment(environment);
  manager.setStandardOutputFile(QProcess::nullDevice());
  manager.setStandardErrorFile(QProcess::nullDevice());
  for (int attempt = 0; attempt < 3 && !TimeIsUp(); ++attempt) {
    manager.start("openbox", {});
    while (manager.state() != QProcess::NotRunning && !WindowManagerThere(environment) && !TimeIsUp())
      manager.waitForFinished(AtMost(20));
    if (TimeIsUp()) break;
    if (manager.state() != QProcess::NotRunning) return true;
  }
  *output += TimeIsUp() ? Late("openbox")
                        : QString("openbox did not start: %1 (exit code %2)\n")
                              .arg(manager.errorString())
                              .arg(manager.exitCode());
  return false;
}

// A compositing manager composes the screen once it holds the screen's
// selection for it.
bool Composing(const QString& display) {
  xcb_connection_t* connection = xcb_connect(display.toLatin1().constData(), nullptr);
  bool held = false;
  if (!xcb_connection_has_error(connection)) {
    constexpr char kSelection[] = "_NET_WM_CM_S0";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kSelection - 1, kSelection), nullptr),
        &free);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
        atom ? xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr)
             : nullptr,
        &free);
    held = owner && owner->owner != XCB_WINDOW_NONE;
  }
  xcb_disconnect(connection);
  return held;
}

bool StartCompositor(QProcess& compositor, const QProcessEnvironment& environment, QString* output) {
  compositor.setProcessEnvironment(environment);
  compositor.setStandardOutputFile(QProcess::nullDevice());
  compositor.setStandardErrorFile(QProcess::nullDevice());
  compositor.start("xcompmgr", {});
  while (compositor.state() != QProcess::NotRunning && !Composing(environment.value("DISPLAY")) && !TimeIsUp())
    compositor.waitForFinished(AtMost(20));
  if (compositor.state() != QProcess::NotRunning && !TimeIsUp()) return true;
  *output += TimeIsUp() ? Late("xcompmgr")
                        : QString("xcompmgr did not start: %1 (exit code %2)\n")
                              .arg(compositor.errorString())
                              .arg(compositor.exitCode());
  return false;
}

// The desktop's X resources, on the root window as the desktop's settings
// tool puts them, before any program starts.
bool SetResources(const QString& display, const QByteArray& resources, QString* output) {
  xcb_connection_t* connection = xcb_connect(display.toLatin1().constData(), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    *output += "no connection to the private screen " + display + "\n";
    return false;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                      uint32_t(resources.size()), resources.constData());
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // the server has it
  xcb_disconnect(connection);
  return true;
}

// A test run on a screen of its own: its X server, its window manager and
// the test, whose output goes to a file of the folder.
class ScreenRun {
 public:
  ScreenRun(const Run& run, const QString& outputFile) : run_(run), outputFile_(outputFile) {}
  ~ScreenRun() {
    for (QProcess* process : {&test_, &compositor_, &manager_, &server_}) {
      process->kill();
      process->waitForFinished(TimeLeft());
    }
  }
  // The test comes once the window manager manages the screen; none of
  // them is on a session bus (none is started for them).  It is given
  // what is left of this test's time, less the time to end it.
  bool Start(QString* output) {
    for (QProcess* process : {&server_, &manager_, &compositor_, &test_}) EndsWithThisProgram(*process);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", StartServer(server_, output));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // The one test runs whole there, not a shard of the program's tests.
    for (const char* name : {"GTEST_OUTPUT", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"}) environment.remove(name);
    if (environment.value("DISPLAY").isEmpty() || !StartManager(manager_, environment, output)) return false;
    if (!run_.resources.isEmpty() && !SetResources(environment.value("DISPLAY"), run_.resources, output))
      return false;
    if (run_.composed && !StartCompositor(compositor_, environment, output)) return false;
    environment.insert("ORVIXIO_SIMULATION", QString("sensor = %1, %2, %3, %4")
                                                 .arg(kSensor.x())
                                                 .arg(kSensor.y())
                                                 .arg(kSensor.width())
                                                 .arg(kSensor.height()));
    for (const QString& added : run_.environment) environment.insert(added.section('=', 0, 0), added.section('=', 1));
    environment.remove("VXCHECK_TEST_SECONDS");
    if (TimeLeft() >= 0) environment.insert("VXCHECK_TEST_SECONDS", QString::number(TimeLeft() / 1000));
    test_.setProcessEnvironment(environment);
    test_.setProcessChannelMode(QProcess::MergedChannels);
    test_.setStandardOutputFile(outputFile_);
    test_.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + run_.test, "-platform", "xcb"});
    return true;
  }
  bool Running() { return test_.state() != QProcess::NotRunning && !test_.waitForFinished(10); }
  // Ended where it runs past this test's time, its output kept.
  void End() {
    test_.kill();
    test_.waitForFinished(TimeLeft());
    ended_ = true;
  }
  bool Passed() const { return !ended_ && test_.exitStatus() == QProcess::NormalExit && test_.exitCode() == 0; }
  QString Output() const { return Named(Printed() + (ended_ ? "ended: it ran past the test's time\n" : "")); }
  // What it told of a computer too busy for it, which is told on even
  // where it passed.
  QString TooBusy() const {
    const QStringList lines = Printed().split('\n').filter("too busy");
    return lines.isEmpty() ? QString() : Named(lines.join('\n') + "\n");
  }

 private:
  QString Printed() const {
    QFile file(outputFile_);
    file.open(QIODevice::ReadOnly);
    return QString::fromLocal8Bit(file.readAll());
  }
  QString Named(const QString& text) const {
    return run_.environment.join(' ') + " " + QString::fromLatin1(run_.resources) + "\n" + text;
  }
  Run run_;
  QString outputFile_;
  QProcess server_, manager_, compositor_, test_;
  bool ended_ = false;
};

// Runs on screens of their own at once, each mostly waiting for its
// colours to be read.
constexpr size_t kRunsTogether = 6;

}  // namespace

int TimeLeft() { return int(std::min<qint64>(kDeadline.remainingTime(), INT_MAX)); }

// The child asks the system to kill it once its parent is gone, and ends
// at once where the parent is gone already.
void EndsWithThisProgram(QProcess& process) {
  const pid_t parent = getpid();
  process.setChildProcessModifier([parent] {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
  });
}

bool Here() {
  return QGuiApplication::platformName() == "xcb" && Connection() &&
         !Property(Root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty();
}

bool RunTestsThere(const std::vector<Run>& runs, QString* output) {
  QTemporaryDir outputs;
  std::vector<std::unique_ptr<ScreenRun>> started;
  std::vector<ScreenRun*> running;
  bool passed = true;
  const auto finish = [&](ScreenRun* run) {
    if (!run->Passed()) *output += run->Output();
    else std::fputs(run->TooBusy().toLocal8Bit().constData(), stdout);
    passed = passed && run->Passed();
  };
  for (size_t next = 0; next < runs.size() || !running.empty();) {
    while (next < runs.size() && running.size() < kRunsTogether && !TimeIsUp()) {
      started.push_back(std::make_unique<ScreenRun>(runs[next], outputs.filePath(QString::number(next))));
      ++next;
      if (started.back()->Start(output)) running.push_back(started.back().get());
      else passed = false;
    }
    if (TimeIsUp() && next < runs.size()) {
      *output += QString("%1 runs not started: the test's time is up\n").arg(runs.size() - next);
      passed = false;
      next = runs.size();
    }
    for (auto run = running.begin(); run != running.end();) {
      const bool goesOn = (*run)->Running();
      if (goesOn && !TimeIsUp()) {
        ++run;
        continue;
      }
      if (goesOn) (*run)->End();
      finish(*run);
      run = running.erase(run);
    }
  }
  return passed;
}

bool RunTestThere(const QString& test, QString* output) { return RunTestsThere({Run{test, {}, {}}}, output); }

// A tick wakes the loop, so that a change the program hears nothing of
// (another program's) is seen as well.
void Await(const std::function<bool()>& holds) {
  QTimer tick;
  tick.start(20);
  while (!holds()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Move(const QWindow& window, const QPoint& frame) {
  constexpr uint32_t kPlace = (1u << 8) | (1u << 9);  // x and y given
  AskWindowManager(window, "_NET_MOVERESIZE_WINDOW",
                   {kPlace | (kFromUser << 12), uint32_t(frame.x()), uint32_t(frame.y()), 0, 0});
}

void Shade(const QWindow& window, bool up) {
  constexpr uint32_t kRemove = 0, kAdd = 1;
  AskWindowManager(window, "_NET_WM_STATE", {up ? kAdd : kRemove, Atom("_NET_WM_STATE_SHADED"), 0, kFromUser, 0});
}

void Minimise(const QWindow& window) {
  constexpr uint32_t kIconic = 3;
  AskWindowManager(window, "WM_CHANGE_STATE", {kIconic});
}

void SendToDesktop(const QWindow& window, int desktop) {
  AskWindowManager(window, "_NET_WM_DESKTOP", {uint32_t(desktop), kFromUser});
}

void ShowDesktop(int desktop) { AskWindowManager(Root(), "_NET_CURRENT_DESKTOP", {uint32_t(desktop), 0}); }

bool Shaded(const QWindow& window) {
  const std::vector<uint32_t> states = Property(xcb_window_t(window.winId()), "_NET_WM_STATE", XCB_ATOM_ATOM);
  return std::find(states.begin(), states.end(), Atom("_NET_WM_STATE_SHADED")) != states.end();
}

QColor ScreenColour(const QPoint& point) {
  return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

namespace {

// The window's ancestor among the root window's children: its frame.
xcb_window_t Frame(xcb_window_t window) {
  for (;;) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(Connection(), xcb_query_tree(Connection(), window), nullptr), &free);
    if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return window;
    window = tree->parent;
  }
}

QRect Place(xcb_window_t window) {
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> place(
      xcb_get_geometry_reply(Connection(), xcb_get_geometry(Connection(), window), nullptr), &free);
  if (!place) return QRect();
  return QRect(place->x, place->y, place->width + 2 * place->border_width, place->height + 2 * place->border_width);
}

bool Viewable(xcb_window_t window) {
  std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
      xcb_get_window_attributes_reply(Connection(), xcb_get_window_attributes(Connection(), window), nullptr), &free);
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
         attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
}

}  // namespace

QRect WindowPlace(const QWindow& window) {
  const xcb_window_t id = xcb_window_t(window.winId());
  std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> at(
      xcb_translate_coordinates_reply(Connection(), xcb_translate_coordinates(Connection(), id, Root(), 0, 0), nullptr),
      &free);
  return at ? QRect(QPoint(at->dst_x, at->dst_y), Place(id).size()) : QRect();
}

QRect FramePlace(const QWindow& window) { return Place(Frame(xcb_window_t(window.winId()))); }

QRect WorkArea() {
  const std::vector<uint32_t> area = Property(Root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL);
  return area.size() < 4 ? QRect() : QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

// Read from the root window, where a screen of 24 bits gives each pixel
// 32 bits.
QImage ScreenImage(const QRect& place) {
  std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
      xcb_get_image_reply(Connection(),
                          xcb_get_image(Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, Root(), int16_t(place.x()),
                                        int16_t(place.y()), uint16_t(place.width()), uint16_t(place.height()), ~0u),
                          nullptr),
      &free);
  if (!image || xcb_get_image_data_length(image.get()) != 4 * place.width() * place.height()) return QImage();
  return QImage(xcb_get_image_data(image.get()), place.width(), place.height(), QImage::Format_RGB32).copy();
}

// The root window's children come from the bottom of the stack to its top.
bool OnTopAt(const QWindow& window, const QPoint& point) {
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
      xcb_query_tree_reply(Connection(), xcb_query_tree(Connection(), Root()), nullptr), &free);
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int child = xcb_query_tree_children_length(tree.get()) - 1; child >= 0; --child)
    if (Viewable(children[child]) && Place(children[child]).contains(point))
      return children[child] == Frame(xcb_window_t(window.winId()));
  return false;
}

}  // namespace ManagedScreen

namespace ManagedScreen {

namespace {

const QColor kCoverColour(150, 40, 160);
// Right of the Measuring window and below it, on the screen at every scale.
const QPoint kElsewhere(500, 250);
// Over the sensor, and where a 20 x 20 window lies farthest from it (the
// rows of another program's windows run at a scale of 1).
const QRect kOver = kSensor.adjusted(-44, -44, 44, 44);
const QRect kFarCorner(kScreen.bottomRight() - QPoint(19, 19), QSize(20, 20));
// Round the Measuring window in its opening place, framed, clear of it.
const QRect kAround(0, 0, 640, 720);
constexpr std::chrono::milliseconds kFlickerEvery(100);
// A window that blinks is there this long each time, once a second.
constexpr std::chrono::milliseconds kBlinkEvery(1000), kBlinkShown(300);
// A framed window that is moved often goes between these, far from the
// Measuring window.
const QRect kFarPlaces[] = {QRect(1800, 1100, 300, 200), QRect(1900, 1200, 300, 200)};
const QColor kDesktopColours[] = {QColor(40, 60, 80), QColor(45, 65, 85)};

bool OtherProgramsCover(CoverKind kind) { return kind >= CoverKind::RootDrawing; }

// The window that flashes again and again, and where.
std::pair<OtherClient::Kind, QRect> Flashing(CoverKind kind) {
  switch (kind) {
    case CoverKind::InputOnlyFlashes:
      return {OtherClient::Kind::InputOnly, kOver};
    case CoverKind::EmptyShapeFlashes:
      return {OtherClient::Kind::EmptyShape, kOver};
    case CoverKind::FlashesUnder:
    case CoverKind::FlashesUnderOften:
      return {OtherClient::Kind::Bottom, kOver};
    default:
      return {OtherClient::Kind::Plain, kFarCorner};
  }
}

// How often what comes again and again comes.
std::chrono::milliseconds Every(CoverKind kind) {
  switch (kind) {
    case CoverKind::FarMoves:
      return std::chrono::milliseconds(10);
    case CoverKind::FlashesUnderOften:
      return std::chrono::milliseconds(40);
    case CoverKind::DesktopRepaintingOften:
    case CoverKind::InputOnlyFlashesOnRepaintingDesktop:
    case CoverKind::EmptyShapeFlashesOnRepaintingDesktop:
      return std::chrono::milliseconds(5);
    case CoverKind::DesktopRepaintingInTwoStepsSlowly:
      return std::chrono::milliseconds(300);
    default:
      return kFlickerEvery;
  }
}

}  // namespace

Cover::Cover(CoverKind kind) : kind_(kind) {
  leave_.setSingleShot(true);
  QObject::connect(&leave_, &QTimer::timeout, [this] { Leave(); });
  if (OtherProgramsCover(kind)) other_ = std::make_unique<OtherClient>();
}

Cover::~Cover() {
  Leave();
  if (otherWindow_) other_->Destroy(otherWindow_);
}

void Cover::Ready() {
  if (kind_ == CoverKind::Overlay) otherWindow_ = other_->Map(OtherClient::Kind::Overlay, kOver);
}

// A window comes in front of the patch, or the Measuring window is rolled
// up: the screen shows it under the sensor, where the patch was.
void Cover::Begin(QWidget& measuring, std::chrono::milliseconds length) {
  begun_ = true;
  measuring_ = &measuring;
  if (OtherProgramsCover(kind_)) {
    BeginOtherProgram(length);
    return;
  }
  if (kind_ == CoverKind::RolledUp) {
    // The run may see it and end, and its window with it, meanwhile.
    const QColor patch = ScreenColour(kSensor.center());
    Shade(*measuring.windowHandle());
    Await([&] {
      const QWindow* rolled = measuring_ ? measuring_->windowHandle() : nullptr;
      return !rolled || (Shaded(*rolled) && ScreenColour(kSensor.center()) != patch);
    });
  } else {
    window_ = std::make_unique<QWidget>(
        nullptr, kind_ == CoverKind::KeptOnTop ? Qt::Tool | Qt::WindowStaysOnTopHint : Qt::WindowFlags(Qt::ToolTip));
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, kCoverColour);
    window_->setPalette(palette);
    window_->setAutoFillBackground(true);
    window_->setGeometry(kind_ == CoverKind::Elsewhere ? kOver.translated(kElsewhere) : kOver);
    window_->show();
    window_->raise();
    Await([&] { return ScreenColour(window_->geometry().center()) == kCoverColour; });
  }
  leave_.start(length);
}

// The drawing and the overlay's paint are taken back, and the far window
// stops coming, that long after, however busy this thread is; the other
// windows leave with the timer.
void Cover::BeginOtherProgram(std::chrono::milliseconds length) {
  switch (kind_) {
    case CoverKind::RootDrawing:
      other_->InvertRoot(kOver);
      Hold(length, [this] { other_->InvertRoot(kOver); });
      return;
    case CoverKind::Overlay:
      other_->Paint(otherWindow_, kCoverColour);
      Hold(length, [this] { other_->Paint(otherWindow_, std::nullopt); });
      return;
    case CoverKind::Flash:
      other_->Flash(OtherClient::Kind::Plain, kOver);
      break;
    case CoverKind::FarFlicker:
    case CoverKind::InputOnlyFlashes:
    case CoverKind::EmptyShapeFlashes:
    case CoverKind::FlashesUnder:
    case CoverKind::FlashesUnderOften: {
      const auto [window, at] = Flashing(kind_);
      Repeat(length, Every(kind_), [this, window = window, at = at] { other_->Flash(window, at); });
      return;
    }
    case CoverKind::RepaintingDesktop:
    case CoverKind::DesktopRepaintingOften:
    case CoverKind::DesktopRepaintingInTwoSteps:
    case CoverKind::DesktopRepaintingInTwoStepsSlowly: {
      otherWindow_ = other_->Map(OtherClient::Kind::Bottom, kScreen);
      const int steps = kind_ == CoverKind::DesktopRepaintingInTwoSteps ||
                                kind_ == CoverKind::DesktopRepaintingInTwoStepsSlowly
                            ? 2
                            : 1;
      Repeat(length, Every(kind_), [this, steps] { RepaintDesktop(steps); });
      return;
    }
    case CoverKind::InputOnlyFlashesOnRepaintingDesktop:
    case CoverKind::EmptyShapeFlashesOnRepaintingDesktop: {
      otherWindow_ = other_->Map(OtherClient::Kind::Bottom, kScreen);
      const OtherClient::Kind flashing = kind_ == CoverKind::InputOnlyFlashesOnRepaintingDesktop
                                             ? OtherClient::Kind::InputOnly
                                             : OtherClient::Kind::EmptyShape;
      const int flashEvery = int(kFlickerEvery / Every(kind_));
      Repeat(length, Every(kind_), [this, flashing, flashEvery, repaints = 0]() mutable {
        if (repaints++ % flashEvery == 0) other_->Flash(flashing, kOver);
        RepaintDesktop(1);
      });
      return;
    }
    case CoverKind::RingBlinks:
    case CoverKind::RingOverPatchBlinks:
      otherWindow_ = other_->Make(OtherClient::Kind::Ring, kind_ == CoverKind::RingBlinks ? kAround : kOver);
      Blink(length);
      return;
    case CoverKind::PatchCopiedOntoItself:
      Repeat(length, Every(kind_), [this] { other_->CopyOntoItself(kOver); });
      return;
    case CoverKind::FarMoves:
      otherWindow_ = other_->Map(OtherClient::Kind::Managed, kFarPlaces[0]);
      Repeat(length, Every(kind_), [this, moves = 0]() mutable { other_->Place(otherWindow_, kFarPlaces[moves++ % 2]); });
      return;
    case CoverKind::OwnWindowUnder:
      BeginOwnWindowUnder();
      break;
    case CoverKind::OtherWindowUnder:
      otherWindow_ = other_->Map(OtherClient::Kind::Managed, kOver);
      other_->Place(otherWindow_, kOver.adjusted(-30, 20, 60, 90));
      break;
    default:
      otherWindow_ = other_->Map(kind_ == CoverKind::InputOnly ? OtherClient::Kind::InputOnly
                                                               : OtherClient::Kind::EmptyShape,
                                 kOver);
      break;
  }
  leave_.start(length);
}

// A window of this program's comes under the Measuring window, over its
// patch's place, and is moved and resized there.
void Cover::BeginOwnWindowUnder() {
  window_ = std::make_unique<QWidget>();
  SetBackground(*window_, QColor(60, 90, 120));
  window_->setGeometry(kOver);
  window_->show();
  Await([&] { return window_->windowHandle()->isExposed(); });
  const QRect moved = kOver.adjusted(-30, 20, 60, 90);
  window_->setGeometry(moved);
  Await([&] { return window_->geometry() == moved; });
}

// At once and again at every interval until it leaves or has been there
// that long.
void Cover::Repeat(std::chrono::milliseconds length, std::chrono::milliseconds every,
                   const std::function<void()>& again) {
  held_ = std::thread([this, length, every, again] {
    std::unique_lock<std::mutex> hold(holdLock_);
    const auto end = std::chrono::steady_clock::now() + length;
    do again();
    while (!leaving_.wait_for(hold, every, [this] { return left_; }) && std::chrono::steady_clock::now() < end);
  });
}

// The other program's window is mapped for a while once a period, until
// it leaves or has been there that long.
void Cover::Blink(std::chrono::milliseconds length) {
  held_ = std::thread([this, length] {
    std::unique_lock<std::mutex> hold(holdLock_);
    const auto end = std::chrono::steady_clock::now() + length;
    const auto left = [this] { return left_; };
    do {
      other_->Map(otherWindow_);
      const bool leaving = leaving_.wait_for(hold, kBlinkShown, left);
      other_->Unmap(otherWindow_);
      if (leaving) return;
    } while (!leaving_.wait_for(hold, kBlinkEvery - kBlinkShown, left) && std::chrono::steady_clock::now() < end);
  });
}

// The desktop's window painted all over, in as many steps (a colour
// each).
void Cover::RepaintDesktop(int steps) {
  for (int step = 0; step < steps; ++step) other_->Paint(otherWindow_, kDesktopColours[paints_++ % 2]);
}

void Cover::Hold(std::chrono::milliseconds length, const std::function<void()>& then) {
  held_ = std::thread([this, length, then] {
    std::unique_lock<std::mutex> hold(holdLock_);
    leaving_.wait_for(hold, length, [this] { return left_; });
    then();
  });
}

// The Measuring window may be gone already (its run ended).
void Cover::Leave() {
  if (kind_ == CoverKind::RolledUp && measuring_ && measuring_->windowHandle() &&
      Shaded(*measuring_->windowHandle()))
    Shade(*measuring_->windowHandle(), false);
  measuring_ = nullptr;
  window_.reset();
  if (held_.joinable()) {
    {
      std::lock_guard<std::mutex> hold(holdLock_);
      left_ = true;
    }
    leaving_.notify_all();
    held_.join();
  }
  if (otherWindow_ && kind_ != CoverKind::Overlay) {
    other_->Destroy(otherWindow_);
    otherWindow_ = 0;
  }
}

}  // namespace ManagedScreen
