#pragma once
// A text of fixed capacity to which formatted lines are appended.  A line
// that no longer fits is dropped, and the text then ends with one "...\n"
// so that a reader sees it was cut; the text is always zero-terminated.
#include <cstddef>
#include <vector>

class BoundedText {
 public:
  explicit BoundedText(size_t capacity);

  void Clear();
  void Append(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  const char* Text() const { return text_.data(); }
  size_t Length() const { return length_; }
  bool WasCut() const { return cut_; }

 private:
  void AppendRaw(const char* line, size_t length);

  std::vector<char> text_;
  size_t length_ = 0;
  bool cut_ = false;
};
