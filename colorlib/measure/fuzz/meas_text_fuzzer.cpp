// Feeds arbitrary bytes to the measurement text reader, plain and
// scrambled, with and without names, and writes back what reads.
#include <cstdint>
#include <cstring>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_text_reader.h"
#include "colorlib/measure/meas_text_writer.h"
#include "framework/core/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the options, the rest is the text.
  uint8_t options = data[0];
  std::vector<char> text(data + 1, data + size);
  text.push_back('\0');
  static const icColorSpaceSignature kWanted[] = {0, kQsaSigLab, kQsaSigCMYK, kQsaSigRGB, kQsaSigXYZ,
                                                  kQsaSigSpectrum, kQsaSigLuv, kQsaSigGray};
  QsaMeasData* ds = nullptr;
  QsaStatus status = QsaMeasDataFromText(text.data(), size - 1, kWanted[options & 7], (options & 8) != 0,
                                         (options & 16) != 0, &ds);
  if (status == kQsaOk && ds) {
    char* written = QsaMeasDataWriteText(ds, nullptr, false);
    QsaFreeMemory(written);
    QsaMeasDataFree(ds);
  }
  return 0;
}
