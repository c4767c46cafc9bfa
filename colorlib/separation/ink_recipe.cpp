// Colorant spectra from ink files: recipe texts of a colour formulation
// program, and CXF files through an outside component.
#include <cstdio>
#include <cstring>

#include "colorlib/measure/cxf_import.h"
#include "colorlib/separation/colorant_list.h"
#include "framework/platform/c_files.h"
#include "framework/platform/file_kinds.h"
#include "framework/platform/plain_numbers.h"
#include "framework/platform/special_file.h"

namespace {

// fgets takes at most 1023 characters, so the rest of a longer line is handled as a line of its
// own.
constexpr int kLineSize = 1024;

// What the last "ID" line said the following remission belongs to.
enum RecipeKind : int {
  // The numeric order matters: at a plain "ID" line kinds 1 to 4 lead to kLaterEntry, and kinds
  // from 5 on lead to kIgnored.
  kNone = 0,
  kFirstEntry = 1,
  kTargetOnBlack = 2,
  kRecipeMeasured = 3,
  kRecipeOnBlackMeasured = 4,
  kLaterEntry = 5,
  kRecipeOnBlackCalculated = 6,
  kPaperEntry = 7,
  kSecondPaperEntry = 8,
  kIgnored = 1000,
};

enum Section : int { kMeasValue = 0, kMeasValuePaper = 1, kOtherSection = 2 };

// The 36 numbers after the first '=' of the line; false unless exactly
// 36 could be read.
bool ReadRemission(const char* line, double* values) {
  const char* p = std::strchr(line, '=');
  if (!p) return false;
  ++p;
  // A failure can leave values partly filled, so the caller reads into a scratch array and copies
  // only complete spectra.
  for (int i = 0; i < kQsaSpectrumBands; ++i)
    if (!QsaReadPlainNumber(p, &values[i], &p)) return false;
  return true;
}

// The text of an "ID" line from its fifth character, without its last one.
void IdText(const char* line, char* out, size_t size) {
  out[0] = 0;
  const size_t length = std::strlen(line);
  if (length <= 5) return;
  // A line of 8 characters such as ID="Red" yields the 3 characters from the fifth on, Red.
  std::snprintf(out, size, "%.*s", static_cast<int>(length - 5), line + 4);
}

}  // namespace

QsaStatus QsaReadInkRecipe(const char* path, TColorant* colorant) {
  if (!colorant) return kQsaBadArgument;
  // Cleared before the file is opened, so the earlier content is not kept when opening fails.
  colorant->Clear();
  FILE* file = nullptr;
  if (QsaOpenFile(path, kQsaFileRead, &file) != kQsaOk) return kQsaNoOpenFile;
  int section = kOtherSection, kind = kNone, quality = 0;
  bool haveInk = false, haveOnBlack = false;
  double ink[kQsaSpectrumBands] = {}, onBlack[kQsaSpectrumBands] = {};
  char line[kLineSize];
  while (std::fgets(line, sizeof line, file)) {
    line[std::strcspn(line, "\r\n")] = 0;
    if (std::strstr(line, "Remission=")) {
      double values[kQsaSpectrumBands];
      if (!ReadRemission(line, values)) continue;
      // The best source wins, whatever the order in the file: a first entry counts 1, a later
      // entry 10 and a measured recipe 100. A later entry replaces a first one but not a measured
      // recipe, while a measured recipe replaces anything, even an earlier measured one.
      if (kind == kRecipeMeasured || (kind == kLaterEntry && quality < 10) || (kind == kFirstEntry && !haveInk)) {
        std::memcpy(ink, values, sizeof ink);
        haveInk = true;
        quality = kind == kRecipeMeasured ? 100 : kind == kLaterEntry ? 10 : 1;
      } else if (kind == kPaperEntry) {
        std::memcpy(onBlack, values, sizeof onBlack);
        haveOnBlack = true;
      }
    } else if (std::strstr(line, "ID")) {
      if (std::strstr(line, "Target color on black substrate")) {
        kind = kTargetOnBlack;
      } else if (std::strstr(line, "Recipe: measured")) {
        kind = kRecipeMeasured;
      } else if (std::strstr(line, "Recipe on black substrate: measured")) {
        kind = kRecipeOnBlackMeasured;
      } else if (std::strstr(line, "Recipe on black substrate: calculated")) {
        kind = kRecipeOnBlackCalculated;
      } else if (kind != kNone && section == kMeasValuePaper) {
        // Needs an earlier "ID" line; without one, even an entry in the paper section becomes the
        // first entry. Successive paper entries alternate between the two kinds, and only
        // kPaperEntry supplies the on-black spectrum.
        kind = kind == kPaperEntry ? kSecondPaperEntry : kPaperEntry;
      } else {
        kind = kind == kNone ? kFirstEntry : kind < kLaterEntry ? kLaterEntry : kIgnored;
      }
      char name[kQsaInkNameSize];
      IdText(line, name, sizeof name);
      // The ink name comes from the first entry even when a later one supplies the spectrum.
      if (kind == kFirstEntry && name[0]) colorant->SetInkName(name);
      if (kind == kPaperEntry && name[0]) colorant->SetPaperName(name);
    } else if (line[0] == '[' || (line[0] && line[1] == '[')) {
      // Any other section heading ends the paper section.
      section = std::strstr(line, "[MeasValue]")        ? kMeasValue
                : std::strstr(line, "[MeasValuePaper]") ? kMeasValuePaper
                                                         : kOtherSection;
    }
  }
  QsaCloseFile(file);
  if (haveInk) colorant->SetInkSpectrum(ink);
  if (haveOnBlack) colorant->SetPaperSpectrum(onBlack);
  // Names and a single spectrum that were found stay in the colorant even when this reports
  // failure.
  return haveInk && haveOnBlack ? kQsaOk : kQsaBadArgument;
}

QsaStatus QsaReadInkFile(const char* path, TColorant* colorant) {
  QsaFileKind kind = kQsaKindNone;
  const QsaStatus status = QsaDetectFileKind(path, &kind);
  if (status == kQsaOk && kind == kQsaKindCxf) return QsaCXFReadInkFile(path, colorant);
  // Also taken when the kind cannot be detected, so a file that cannot be opened gets its status
  // from the recipe reader.
  return QsaReadInkRecipe(path, colorant);
}
