/*
 * Proposes names for new profiles and removes forbidden characters from typed ones. MakeName takes
 * today's date, lets NextNumber look up the day's counter and joins the parts. NextNumber also
 * leaves the new counter in the object, and Commit writes it to the preferences; until then,
 * repeated proposals on one day get the same number.
 */
#include "wizard/core/vx_profile_namer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/platform_services.h"
#include "framework/core/property_tree.h"
#include "framework/platform/text_utils.h"
#include "wizard/core/vx_multi_screen_handler.h"

namespace {

void CopyText(char* destination, size_t size, const std::string& text) {
  std::snprintf(destination, size, "%s", text.c_str());
}

}  // namespace

size_t VxForbiddenNameCharacterAt(const std::string& text) {
  for (size_t at = 0; at < text.size(); ++at)
    if (QsaIsReservedFileNameChar(static_cast<unsigned char>(text[at]))) return at;
  return std::string::npos;
}

bool VxRemoveForbiddenNameCharacter(std::string* text, size_t* caret) {
  const size_t at = VxForbiddenNameCharacterAt(*text);
  if (at == std::string::npos) return false;
  text->erase(at, 1);
  // With "a:b" and the caret at 3, the text becomes "ab" and the caret 2; a caret at 1 stays.
  if (caret && *caret > at) --*caret;
  return true;
}

// The empty key also makes Commit do nothing.
void TVxProfileNamer::Clear() { name[0] = preferenceKey[0] = preferenceValue[0] = 0; }

void TVxProfileNamer::TodayText(char* buffer, size_t size) {
  QsaDateTime now{};
  QsaGetCurrentDateTime(&now);
  char date[256] = {};
  QsaFormatDate(&now, date);
  for (char* c = date; *c; ++c)
    if (QsaIsReservedFileNameChar(static_cast<unsigned char>(*c))) *c = '-';
  CopyText(buffer, size, date);
}

int32_t TVxProfileNamer::NextNumber(const char* base, const char* extension, const char* date) {
  std::string key = base;
  if (extension && *extension) key = key + "." + extension;
  const std::string stored = QsaGetStringProperty(VxGetPreferences(), key.c_str(), "");
  const size_t dateLength = std::strlen(date);
  // The stored text must be the same date followed at once by "_" and a number: "<date>_4" gives
  // 5, while another date or an empty entry starts again at 1.
  int32_t number = 1, last = 0;
  if (stored.compare(0, dateLength, date) == 0 && std::sscanf(stored.c_str() + dateLength, "_%d", &last) == 1)
    number = last + 1;
  CopyText(preferenceKey, sizeof preferenceKey, key);
  CopyText(preferenceValue, sizeof preferenceValue, std::string(date) + "_" + std::to_string(number));
  return number;
}

const char* TVxProfileNamer::MakeName(const char* base, const char* extension) {
  char date[101] = {};
  TodayText(date, sizeof date);
  std::string made = std::string(base) + "_" + date + "_" + std::to_string(NextNumber(base, extension, date));
  if (extension && *extension) made = made + "." + extension;
  CopyText(name, sizeof name, made);
  // Points into this object, so the next MakeName overwrites the text.
  return name;
}

void TVxProfileNamer::Commit() const {
  if (preferenceKey[0]) QsaSetStringProperty(VxGetPreferences(), preferenceKey, preferenceValue);
}
