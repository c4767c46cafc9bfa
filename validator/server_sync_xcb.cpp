#include "validator/server_sync.h"

#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "validator/xcb_reply.h"

// The few requests of the SYNC extension needed here, in the extension's
// own words (version 3.1), sent through xcb's means for any extension's
// requests.
namespace {

xcb_extension_t syncExtension = {"SYNC", 0};

enum Request : uint8_t {
  kInitialize = 0,
  kListSystemCounters = 1,
  kCreateAlarm = 8,
  kDestroyAlarm = 11,
  kSetPriority = 12
};
constexpr uint8_t kAlarmNotify = 1;  // the extension's second event
// An alarm's attributes: its counter, a value relative to the counter's
// now, a test that the counter is at least that value, the value's step
// once it went off, and events.
constexpr uint32_t kCounter = 1, kValueType = 2, kValue = 4, kTestType = 8, kDelta = 16, kEvents = 32;
constexpr uint32_t kRelative = 1, kPositiveComparison = 2;

// The request (its words) whose first byte takes the extension's number,
// the second the request's: its sequence number.
uint32_t Send(xcb_connection_t* connection, Request request, uint32_t* words, size_t count, bool replies) {
  iovec parts[3] = {};
  parts[2].iov_base = words;
  parts[2].iov_len = 4 * count;
  xcb_protocol_request_t protocol = {1, &syncExtension, request, !replies};
  return xcb_send_request(connection, replies ? XCB_REQUEST_CHECKED : 0, parts + 2, &protocol);
}

using Reply = XcbReply<uint8_t>;
Reply Answer(xcb_connection_t* connection, uint32_t sequence) {
  return Reply(static_cast<uint8_t*>(xcb_wait_for_reply(connection, sequence, nullptr)), &free);
}

// The system counter of that name among those the server lists (each: its
// number, its resolution, its name's length and the name, padded to whole
// words); 0 where there is none.
uint32_t SystemCounter(const uint8_t* list, const std::string& name) {
  int32_t counters;
  uint32_t words;
  std::memcpy(&words, list + 4, 4);
  std::memcpy(&counters, list + 8, 4);
  const uint8_t* item = list + 32;
  const uint8_t* end = list + 32 + 4 * size_t(words);
  for (int32_t i = 0; i < counters && item + 14 <= end; ++i) {
    uint32_t counter;
    uint16_t length;
    std::memcpy(&counter, item, 4);
    std::memcpy(&length, item + 12, 2);
    if (item + 14 + length > end) break;
    if (std::string(reinterpret_cast<const char*>(item + 14), length) == name) return counter;
    item += (14 + length + 3) & ~size_t(3);
  }
  return 0;
}

// Where the server has the extension, asked once on the connection.
bool Initialised(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &syncExtension);
  if (!extension || !extension->present) return false;
  uint32_t version[] = {0, 3 | (1 << 8)};
  return bool(Answer(connection, Send(connection, kInitialize, version, 2, true)));
}

}  // namespace

// Above every client's own (0) but for those that ask the same; the
// client is the one that asks (None).
void PutFirst(xcb_connection_t* connection) {
  if (!Initialised(connection)) return;
  uint32_t priority[] = {0, XCB_NONE, 1};
  Send(connection, kSetPriority, priority, 3, false);
  xcb_flush(connection);
}

ServerClock::ServerClock(xcb_connection_t* connection) : connection_(connection) {
  if (!Initialised(connection)) return;
  uint32_t list[] = {0};
  const Reply counters = Answer(connection, Send(connection, kListSystemCounters, list, 1, true));
  if (!counters) return;
  alarmEvent_ = uint8_t(xcb_get_extension_data(connection, &syncExtension)->first_event + kAlarmNotify);
  counter_ = SystemCounter(counters.get(), "SERVERTIME");

}

void ServerClock::Start(std::chrono::milliseconds period) {
  Stop();
  if (!Offered()) return;
  alarm_ = xcb_generate_id(connection_);
  const auto step = uint32_t(period.count());
  uint32_t alarm[] = {0,         alarm_,    kCounter | kValueType | kValue | kTestType | kDelta | kEvents,
                      counter_,  kRelative, 0,
                      step,      kPositiveComparison,
                      0,         step,      1};
  Send(connection_, kCreateAlarm, alarm, sizeof alarm / 4, false);
  xcb_flush(connection_);
}

void ServerClock::Stop() {
  if (alarm_ == 0) return;
  uint32_t alarm[] = {0, alarm_};
  Send(connection_, kDestroyAlarm, alarm, 2, false);
  xcb_flush(connection_);
  alarm_ = 0;
}

// The event: its kind, then the alarm, the counter's value (high word
// first) and more.
std::optional<int64_t> ServerClock::Time(const xcb_generic_event_t& event) const {
  if (alarm_ == 0 || (event.response_type & 0x7f) != alarmEvent_) return std::nullopt;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&event);
  uint32_t alarm, high, low;
  std::memcpy(&alarm, bytes + 4, 4);
  std::memcpy(&high, bytes + 8, 4);
  std::memcpy(&low, bytes + 12, 4);
  if (alarm != alarm_) return std::nullopt;
  return int64_t((uint64_t(high) << 32) | low);
}
