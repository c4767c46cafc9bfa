// Any bytes as a DCS file: the header's plate table, the plates in binary
// and hexadecimal form.  Plate files named in the header are looked for
// beside the input file, where there are none.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "imaging/formats/dcs_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/dcs_fuzz_input_" + std::to_string(getpid()) + ".eps";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  QsaPixmap* pixmap = nullptr;
  QsaReadEpsFile(&pixmap, path.c_str(), nullptr, nullptr);
  QsaDisposePixmap(pixmap);
  return 0;
}
