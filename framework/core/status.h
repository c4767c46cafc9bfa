#pragma once
// The 16-bit status returned by the colour library and the framework:
// 0 is success, positive values name a failure family, negative values
// are Windows error codes.
#include <cstdint>

using QsaStatus = int16_t;

enum : QsaStatus {
  kQsaOk = 0,
  kQsaNullRecord = 2001,       // null record or empty object list
  kQsaNullPath = 3001,
  kQsaSeekFailed = 3002,
  kQsaShortRead = 3003,
  kQsaShortWrite = 3004,
  kQsaSizeFailed = 3005,       // size or temporary-path failure
  kQsaAnsweredNo = 20001,
  kQsaCancelled = 20002,       // cancelled by the user; never shown as an error
  kQsaBadArgument = 20003,
  kQsaStringMissing = 20004,
  kQsaNotImplemented = 20005,  // not implemented or unknown key
  kQsaOpenFailed = 20204,
  kQsaNotFound = 20206,
  kQsaSystemError = 21001,     // a system failure without a usable code
  kQsaOutOfMemory = 21002,
  kQsaOleFailed = 21201,
  kQsaHandled = 21305,         // an event handler took the event
};
