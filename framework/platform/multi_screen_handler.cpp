/*
 * Keeps a process-wide list of screens, filled by QsaAddScreenInfo and read through bounds-checked
 * index lookups. The TMultiScreenHandler methods work on that shared list: they turn an index into
 * a rectangle, number or name, or search for an index. Indexes run from 0 in the order of adding.
 */
#include "framework/platform/multi_screen_handler.h"

#include <vector>

using KesaString::Utilities::String;

namespace {

struct ScreenList {
  std::vector<QsaScreenInfo> entries;
  int32_t count = 0;
};

ScreenList& Screens() {
  static ScreenList list;
  return list;
}

}  // namespace

void QsaAddScreenInfo(const QsaScreenInfo& info) {
  ScreenList& list = Screens();
  // Entries grow by 5 default ones at a time, so count, not entries.size(), bounds the valid
  // screens. Growth may move them, which ends pointers obtained from QsaGetScreenInfo.
  if (list.count >= int32_t(list.entries.size())) list.entries.resize(list.entries.size() + 5);
  list.entries[list.count++] = info;
}

int32_t QsaGetScreenCount() { return Screens().count; }

const QsaScreenInfo* QsaGetScreenInfo(int32_t n) {
  if (n < 0 || n >= Screens().count) return nullptr;
  return &Screens().entries[n];
}

TMultiScreenHandler::~TMultiScreenHandler() = default;

void TMultiScreenHandler::GetScreenRect(QsaRect* rect, int32_t n) const {
  if (!rect) return;
  const QsaScreenInfo* info = QsaGetScreenInfo(n);
  *rect = info ? info->bounds : QsaRect{0, 0, 0, 0};
}

int32_t TMultiScreenHandler::GetScreenNumber(int32_t n) const {
  const QsaScreenInfo* info = QsaGetScreenInfo(n);
  return info ? info->number : 0;
}

void TMultiScreenHandler::GetScreenName(String* name, int32_t n) const {
  if (!name) return;
  const QsaScreenInfo* info = QsaGetScreenInfo(n);
  *name = info ? info->deviceName : String();
}

int32_t TMultiScreenHandler::FindScreenByName(const String& name) const {
  for (int32_t i = 0; i < QsaGetScreenCount(); ++i)
    if (QsaGetScreenInfo(i)->deviceName == name) return i;
  return 0;
}

int32_t TMultiScreenHandler::FindScreenByName(const char* name) const {
  return FindScreenByName(String(name));
}

// With equal numbers the screen added first wins; 0 also stands for no match.
int32_t TMultiScreenHandler::FindScreenByNumber(int32_t number) const {
  for (int32_t i = 0; i < QsaGetScreenCount(); ++i)
    if (QsaGetScreenInfo(i)->number == number) return i;
  return 0;
}
