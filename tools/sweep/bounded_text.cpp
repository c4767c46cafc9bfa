#include "tools/sweep/bounded_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr char kCutMark[] = "...\n";
constexpr size_t kCutMarkLength = sizeof kCutMark - 1;
}  // namespace

BoundedText::BoundedText(size_t capacity) : text_(capacity < kCutMarkLength + 1 ? kCutMarkLength + 1 : capacity, '\0') {}

void BoundedText::Clear() {
  length_ = 0;
  cut_ = false;
  text_[0] = '\0';
}

void BoundedText::Append(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed >= 0) {
    std::string line(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(&line[0], line.size(), format, args);
    AppendRaw(line.data(), static_cast<size_t>(needed));
  }
  va_end(args);
}

// Lines fill the text up to the room of the cut mark; the first line that
// does not fit puts the mark in, and nothing follows it.
void BoundedText::AppendRaw(const char* line, size_t length) {
  if (cut_) return;
  size_t room = text_.size() - 1 - kCutMarkLength;
  if (length_ + length > room) {
    std::memcpy(&text_[length_], kCutMark, kCutMarkLength);
    length_ += kCutMarkLength;
    cut_ = true;
  } else {
    std::memcpy(&text_[length_], line, length);
    length_ += length;
  }
  text_[length_] = '\0';
}
