#pragma once
// Work arrays of the numerics: blocks from the suite's allocator that are
// released on every path out of a function.
#include <cstddef>

#include "framework/core/memory.h"

template <typename T>
class QsaWorkArray {
 public:
  explicit QsaWorkArray(size_t count)
      : data_(count > 0 ? static_cast<T*>(QsaAllocMemory(count * sizeof(T))) : nullptr),
        count_(data_ ? count : 0) {
    for (size_t i = 0; i < count_; ++i) data_[i] = T();
  }
  ~QsaWorkArray() {
    if (data_) QsaFreeMemory(data_);
  }
  QsaWorkArray(const QsaWorkArray&) = delete;
  QsaWorkArray& operator=(const QsaWorkArray&) = delete;

  // False when the block could not be allocated (or count was 0).
  explicit operator bool() const { return data_ != nullptr; }
  T* get() { return data_; }
  const T* get() const { return data_; }
  size_t size() const { return count_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  T* data_;
  size_t count_;
};
