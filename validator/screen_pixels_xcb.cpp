#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "validator/screen_pixels.h"
#include "validator/server_drawing.h"
#include "validator/xcb_reply.h"

namespace {

// The root window's pixel format where a pixel is 32 bits, least
// significant byte first, with 8 bits a channel: the colour's value there
// and the bits that hold it; none for another format.
struct PixelFormat {
  uint32_t colour = 0;
  uint32_t mask = 0;
};

const xcb_visualtype_t* RootVisual(const xcb_screen_t& screen) {
  for (auto depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem; xcb_depth_next(&depth))
    for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual))
      if (visual.data->visual_id == screen.root_visual) return visual.data;
  return nullptr;
}

bool ThirtyTwoBitPixels(const xcb_setup_t& setup, uint8_t depth) {
  for (auto format = xcb_setup_pixmap_formats_iterator(&setup); format.rem; xcb_format_next(&format))
    if (format.data->depth == depth) return format.data->bits_per_pixel == 32;
  return false;
}

std::optional<PixelFormat> Format(xcb_connection_t* connection, const QColor& colour) {
  const xcb_setup_t& setup = *xcb_get_setup(connection);
  const xcb_screen_t& screen = *xcb_setup_roots_iterator(&setup).data;
  const xcb_visualtype_t* visual = RootVisual(screen);
  if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || visual->bits_per_rgb_value != 8 ||
      setup.image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || !ThirtyTwoBitPixels(setup, screen.root_depth))
    return std::nullopt;
  const auto place = [](uint32_t mask, int value) { return (uint32_t(value) << __builtin_ctz(mask)) & mask; };
  return PixelFormat{place(visual->red_mask, colour.red()) | place(visual->green_mask, colour.green()) |
                         place(visual->blue_mask, colour.blue()),
                     visual->red_mask | visual->green_mask | visual->blue_mask};
}

// Whether every pixel is the colour: pixels the same as the first, bits
// beside the colour's included, are compared a row of bytes at a time.
bool AllColour(const uint8_t* data, size_t pixels, const PixelFormat& format) {
  uint32_t first;
  std::memcpy(&first, data, 4);
  if ((first & format.mask) != format.colour) return false;
  constexpr size_t kRun = 256;
  uint8_t same[4 * kRun];
  for (size_t i = 0; i < kRun; ++i) std::memcpy(same + 4 * i, &first, 4);
  for (size_t at = 0; at < pixels; at += kRun) {
    const size_t run = std::min(kRun, pixels - at);
    if (std::memcmp(data + 4 * at, same, 4 * run) == 0) continue;
    for (size_t i = at; i < at + run; ++i) {
      uint32_t pixel;
      std::memcpy(&pixel, data + 4 * i, 4);
      if ((pixel & format.mask) != format.colour) return false;
    }
  }
  return true;
}

// Where the window's part lies on the root window, in its pixels.
std::optional<QRect> OnRoot(xcb_connection_t* connection, xcb_window_t window, const QRect& part) {
  const XcbReply<xcb_translate_coordinates_reply_t> at(
      xcb_translate_coordinates_reply(connection,
                                      xcb_translate_coordinates(connection, window, XcbRoot(connection),
                                                                int16_t(part.x()), int16_t(part.y())),
                                      nullptr),
      &free);
  if (!at) return std::nullopt;
  return QRect(QPoint(at->dst_x, at->dst_y), part.size());
}

// The part of the root window is read, so that windows in front are read
// too (on a desktop that composes, the root window holds what the screen
// shows); arrived is called once its pixels are here, and the request's
// number kept in asked.
bool ShowsOnly(xcb_connection_t* connection, const QRect& onRoot, const PixelFormat& format,
               const std::function<void()>& arrived, uint32_t* asked = nullptr) {
  const xcb_get_image_cookie_t cookie =
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, XcbRoot(connection), int16_t(onRoot.x()),
                    int16_t(onRoot.y()), uint16_t(onRoot.width()), uint16_t(onRoot.height()), ~0u);
  if (asked) *asked = cookie.sequence;
  const XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(connection, cookie, nullptr), &free);
  if (arrived) arrived();
  if (!image) return false;  // partly off the screen
  const size_t length = size_t(xcb_get_image_data_length(image.get()));
  return length == 4 * size_t(onRoot.width()) * size_t(onRoot.height()) &&
         AllColour(xcb_get_image_data(image.get()), length / 4, format);
}

}  // namespace

std::optional<bool> ScreenShowsOnly(quintptr window, const QRect& part, const QColor& colour,
                                    const std::function<void()>& arrived) {
  xcb_connection_t* connection = QtXcbConnection();
  if (!connection || part.isEmpty()) return std::nullopt;
  const std::optional<PixelFormat> format = Format(connection, colour);
  const std::optional<QRect> onRoot = OnRoot(connection, xcb_window_t(window), part);
  if (!format || !onRoot) return std::nullopt;
  return ShowsOnly(connection, *onRoot, *format, arrived);
}

// The watch's own connection lasts as long as the watch, and so does the
// memory it shares with the X server, where the server offers it: the
// server writes the pixels there, not through the connection; and so does
// what the server reports of the drawing on the screen, where it does.
// Its thread lasts one reading.
struct ScreenWatch::Looking {
  ~Looking() {
    server.reset();
    Unshare();
    if (connection) xcb_disconnect(connection);
  }
  // To the display Qt's connection is to.
  bool Connect() {
    if (connection) return true;
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
      xcb_disconnect(connection);
      connection = nullptr;
      return false;
    }
    server = std::make_unique<ServerDrawing>(connection);
    return true;
  }
  // Memory for the part's pixels, shared with the server; none where it
  // cannot be.
  void Share(size_t bytes) {
    if (shared && sharedBytes >= bytes) return;
    Unshare();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!extension || !extension->present) return;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return;
    void* at = shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
      shmctl(id, IPC_RMID, nullptr);
      return;
    }
    segment = xcb_generate_id(connection);
    const XcbReply<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, uint32_t(id), 0)), &free);
    shmctl(id, IPC_RMID, nullptr);  // gone once both let go of it
    shared = static_cast<uint8_t*>(at);
    if (error) {
      Unshare(false);
      return;
    }
    sharedBytes = bytes;
  }
  void Unshare(bool attached = true) {
    if (!shared) return;
    if (attached) xcb_shm_detach(connection, segment);
    shmdt(shared);
    shared = nullptr;
    sharedBytes = 0;
  }
  bool Look(const std::function<void()>& arrived, uint32_t* asked = nullptr) {
    if (!shared) return ShowsOnly(connection, onRoot, format, arrived, asked);
    const xcb_shm_get_image_cookie_t cookie =
        xcb_shm_get_image(connection, XcbRoot(connection), int16_t(onRoot.x()), int16_t(onRoot.y()),
                          uint16_t(onRoot.width()), uint16_t(onRoot.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          segment, 0);
    if (asked) *asked = cookie.sequence;
    const XcbReply<xcb_shm_get_image_reply_t> image(xcb_shm_get_image_reply(connection, cookie, nullptr), &free);
    if (arrived) arrived();
    const size_t pixels = size_t(onRoot.width()) * size_t(onRoot.height());
    return image && image->size == 4 * pixels && AllColour(shared, pixels, format);
  }
  void Run(std::chrono::milliseconds interval) {
    LookGaps::Clock::time_point next = LookGaps::Clock::now();
    std::unique_lock<std::mutex> hold(lock);
    while (!wake.wait_until(hold, next, [this] { return stop; })) {
      const LookGaps::Clock::time_point start = LookGaps::Clock::now();
      LookGaps::Clock::time_point read = start;
      if (!Look([&] { read = LookGaps::Clock::now(); })) lost = true;
      gaps.Looked(start, read);
      next = std::max(next + interval, LookGaps::Clock::now());
    }
  }
  // A look for the server's watch: its request's number and what it found.
  std::pair<uint32_t, bool> Answer() {
    uint32_t asked = 0;
    const bool shown = Look({}, &asked);
    return {asked, shown};
  }
  xcb_connection_t* connection = nullptr;
  std::unique_ptr<ServerDrawing> server;
  bool byServer = false;  // the thread follows the server's reports
  uint8_t* shared = nullptr;
  size_t sharedBytes = 0;
  xcb_shm_seg_t segment = 0;
  QRect onRoot;
  PixelFormat format;
  LookGaps gaps;
  std::atomic<bool> lost{false};
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};

ScreenWatch::ScreenWatch() : looking_(std::make_unique<Looking>()) {}

ScreenWatch::~ScreenWatch() { Stop(); }

// The connection is made at the first start, to the display Qt's is to.
WatchedBy ScreenWatch::Start(quintptr window, const QRect& part, const QColor& colour,
                             std::chrono::milliseconds interval, LookGaps::Clock::time_point first) {
  Stop();
  Looking& l = *looking_;
  if (!QtXcbConnection() || part.isEmpty() || !l.Connect()) return WatchedBy::Caller;
  const std::optional<PixelFormat> format = Format(l.connection, colour);
  const std::optional<QRect> onRoot = OnRoot(l.connection, xcb_window_t(window), part);
  if (!format || !onRoot) return WatchedBy::Caller;
  l.format = *format;
  l.onRoot = *onRoot;
  l.Share(4 * size_t(onRoot->width()) * size_t(onRoot->height()));
  l.byServer = l.server->Offered();
  if (l.byServer) {
    if (!l.server->Begin(xcb_window_t(window), l.onRoot, [&l] { return l.Answer(); })) return WatchedBy::NotShown;
    l.thread = std::thread(&ServerDrawing::Follow, l.server.get());
    return WatchedBy::Server;
  }
  l.gaps.Begin(first);
  l.lost = false;
  l.stop = false;
  l.thread = std::thread(&Looking::Run, &l, interval);
  return WatchedBy::Looks;
}

WatchFinding ScreenWatch::Found() const {
  const Looking& l = *looking_;
  if (l.byServer) return l.server->Found();
  return l.lost ? WatchFinding::DrawnOver : WatchFinding::Shown;
}

void ScreenWatch::End() {
  const Looking& l = *looking_;
  if (l.byServer && l.thread.joinable()) l.server->End();
}

bool ScreenWatch::Told() const {
  const Looking& l = *looking_;
  return !l.byServer || l.server->Told();
}

LookGaps ScreenWatch::Stop() {
  Looking& l = *looking_;
  if (!l.thread.joinable()) return l.gaps;
  if (l.byServer) {
    l.server->Stop();
  } else {
    std::lock_guard<std::mutex> hold(l.lock);
    l.stop = true;
  }
  l.wake.notify_all();
  l.thread.join();
  if (l.byServer) l.server->Finish();
  return l.gaps;
}
