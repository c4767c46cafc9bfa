#include "validator/tests/managed_screen.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ManagedScreen {
namespace {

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
void AskWindowManager(const QWindow& window, const char* request, std::initializer_list<uint32_t> data) {
  xcb_client_message_event_t event = {};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = xcb_window_t(window.winId());
  event.type = Atom(request);
  std::copy(data.begin(), data.end(), event.data.data32);
  xcb_send_event(Connection(), 0, Root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(Connection());
}

constexpr uint32_t kFromUser = 2;  // the request's source: a pager, or the user's hand

// A window manager announces itself on the root window once it manages
// the screen's windows.
bool WindowManagerThere(const QProcessEnvironment& environment) {
  QProcess xprop;
  xprop.setProcessEnvironment(environment);
  xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
  xprop.waitForFinished(-1);
  return xprop.readAllStandardOutput().contains("window id");
}

// The private screen's X server picks a free display itself and writes
// its number once it takes clients: its name then, else empty.  Its
// warnings go nowhere: a pipe nobody reads would stop it once full.
QString StartServer(QProcess& server, QString* output) {
  server.setStandardErrorFile(QProcess::nullDevice());
  server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
  QByteArray number;
  while (!number.contains('\n') && server.waitForReadyRead(60000)) number += server.readAllStandardOutput();
  if (number.contains('\n')) return ":" + QString::fromLatin1(number.trimmed());
  *output = "Xvfb did not start: " + server.errorString();
  return QString();
}

bool StartManager(QProcess& manager, const QProcessEnvironment& environment, QString* output) {
  manager.setProcessEnvironment(environment);
  manager.setStandardOutputFile(QProcess::nullDevice());
  manager.setStandardErrorFile(QProcess::nullDevice());
  manager.start("openbox", {});
  while (!WindowManagerThere(environment)) {
    if (manager.state() == QProcess::NotRunning) {
      *output = "openbox did not start: " + manager.errorString();
      return false;
    }
    QThread::msleep(20);
  }
  return true;
}

}  // namespace

bool Here() {
  return QGuiApplication::platformName() == "xcb" && Connection() &&
         !Property(Root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty();
}

// The test comes once the window manager manages the screen; none of them
// is on a session bus (none is started for them).
bool RunTestThere(const QString& test, QString* output) {
  QProcess server, manager, run;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", StartServer(server, output));
  environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  environment.remove("GTEST_OUTPUT");
  if (environment.value("DISPLAY").isEmpty() || !StartManager(manager, environment, output)) return false;
  environment.insert("ORVIXIO_SIMULATION", QString("sensor = %1, %2, %3, %4")
                                               .arg(kSensor.x())
                                               .arg(kSensor.y())
                                               .arg(kSensor.width())
                                               .arg(kSensor.height()));
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + test, "-platform", "xcb"});
  run.waitForFinished(-1);
  *output = QString::fromLocal8Bit(run.readAll());
  for (QProcess* process : {&manager, &server}) {
    process->kill();
    process->waitForFinished(-1);
  }
  return run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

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

void Shade(const QWindow& window) {
  constexpr uint32_t kAdd = 1;
  AskWindowManager(window, "_NET_WM_STATE", {kAdd, Atom("_NET_WM_STATE_SHADED"), 0, kFromUser, 0});
}

bool Shaded(const QWindow& window) {
  const std::vector<uint32_t> states = Property(xcb_window_t(window.winId()), "_NET_WM_STATE", XCB_ATOM_ATOM);
  return std::find(states.begin(), states.end(), Atom("_NET_WM_STATE_SHADED")) != states.end();
}

QColor ScreenColour(const QPoint& point) {
  return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

}  // namespace ManagedScreen
