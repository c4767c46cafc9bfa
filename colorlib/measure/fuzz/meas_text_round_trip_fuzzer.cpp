// Reads arbitrary text as measurement data, writes what reads and reads
// the written text again: the colour space, patch count, sample ids,
// emission set and kept keywords must come back, and every value within
// the decimals it was written with.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_text_reader.h"
#include "colorlib/measure/meas_text_writer.h"
#include "framework/core/memory.h"

namespace {

// The keywords the reader keeps that the writer writes whenever a set has
// them (QSAMCCHANNEL.. only with QSAMCOPTIONS, NumberOfStrips only as a
// count above 1 and DCTC-ID only when not empty).
const char* const kKeptKeywords[] = {
    "QSAMCSEPARATION",  "INSTRUMENTATION",  "MEASUREMENT_SOURCE", "ILLUMINATION_NAME", "OBSERVER_ANGLE",
    "ORIGINATOR",       "DESCRIPTOR",       "PRINT_CONDITIONS",   "Paperwhite",        "Mean_dE",
    "Max_dE",           "Primaries",        "Measurement_mode",   "CORR_COLORANTS_COUNT", "TELVANO_CSV",
    "QSAMCCMYKSEPARATION", "QSAMCOPTIONS",  "QSASTRIPPATCHHEIGHT", "QSASTRIPGAPHEIGHT",
};

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "round trip: %s\n", what);
  std::abort();
}

// A keyword value as the writer writes it: a double quote becomes an
// apostrophe and a line break one blank.
std::string AsWritten(const char* value) {
  std::string out;
  for (const char* p = value; *p; ++p) {
    if (*p == '"') {
      out += '\'';
    } else if (*p == '\r' || *p == '\n') {
      out += ' ';
      if (*p == '\r' && p[1] == '\n') ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

bool Near(double a, double b, int decimals) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (std::isinf(a) || std::isinf(b)) return a == b;
  double step = decimals == 4 ? 0.00005 : 0.005;
  return std::fabs(a - b) <= step * (1 + 1e-9) + std::fabs(a) * 1e-15;
}

bool ValuesComparable(icColorSpaceSignature space) {
  // Other device-independent spaces are written as XYZ and Lab and read back
  // through a conversion.
  return !QsaColorSpaceIsCIE(space) || space == kQsaSigLab || space == kQsaSigXYZ;
}

void CompareSets(const QsaMeasData* first, const QsaMeasData* back) {
  Check(back->colorSpace == first->colorSpace, "colour space");
  Check(back->count == first->count, "patch count");
  Check(back->channels == first->channels, "channels");
  int decimals = first->colorSpace == kQsaSigSpectrum ? 4 : 2;
  if (ValuesComparable(first->colorSpace))
    for (long i = 0; i < static_cast<long>(first->count) * first->channels; ++i)
      Check(Near(first->values[i], back->values[i], decimals), "value");
  for (int i = 0; i < first->count; ++i) Check(first->patches[i].sampleId == back->patches[i].sampleId, "id");
}

void CompareKeywords(const QsaMeasData* first, const QsaMeasData* back) {
  for (const char* name : kKeptKeywords) {
    const char* value = QsaMeasDataGetKeyword(first, name, nullptr);
    if (!value) continue;
    const char* read = QsaMeasDataGetKeyword(back, name, nullptr);
    Check(read && AsWritten(value) == read, name);
  }
  bool options = QsaMeasDataGetKeyword(first, "QSAMCOPTIONS", nullptr) != nullptr;
  for (int n = 1; n <= 10 && options; ++n) {
    char name[24];
    std::snprintf(name, sizeof(name), "QSAMCCHANNEL%.2d", n);
    const char* value = QsaMeasDataGetKeyword(first, name, nullptr);
    const char* read = QsaMeasDataGetKeyword(back, name, nullptr);
    Check(!value || (read && AsWritten(value) == read), "channel keyword");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t options = data[0];
  std::vector<char> text(data + 1, data + size);
  text.push_back('\0');
  static const icColorSpaceSignature kWanted[] = {0, kQsaSigLab, kQsaSigCMYK, kQsaSigRGB,
                                                  kQsaSigXYZ, kQsaSigSpectrum, kQsaSigGray, 0};
  QsaMeasData* first = nullptr;
  if (QsaMeasDataFromText(text.data(), size - 1, kWanted[options & 7], (options & 8) != 0, false, &first) != kQsaOk)
    return 0;
  char* written = QsaMeasDataToText(first, nullptr);
  if (written) {
    QsaMeasData* back = nullptr;
    // Read back as a caller reads a file, normalised, asking for the space
    // the first reading gave: a channel written as zeros would turn a CMYK
    // set into CMY, and a known chart's ids would replace the set's own.
    QsaStatus status = QsaMeasDataFromText(written, std::strlen(written), first->colorSpace, true, false, &back);
    if (status != kQsaOk) std::fprintf(stderr, "%s\n", written);
    Check(status == kQsaOk, "written text does not read");
    CompareSets(first, back);
    CompareKeywords(first, back);
    Check((first->emission != nullptr) == (back->emission != nullptr), "emission set");
    if (first->emission) CompareSets(first->emission, back->emission);
    QsaMeasDataFree(back);
    QsaFreeMemory(written);
  }
  QsaMeasDataFree(first);
  return 0;
}
