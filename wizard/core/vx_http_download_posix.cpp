/*
 * Answers each download with kQsaNotImplemented and leaves the file untouched.
 */
#include "wizard/core/vx_http_download.h"

QsaStatus QsaDownloadToFile(const char*, const char*, int32_t, int64_t) { return kQsaNotImplemented; }
