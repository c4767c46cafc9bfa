#pragma once
// What a watch of the screen asks of the X server's SYNC extension: to
// take up its requests before other clients' (the client's priority), so
// that a look it asks for after a report of drawing comes before the
// drawing the other clients ask for next, however busy they keep the
// server; and the server's own clock.
//
// The clock is told among the server's other events: the SYNC
// extension's counter of the server's time in milliseconds (SERVERTIME),
// with an alarm of the client's own that goes off once a period.  The
// server reads its time as the alarm goes off, between the requests it
// carried out before and those it carries out after, and tells it in the
// alarm's event; its events come to the client in the order it made them,
// however long the client sleeps.  So a stretch of the server's events
// between two alarms' events took the server no longer than their times
// apart, whatever its clients were doing meanwhile.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <optional>

// Asks the server to take up the connection's requests first.
void PutFirst(xcb_connection_t* connection);

class ServerClock {
 public:
  // Over the client's connection, which it does not keep.
  explicit ServerClock(xcb_connection_t* connection);
  ServerClock(const ServerClock&) = delete;
  ServerClock& operator=(const ServerClock&) = delete;

  // Whether the server keeps such a clock.
  bool Offered() const { return counter_ != 0; }
  // The alarm goes off once a period from a period from now on, until
  // Stop; a new start's alarm is a new one.
  void Start(std::chrono::milliseconds period);
  void Stop();
  // The server's time (in its milliseconds) that the event tells, where it
  // is the going off of the alarm now started.
  std::optional<int64_t> Time(const xcb_generic_event_t& event) const;

 private:
  xcb_connection_t* connection_;
  uint8_t alarmEvent_ = 0;
  uint32_t counter_ = 0;  // SERVERTIME
  uint32_t alarm_ = 0;
};
