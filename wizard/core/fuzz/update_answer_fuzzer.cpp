// The update server's answer: any text read as the information file, the
// address checksum made to match in every other run so that the address
// checks behind it are reached too.  An accepted address must be an https
// address on the update host, an accepted version printable text, and the
// outputs stay terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>

#include "framework/core/property_text.h"
#include "framework/core/property_tree.h"
#include "wizard/core/vx_update_check.h"

namespace {

constexpr char kUpdateAddress[] = "https://updates.kesa.example/vxpilot/info.txt";

void MatchChecksum(QsaPropertyTree* tree) {
  if (QsaGetPropertyType(tree, "DownloadURL") != kQsaPropertyString) return;
  char checksum[33];
  const char* address = QsaGetStringProperty(tree, "DownloadURL", "");
  if (QsaTextChecksum(address, checksum) == kQsaOk) QsaSetStringProperty(tree, "DownloadURLChecksum", checksum);
}

void CheckSplit(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  char host[64], path[64];
  if (QsaSplitUrl(text.c_str(), host, sizeof host, path, sizeof path) != kQsaOk) return;
  if (host[0] == '\0' || path[0] != '/' || std::strlen(host) >= sizeof host || std::strlen(path) >= sizeof path)
    std::abort();
}

bool PrintableText(const char* text) {
  for (const char* c = text; *c; ++c)
    if (*c < ' ' || *c > '~') return false;
  return text[0] != '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckSplit(data, size);
  QsaPropertyTree* tree = QsaNewPropertyTree();
  if (!tree) return 0;
  if (QsaReadPropertyTreeFromMemory(tree, data, size) == kQsaOk || QsaGetPropertyTypeAt(tree, 0) != 0) {
    if (size > 0 && (data[0] & 1)) MatchChecksum(tree);
    char address[96], version[16];
    std::memset(address, 'x', sizeof address);
    VxUpdateAnswer answer{-1, address, sizeof address, version, sizeof version};
    if (VxReadUpdateAnswer(tree, kUpdateAddress, "5.0", &answer) == kQsaOk) {
      if (!VxIsUpdateHostAddress(address, kUpdateAddress) || std::strlen(version) >= sizeof version) std::abort();
      if (strncasecmp(address, "https://", 8) != 0 || !PrintableText(version)) std::abort();
      if (answer.differs != 0 && answer.differs != 1) std::abort();
    } else if (address[0] != 'x') {
      std::abort();  // a refused answer writes nothing
    }
  }
  QsaDisposePropertyTree(tree, true);
  return 0;
}
