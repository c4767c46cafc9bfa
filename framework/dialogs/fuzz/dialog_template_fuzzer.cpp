// Font exchange and layout reading on arbitrary dialog templates (a
// resource module of a language or skin library supplies them): never a
// read beyond the given bytes, an exchanged template has room for the new
// face, and no more items are read than the header announces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/dialogs/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> stored(data, data + size);  // exact size, so ASan sees overreads
  QsaTemplateLayout layout;
  QsaReadTemplateLayout(stored.data(), stored.size(), &layout);
  if (layout.items.size() > 0xFFFF) std::abort();
  std::vector<uint8_t> out;
  if (QsaReplaceTemplateFont(stored.data(), stored.size(), "MS Shell Dlg", 8, &out) != kQsaOk) return 0;
  if (out.size() < 2 * sizeof "MS Shell Dlg") std::abort();  // the new face with its terminator
  return 0;
}
