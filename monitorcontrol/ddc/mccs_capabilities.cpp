#include "monitorcontrol/ddc/mccs_capabilities.h"

#include <cctype>
#include <cstring>

#include "monitorcontrol/ddc/vcp_table.h"

namespace {

// A view of the text without its terminating zero.
struct CapsText {
  const char* data;
  int size;
};

bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of the leading hexadecimal digits of up to count characters.
int16_t ReadHex(const char* p, int count) {
  int value = 0;
  for (int i = 0; i < count && HexValue(p[i]) >= 0; ++i) value = value * 16 + HexValue(p[i]);
  return static_cast<int16_t>(value);
}

// Position of the first case-blind match of word, tried while more than
// its length in characters remain; -1 when none.
int FindWord(CapsText text, const char* word) {
  const int n = static_cast<int>(std::strlen(word));
  for (int i = 0; text.size - i > n; ++i) {
    int k = 0;
    while (k < n && std::tolower(static_cast<unsigned char>(text.data[i + k])) == word[k]) ++k;
    if (k == n) return i;
  }
  return -1;
}

// Appends to a bounded list; false when the list is full.
bool Append(int16_t* list, int16_t* count, int room, int16_t value) {
  if (*count >= room) return false;
  list[(*count)++] = value;
  return true;
}

// Two hexadecimal digits per command code up to the next ")".
bool ReadCommands(CapsText text, int from, MccsCapabilities* caps) {
  bool fits = true;
  int i = from;
  while (i < text.size && text.data[i] != ')') {
    if (text.data[i] == ' ') {
      ++i;
      continue;
    }
    const int digits = (i + 1 < text.size && text.data[i + 1] != ')') ? 2 : 1;
    fits &= Append(caps->commands, &caps->commandCount, kMccsMaxCommands, ReadHex(text.data + i, digits));
    i += digits;
  }
  return fits;
}

// Position of the ")" that closes the "(" at open, -1 when the text ends first.
int MatchingParenthesis(CapsText text, int open) {
  int depth = 0;
  for (int i = open; i < text.size; ++i) {
    if (text.data[i] == '(') ++depth;
    if (text.data[i] == ')' && --depth == 0) return i;
  }
  return -1;
}

// The tokens between "(" at open and its partner at close: codes at level
// 1, colour preset values at level 2 behind code 0x14.
bool ReadVcpGroup(CapsText text, int open, int close, MccsCapabilities* caps) {
  bool fits = true;
  int depth = 0;
  int16_t lastCode = -1;
  for (int i = open; i < close; ++i) {
    const char c = text.data[i];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (!IsAlnum(c)) continue;
    const int digits = (i + 1 < close && IsAlnum(text.data[i + 1])) ? 2 : 1;
    const int16_t number = ReadHex(text.data + i, digits);
    i += digits - 1;
    if (depth == 1) {
      lastCode = number;
      fits &= Append(caps->vcpCodes, &caps->vcpCount, kMccsMaxVcpCodes, number);
    } else if (depth == 2 && lastCode == kVcpColorPresetCode) {
      fits &= Append(caps->presetValues, &caps->presetCount, kMccsMaxPresetValues, number);
    }
  }
  return fits;
}

// Everything after "vcpname(" to the end of the text, cut at the room.
bool ReadNameText(CapsText text, int from, MccsCapabilities* caps) {
  const int available = text.size - from;
  const int copied = available < kMccsNameTextSize - 1 ? available : kMccsNameTextSize - 1;
  std::memcpy(caps->nameText, text.data + from, static_cast<size_t>(copied));
  caps->nameText[copied] = '\0';
  return copied == available;
}

}  // namespace

int16_t ParseCapabilities(const char* text, int16_t length, MccsCapabilities* caps) {
  std::memset(caps, 0, sizeof(*caps));
  if (!text || length <= 0 || text[length - 1] != '\0') return kCapabilitiesInvalid;
  const CapsText all{text, length - 1};
  bool fits = true;
  const int cmds = FindWord(all, "cmds(");
  if (cmds >= 0) fits &= ReadCommands(all, cmds + 5, caps);
  const int vcp = FindWord(all, "vcp(");
  if (vcp < 0) return kCapabilitiesInvalid;
  const int close = MatchingParenthesis(all, vcp + 3);
  if (close < 0) return kCapabilitiesInvalid;
  fits &= ReadVcpGroup(all, vcp + 3, close, caps);
  const int name = FindWord(all, "vcpname(");
  if (name >= 0) fits &= ReadNameText(all, name + 8, caps);
  return fits ? kCapabilitiesParsed : kCapabilitiesOverlong;
}
