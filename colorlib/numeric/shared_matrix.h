#pragma once
// Matrices and vectors whose element buffer can be shared between objects
// by reference counting.  Elements are stored row-major; a vector is a
// matrix with one row.
//
// The shared counter: a positive count means the buffer belongs to the
// matrices that share it (count is their number, the last one frees it);
// a negative count means the buffer belongs to somebody else and -count
// matrices refer to it (only the counter is freed).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "framework/core/status.h"

// Status of the last matrix constructor that allocated on this thread:
// 0, or kQsaOutOfMemory.  Read it right after constructing.
extern thread_local int qsaMatrixLastStatus;

class qsaMatrixSize {
 public:
  virtual ~qsaMatrixSize() = default;
};

// Read access; the base of every matrix and vector.
template <typename T>
class qsaMatrixCtG : public qsaMatrixSize {
 public:
  qsaMatrixCtG() = default;
  qsaMatrixCtG(int32_t rows, int32_t cols) : qsaMatrixCtG(rows, cols, 0) {}
  // The capacity is raised to rows * cols when smaller.  Rows or columns of
  // 0 or less give an empty matrix.
  qsaMatrixCtG(int32_t rows, int32_t cols, int32_t capacity) {
    qsaMatrixLastStatus = kQsaOk;
    const int64_t needed = static_cast<int64_t>(rows) * cols;
    if (rows <= 0 || cols <= 0) return;
    const int64_t size = std::max<int64_t>(needed, capacity);
    if (size > std::numeric_limits<int32_t>::max()) {
      qsaMatrixLastStatus = kQsaOutOfMemory;
      return;
    }
    T* data = new (std::nothrow) T[static_cast<size_t>(size)]();
    auto* count = new (std::nothrow) int32_t(1);
    if (!data || !count) {
      delete[] data;
      delete count;
      qsaMatrixLastStatus = kQsaOutOfMemory;
      return;
    }
    rows_ = rows;
    cols_ = cols;
    capacity_ = static_cast<int32_t>(size);
    data_ = data;
    shareCount_ = count;
  }
  // Refers to rows * cols elements owned by the caller, who keeps them
  // alive while any matrix refers to them.
  qsaMatrixCtG(T* external, int32_t rows, int32_t cols) {
    qsaMatrixLastStatus = kQsaOk;
    if (!external || rows <= 0 || cols <= 0 ||
        static_cast<int64_t>(rows) * cols > std::numeric_limits<int32_t>::max()) {
      return;
    }
    shareCount_ = new (std::nothrow) int32_t(-1);
    if (!shareCount_) {
      qsaMatrixLastStatus = kQsaOutOfMemory;
      return;
    }
    rows_ = rows;
    cols_ = cols;
    capacity_ = rows * cols;
    data_ = external;
  }
  // Copies share the buffer.
  qsaMatrixCtG(const qsaMatrixCtG& other) { Share(other); }
  ~qsaMatrixCtG() override { Release(); }

  virtual qsaMatrixCtG& operator=(const qsaMatrixCtG& other) {
    if (this != &other) {
      Release();
      Share(other);
    }
    return *this;
  }

  // A deep copy.  A matrix that shares its buffer and already has the
  // right size is written in place, so its sharers see the new values.
  virtual QsaStatus CopyFrom(const qsaMatrixCtG& other) {
    if (this == &other) return kQsaOk;
    const QsaStatus status = Reserve(other.rows_, other.cols_, other.capacity_);
    if (status != kQsaOk) return status;
    for (int32_t i = 0; i < rows_; ++i) {
      for (int32_t j = 0; j < cols_; ++j) data_[i * cols_ + j] = other.data_[i * other.cols_ + j];
    }
    return kQsaOk;
  }

  // Lets go of the buffer and empties the matrix.
  void Release() {
    if (shareCount_) {
      if (*shareCount_ <= 0) {
        if (++*shareCount_ == 0) delete shareCount_;
      } else if (--*shareCount_ == 0) {
        delete[] data_;
        delete shareCount_;
      }
    }
    rows_ = cols_ = capacity_ = 0;
    data_ = nullptr;
    shareCount_ = nullptr;
  }

  // Changes the shape; reallocates (without keeping the contents) only
  // when the capacity is too small.  kQsaNullRecord when a shared buffer
  // would have to be reallocated; kQsaBadArgument for negative sizes.
  QsaStatus Resize(int32_t rows, int32_t cols) {
    if (rows < 0 || cols < 0) return kQsaBadArgument;
    const int64_t needed = static_cast<int64_t>(rows) * cols;
    if (capacity_ >= needed) {
      rows_ = rows;
      cols_ = cols;
      return kQsaOk;
    }
    if (Shared()) return kQsaNullRecord;
    return Reallocate(rows, cols, 0);
  }

  // Like Resize, with a capacity of exactly the requested size (raised to
  // rows * cols when smaller).
  QsaStatus Reserve(int32_t rows, int32_t cols, int32_t capacity) {
    if (rows < 0 || cols < 0 || capacity < 0) return kQsaBadArgument;
    const int64_t needed = std::max<int64_t>(static_cast<int64_t>(rows) * cols, capacity);
    if (needed == capacity_ && rows == rows_ && cols == cols_) return kQsaOk;
    if (Shared() && needed > 0) return kQsaNullRecord;
    if (needed == capacity_) {
      rows_ = rows;
      cols_ = cols;
      return kQsaOk;
    }
    if (needed > std::numeric_limits<int32_t>::max()) return kQsaOutOfMemory;
    return Reallocate(rows, cols, static_cast<int32_t>(needed));
  }

  // Resizes and copies rows * cols values in order.
  QsaStatus SetFromArray(const T* values, int32_t rows, int32_t cols) {
    const QsaStatus status = Resize(rows, cols);
    if (status == kQsaOk) std::copy(values, values + static_cast<int64_t>(rows) * cols, data_);
    return status;
  }

  int32_t Rows() const { return rows_; }
  int32_t Cols() const { return cols_; }
  int32_t Capacity() const { return capacity_; }
  const T* Data() const { return data_; }
  // The shared counter (see the top of this file); 0 for an empty matrix.
  int32_t ShareCount() const { return shareCount_ ? *shareCount_ : 0; }
  const T& operator()(int32_t i, int32_t j) const { return data_[i * cols_ + j]; }

 protected:
  T* MutableData() { return data_; }

 private:
  bool Shared() const { return shareCount_ && (*shareCount_ > 1 || *shareCount_ < -1); }

  void Share(const qsaMatrixCtG& other) {
    rows_ = other.rows_;
    cols_ = other.cols_;
    capacity_ = other.capacity_;
    data_ = other.data_;
    shareCount_ = other.shareCount_;
    if (shareCount_) {
      if (*shareCount_ < 0) {
        --*shareCount_;
      } else {
        ++*shareCount_;
      }
    }
  }

  // Builds a matrix of the new shape and takes its buffer; this matrix is
  // unchanged when the allocation fails.
  QsaStatus Reallocate(int32_t rows, int32_t cols, int32_t capacity) {
    qsaMatrixCtG fresh(rows, cols, capacity);
    if (qsaMatrixLastStatus != kQsaOk) return static_cast<QsaStatus>(qsaMatrixLastStatus);
    std::swap(rows_, fresh.rows_);
    std::swap(cols_, fresh.cols_);
    std::swap(capacity_, fresh.capacity_);
    std::swap(data_, fresh.data_);
    std::swap(shareCount_, fresh.shareCount_);
    return kQsaOk;  // fresh releases the old buffer
  }

  int32_t rows_ = 0;
  int32_t cols_ = 0;
  int32_t capacity_ = 0;
  T* data_ = nullptr;
  int32_t* shareCount_ = nullptr;
};

// Read and write access.
template <typename T>
class qsaMatrixG : public qsaMatrixCtG<T> {
 public:
  using qsaMatrixCtG<T>::qsaMatrixCtG;
  using qsaMatrixCtG<T>::operator();
  using qsaMatrixCtG<T>::Data;

  T* Data() { return this->MutableData(); }
  T& operator()(int32_t i, int32_t j) { return this->MutableData()[i * this->Cols() + j]; }
};

// A one-row matrix with read access by index.
template <typename T>
class qsaVectorCtG : public qsaMatrixCtG<T> {
 public:
  qsaVectorCtG() = default;
  explicit qsaVectorCtG(int32_t size) : qsaMatrixCtG<T>(1, size) {}

  int32_t Size() const { return this->Rows() == 0 ? 0 : this->Cols(); }
  const T& operator[](int32_t i) const { return this->Data()[i]; }
};

// A one-row matrix with read and write access by index.
template <typename T>
class qsaVectorG : public qsaMatrixG<T> {
 public:
  qsaVectorG() = default;
  explicit qsaVectorG(int32_t size) : qsaMatrixG<T>(1, size) {}

  using qsaMatrixG<T>::Resize;

  int32_t Size() const { return this->Rows() == 0 ? 0 : this->Cols(); }
  QsaStatus Resize(int32_t size) { return qsaMatrixG<T>::Resize(1, size); }
  const T& operator[](int32_t i) const { return this->Data()[i]; }
  T& operator[](int32_t i) { return this->Data()[i]; }
};
