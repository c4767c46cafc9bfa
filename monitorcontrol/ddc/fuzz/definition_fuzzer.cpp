// Feeds arbitrary monitor definition texts to the reader and to a monitor
// that applies every key of them.
#include <cstddef>
#include <cstdint>

#include "monitorcontrol/ddc/definition_reader.h"
#include "monitorcontrol/ddc/vesa_monitor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const DefinitionText definition{text, text + size};
  CVesaMonitorBase monitor;
  monitor.ApplyDefinition(definition);
  char out[64];
  const char* cursor = nullptr;
  while (FindElement(definition, &cursor, "VCP", out, sizeof out) != kElementMissing) {
  }
  return 0;
}
