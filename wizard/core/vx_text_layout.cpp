#include "wizard/core/vx_text_layout.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "framework/core/utf8_text.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

void AppendLine(std::string* result, const std::string& line) {
  if (!result->empty()) *result += '\n';
  *result += line;
}

// The paragraph's characters, each whole (UTF-8).
std::vector<std::string> CharacterUnits(const std::string& paragraph) {
  std::vector<std::string> units;
  for (size_t i = 0; i < paragraph.size();) {
    const size_t n = QsaTextCharacterLength(paragraph.c_str() + i);
    units.push_back(paragraph.substr(i, n));
    i += n;
  }
  return units;
}

// The separators a line may break after: blanks, and a path's ':', '/'
// and '\\'; the kind the paragraph has most of first.
std::string SeparatorsByUse(const std::string& paragraph) {
  std::string kinds = " \\/:";
  std::stable_sort(kinds.begin(), kinds.end(), [&](char a, char b) {
    return std::count(paragraph.begin(), paragraph.end(), a) > std::count(paragraph.begin(), paragraph.end(), b);
  });
  return kinds;
}

// A blank at the end of a line is not shown; a path's separator is.
std::string WithoutTrailingBlank(const std::string& line) {
  return !line.empty() && line.back() == ' ' ? line.substr(0, line.size() - 1) : line;
}

// The text cut after each separator of the first kind, each with its
// separator; a piece still too wide is cut at the next kinds, and at last
// between its characters, so that no piece is wider than a line.
void Cut(const std::string& text, const std::string& kinds, int32_t width, const VxTextMeasure& measure,
         std::vector<std::string>* pieces) {
  if (measure(WithoutTrailingBlank(text)).width < width) {
    pieces->push_back(text);
  } else if (kinds.empty()) {
    for (const std::string& character : CharacterUnits(text)) pieces->push_back(character);
  } else {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == kinds[0] || i + 1 == text.size()) {
        Cut(text.substr(start, i + 1 - start), kinds.substr(1), width, measure, pieces);
        start = i + 1;
      }
  }
}

// Fills lines with as many pieces as fit (Asian texts: characters).  A
// line broken at a blank loses it; one broken in a path keeps its ':', '/'
// or '\\' at its end, and a word or path too long for a line is broken
// inside, so that every character is shown within the width.
void WrapParagraph(const std::string& paragraph, int32_t width, const VxTextMeasure& measure, bool asian,
                   std::string* result) {
  std::vector<std::string> pieces;
  if (asian)
    pieces = CharacterUnits(paragraph);
  else
    Cut(paragraph, SeparatorsByUse(paragraph), width, measure, &pieces);
  std::string line;
  for (const std::string& piece : pieces) {
    if (!line.empty() && measure(WithoutTrailingBlank(line + piece)).width >= width) {
      AppendLine(result, WithoutTrailingBlank(line));
      line = piece;
    } else {
      line += piece;
    }
  }
  if (!line.empty()) AppendLine(result, WithoutTrailingBlank(line));
}

}  // namespace

std::vector<std::string> VxSplitLines(const std::string& text) { return Split(text, '\n'); }

std::string VxNormaliseLineBreaks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      result += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string VxWrapText(const std::string& text, int32_t width, const VxTextMeasure& measure, bool asian) {
  std::string result;
  for (const std::string& paragraph : VxSplitLines(text)) {
    if (measure(paragraph).width < width)
      AppendLine(&result, paragraph);
    else
      WrapParagraph(paragraph, width, measure, asian, &result);
  }
  return result;
}

namespace {

// The characters of a line less `removed` of them from its middle, "..."
// in their place.
std::string WithoutMiddle(const std::vector<std::string>& units, size_t removed) {
  const size_t kept = units.size() - removed, head = kept / 2;  // the end (a file name) keeps the odd one
  std::string result;
  for (size_t i = 0; i < head; ++i) result += units[i];
  result += "...";
  for (size_t i = units.size() - (kept - head); i < units.size(); ++i) result += units[i];
  return result;
}

// The characters less the fewest from their middle that make a text
// `fits` takes (the texts get shorter as more go), "..." in their place;
// "..." alone where none do.  Whole characters go, a multi-byte one never
// halved.
std::string ShortestMiddleCut(const std::vector<std::string>& units,
                              const std::function<bool(const std::string&)>& fits) {
  size_t low = 1, high = units.size();
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (fits(WithoutMiddle(units, middle)))
      high = middle;
    else
      low = middle + 1;
  }
  return WithoutMiddle(units, low);
}

// A folder as its parts that a text about a file keeps: its start up to
// its first separator after a name (the drive "C:\", a share's server),
// its last folder with the separator before it, and what lies between,
// which gives way first.
struct FolderParts {
  std::string head, inner, tail;
};

FolderParts SplitFolder(const std::string& folder) {
  const size_t named = folder.find_first_not_of("\\/");
  const size_t first = named == std::string::npos ? std::string::npos : folder.find_first_of("\\/", named);
  if (first == std::string::npos) return {folder, "", ""};
  const size_t headEnd = first + 1, last = folder.find_last_of("\\/");
  const size_t tailStart = last == std::string::npos || last < headEnd ? headEnd : last;
  return {folder.substr(0, headEnd), folder.substr(headEnd, tailStart - headEnd), folder.substr(tailStart)};
}

}  // namespace

std::string VxElideMiddle(const std::string& line, int32_t width, const VxTextMeasure& measure) {
  if (line.empty() || measure(line).width <= width) return line;
  return ShortestMiddleCut(CharacterUnits(line), [&](const std::string& cut) { return measure(cut).width <= width; });
}

std::string VxFitFileText(const std::string& name, const std::string& folder,
                          const std::function<std::string(const std::string& name, const std::string& folder)>& compose,
                          const std::function<bool(const std::string& text)>& fits) {
  const std::string whole = compose(name, folder);
  if (fits(whole)) return whole;
  const FolderParts parts = SplitFolder(folder);
  const std::string least = parts.inner.empty() ? folder : parts.head + "..." + parts.tail;
  if (!parts.inner.empty() && fits(compose(name, least))) {
    const auto withFolder = [&](const std::string& cut) { return fits(compose(name, parts.head + cut + parts.tail)); };
    return compose(name, parts.head + ShortestMiddleCut(CharacterUnits(parts.inner), withFolder) + parts.tail);
  }
  // The folder's drive and last folder stay: the name gives way first.
  if (!name.empty() && fits(compose("...", least))) {
    const auto withName = [&](const std::string& cut) { return fits(compose(cut, least)); };
    return compose(ShortestMiddleCut(CharacterUnits(name), withName), least);
  }
  const std::string noFolder = folder.empty() ? "" : "...";
  if (name.empty()) return compose(name, noFolder);
  const auto withName = [&](const std::string& cut) { return fits(compose(cut, noFolder)); };
  return compose(ShortestMiddleCut(CharacterUnits(name), withName), noFolder);
}

int32_t VxMeasureLines(const std::string& text, const VxTextMeasure& measure, QsaRect* out) {
  std::vector<std::string> lines = VxSplitLines(text);
  int32_t widest = 0, height = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    VxTextSize size = lines[i].empty() ? VxTextSize{0, measure(" ").height} : measure(lines[i]);
    widest = std::max(widest, size.width);
    height += size.height + (i > 0 ? 2 : 0);
  }
  if (out) *out = QsaRect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(widest)};
  return static_cast<int32_t>(lines.size());
}

int32_t VxTextTop(const QsaRect& rect, int32_t flags, int32_t lines, int32_t h, int16_t positionV) {
  bool wrap = (flags & kVxTextWrap) != 0;
  // The block's height counts a full line step between lines.
  int32_t block = wrap && lines > 0 ? lines * h + (lines - 1) * (h + 2) : h;
  if (flags & kVxTextBottom) {
    int32_t top = rect.bottom - block;
    return wrap ? std::max<int32_t>(top, rect.top) : top;
  }
  if (flags & kVxTextMiddle) {
    int32_t top = rect.top + (rect.bottom - rect.top - block) / 2;
    return wrap ? std::max<int32_t>(top, rect.top) : top;
  }
  return (flags & kVxTextAtPosition) ? rect.top + positionV : rect.top;
}

int32_t VxLineLeft(const QsaRect& rect, int32_t flags, int32_t w, int16_t positionH) {
  if (flags & kVxTextRight) return std::max<int32_t>(rect.right - w, rect.left);
  if (flags & kVxTextCentred) return std::max<int32_t>(rect.left + (rect.right - rect.left - w) / 2, rect.left);
  return (flags & kVxTextAtPosition) ? rect.left + positionH : rect.left;
}

QsaRect VxNarrowedForScrollBar(const QsaRect& initial) {
  QsaRect narrowed = initial;
  narrowed.right = static_cast<int16_t>(initial.right - kVxScrollBarSpace);
  return narrowed;
}

QsaRect VxScrollBarRect(const QsaRect& narrowed) {
  return QsaRect{narrowed.top, narrowed.right, narrowed.bottom, static_cast<int16_t>(narrowed.right + 15)};
}
