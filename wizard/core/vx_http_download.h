#pragma once
// One HTTP GET into a file, through the system's HTTP client and its proxy
// settings (Windows tree; the native tree has no HTTP client and answers
// 20005).
#include <cstdint>

#include "framework/core/status.h"

// The address's host may carry a port ("host:8080"), which then replaces
// port; an https address goes to port 443 over TLS.  20003 for an address
// QsaSplitUrl refuses (before any connection); 21005 when the request
// fails, the server answers other than 200, the answer ends before the
// length it announced (a truncated file is no answer) or is longer than
// maxBytes; the file's own failures as they come.
QsaStatus QsaDownloadToFile(const char* address, const char* path, int32_t port, int64_t maxBytes);
