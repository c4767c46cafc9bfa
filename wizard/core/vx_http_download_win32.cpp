/*
 * Fetches one address into a file through WinINet. QsaDownloadToFile splits the address, settles
 * server and port and opens session and connection; Fetch sends the request, opens the file only
 * once the reply is accepted, and has CopyReply fill it. The wrapper structs close what was opened
 * on every return path, the request before its connection and the connection before its session. A
 * transfer that fails midway leaves the part already written, so only the status tells whether the
 * file is complete.
 */
#include <windows.h>
#include <wininet.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/platform/c_files.h"
#include "wizard/core/vx_http_download.h"
#include "wizard/core/vx_update_check.h"

namespace {

constexpr char kUserAgent[] = "Vxpilot - colour you can trust (http://www.kesa.example)";
constexpr DWORD kBlockSize = 2048;
constexpr DWORD_PTR kContext = 1;
constexpr int32_t kPartSize = 1024;

// Owns one WinINet handle, which may be null after a failed open. Copying is barred because two
// owners would close the same handle twice.
struct InternetHandle {
  explicit InternetHandle(HINTERNET h) : handle(h) {}
  ~InternetHandle() {
    if (handle) InternetCloseHandle(handle);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET handle;
};

struct FileCloser {
  ~FileCloser() {
    if (file) QsaCloseFile(file);
  }
  FILE* file = nullptr;
};

// The server name of a host part "name[:port]", and its port when it names one.
std::string ServerName(const char* host, INTERNET_PORT* port) {
  // "host:8080" gives "host" and sets the port to 8080. With "host:", "host:0", "host:99999" or
  // "host:80a" the text is returned whole and the caller's port stays.
  const char* colon = std::strrchr(host, ':');
  if (!colon || colon[1] == '\0') return host;
  char* end = nullptr;
  const unsigned long value = std::strtoul(colon + 1, &end, 10);
  if (*end != '\0' || value == 0 || value > 65535) return host;
  *port = static_cast<INTERNET_PORT>(value);
  return std::string(host, colon);
}

// A reply counts only with status 200; its announced length, if any.
bool ReplyAccepted(HINTERNET request, DWORD* length, bool* announced) {
  DWORD code = 0, size = sizeof code;
  if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size, nullptr)) return false;
  // The first query wrote its own result length into size, so it is set again.
  size = sizeof *length;
  *announced = HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length, &size, nullptr);
  return code == HTTP_STATUS_OK;
}

// Copies the reply into the file block by block until a read gives
// nothing; a reply longer than maxBytes is a failure.
QsaStatus CopyReply(HINTERNET request, FILE* file, int64_t maxBytes, unsigned long long* total) {
  char block[kBlockSize];
  for (;;) {
    DWORD count = 0;
    if (!InternetReadFile(request, block, kBlockSize, &count)) return kQsaInternetFailed;
    // A successful read of no bytes is how WinINet reports the end of the reply.
    if (count == 0) return kQsaOk;
    // Tested before the write, so the file does not grow beyond maxBytes; a reply of exactly that
    // length passes. With a limit of 5000 and full blocks of 2048, the third block is refused and
    // 4096 bytes stay in the file.
    if (*total + count > static_cast<unsigned long long>(maxBytes)) return kQsaInternetFailed;
    long written = 0;
    QsaStatus status = QsaWriteFile(file, static_cast<long>(count), &written, block);
    if (status != kQsaOk) return status;
    *total += count;
  }
}

QsaStatus Fetch(HINTERNET connection, const char* path, bool secure, const char* filePath, int64_t maxBytes) {
  // The reply is to come from the server and not from the local cache, and is not kept there
  // either.
  DWORD flags = INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
  if (secure) flags |= INTERNET_FLAG_SECURE;
  InternetHandle request(HttpOpenRequestA(connection, "GET", path, nullptr, nullptr, nullptr, flags, kContext));
  if (!request.handle || !HttpSendRequestA(request.handle, nullptr, 0, nullptr, 0)) return kQsaInternetFailed;
  DWORD length = 0;
  bool announced = false;
  if (!ReplyAccepted(request.handle, &length, &announced)) return kQsaInternetFailed;
  FileCloser out;
  QsaStatus status = QsaOpenFile(filePath, kQsaFileWrite, &out.file);
  if (status != kQsaOk) return status;
  unsigned long long total = 0;
  status = CopyReply(request.handle, out.file, maxBytes, &total);
  // A connection that breaks off can look like a normal end, so the total is held against the
  // announced length. Without an announced length there is nothing to compare.
  if (status == kQsaOk && announced && total != length) status = kQsaInternetFailed;
  return status;
}

}  // namespace

QsaStatus QsaDownloadToFile(const char* address, const char* path, int32_t port, int64_t maxBytes) {
  char host[kPartSize], resource[kPartSize];
  QsaStatus status = QsaSplitUrl(address, host, kPartSize, resource, kPartSize);
  if (status != kQsaOk) return status;
  const bool secure = _strnicmp(address, "https://", 8) == 0;
  // The port argument counts only for plain http. A port named in the address overrides either
  // choice in the next step.
  INTERNET_PORT serverPort = secure ? INTERNET_DEFAULT_HTTPS_PORT : static_cast<INTERNET_PORT>(port);
  const std::string server = ServerName(host, &serverPort);
  InternetHandle session(InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session.handle) return kQsaInternetFailed;
  InternetHandle connection(InternetConnectA(session.handle, server.c_str(), serverPort, nullptr, nullptr,
                                             INTERNET_SERVICE_HTTP, 0, kContext));
  if (!connection.handle) return kQsaInternetFailed;
  return Fetch(connection.handle, resource, secure, path, maxBytes);
}
