/*
 * Builds the zero-separated filter text of the file dialogs. FilterText joins a kind's language
 * string with the patterns found by Patterns; QsaGetFileFilter hands out one such entry,
 * QsaBuildFileFilters strings several together and closes the list.
 */
#include "framework/platform/file_filters.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/string_tables.h"
#include "framework/platform/file_kinds.h"

namespace {

// The strings of the filter descriptions start here; kind k is this + 1 + k.
constexpr int32_t kFilterStringBase = 1001;
constexpr size_t kFilterSize = 512;

struct FixedFilter {
  int32_t kind;
  const char* shown;
  const char* patterns;
};

// Searched before the file-type table, so kind 1 offers both *.ps and *.eps although that table
// gives it only ps. Kinds 6, 33, 34 and -1 have no row there and depend on these.
constexpr FixedFilter kFixedFilters[] = {
    {0, "(*.tif *.tiff)", "*.tif;*.tiff"},
    {1, "(*.ps *.eps)", "*.ps;*.eps"},
    {24, "(*.ps *.eps)", "*.ps;*.eps"},
    {2, "(*.jpg *.jpeg)", "*.jpg;*.jpeg"},
    {4, "(*.icc *.icm)", "*.icc;*.icm"},
    {5, "(*.txt *.text)", "*.txt;*.text"},
    {6, "(*.tif *.tiff *.jpg *.jpeg *.png)", "*.tif;*.tiff;*.jpg;*.jpeg;*.png"},
    {15, "(*.png)", "*.png"},
    {25, "(*.exe *.cmd *.com *.bat)", "*.exe;*.cmd;*.com;*.bat"},
    {33, "(*.tif *.tiff *.jpg *.jpeg, *.sct, *.png, *.gif, *.bmp)", "*.tif;*.tiff;*.jpg;*.jpeg;*.sct;*.png;*.gif;*.bmp"},
    {34, "(*.txt *.text *.cxf)", "*.txt;*.text;*.cxf"},
    {-1, "(*.*)", "*.*"},
};

// The parenthesised text and the patterns of a kind; false without filter.
bool Patterns(int32_t kind, std::string* shown, std::string* patterns) {
  for (const FixedFilter& f : kFixedFilters) {
    if (f.kind != kind) continue;
    *shown = f.shown;
    *patterns = f.patterns;
    return true;
  }
  const char* extension = nullptr;
  if (kind < 0 || QsaFindFileKind(QsaFileKind(kind), &extension) != kQsaOk || !extension) return false;
  *shown = std::string("(*.") + extension + ")";
  *patterns = std::string("*.") + extension;
  return true;
}

// Description, terminator, patterns, terminator.
bool FilterText(int32_t kind, std::string* text) {
  std::string shown, patterns;
  if (!Patterns(kind, &shown, &patterns)) return false;
  // Kind 0 takes string 1001, kind 33 string 1034 and the all-files kind -1 string 1000.
  std::string description = std::string(QsaGetString(kFilterStringBase + kind)) + " " + shown;
  *text = description + '\0' + patterns + '\0';
  return true;
}

}  // namespace

QsaStatus QsaGetFileFilter(int32_t kind, char* buffer) {
  std::string text;
  if (!FilterText(kind, &text)) return kQsaNoFilterForKind;
  // The caller passes no size, so at most the 512 bytes the header asks for are written.
  if (text.size() > kFilterSize) text.resize(kFilterSize);
  std::memcpy(buffer, text.data(), text.size());
  return kQsaOk;
}

QsaStatus QsaBuildFileFilters(int32_t count, const int32_t* kinds, char* buffer, size_t size) {
  if (!kinds || !buffer) return kQsaBadArgument;
  std::string all;
  for (int32_t i = 0; i < count; ++i) {
    std::string text;
    if (FilterText(kinds[i], &text)) all += text;
  }
  // Follows the last entry's own zero, which makes the double zero that ends the list. It counts
  // towards size, and a list that is too long leaves the buffer unwritten.
  all += '\0';
  if (all.size() > size) return kQsaBadArgument;
  std::memcpy(buffer, all.data(), all.size());
  return kQsaOk;
}
