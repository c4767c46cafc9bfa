// The library's reference-counted handle.  Several handles share one object
// created with new; the last one to go deletes it.  Dereferencing an empty
// handle throws NullPointerException instead of crashing.  The use count is
// atomic, so handles sharing one object may be copied and released on
// several threads.
#pragma once

#include <atomic>
#include <string>
#include <typeinfo>

#include "metrics/utilities/exceptions.h"

namespace Norvane {
namespace Utilities {
namespace Tools {

namespace Internals {
// Qualified name of a handle operator, as its trail lines show it.
inline std::string SmartPointerOperation(const std::type_info& type, const char* op) {
  return "Norvane::Utilities::Tools::SmartPointer<class " +
         Exceptions::ReadableTypeName(type) + ">::operator`" + op + "'";
}
}  // namespace Internals

template <class T>
class SmartPointer {
 public:
  SmartPointer() = default;
  explicit SmartPointer(T* pointer) {
    if (pointer) {
      count = new std::atomic<long>(1);
      object = pointer;
    }
  }
  SmartPointer(const SmartPointer& other) { Share(other); }
  SmartPointer& operator=(const SmartPointer& other) {
    if (this != &other && count != other.count) {
      Release();
      Share(other);
    }
    return *this;
  }
  ~SmartPointer() { Release(); }

  T* operator->() const { return &Dereference("->"); }
  T& operator*() const { return Dereference("*"); }

  bool IsNull() const { return object == nullptr; }
  // Number of handles sharing the object; 0 for an empty handle.
  long UseCount() const { return count ? count->load() : 0; }
  // True when both handles share one object (or are both empty).
  bool SharesWith(const SmartPointer& other) const { return count == other.count; }

 private:
  void Share(const SmartPointer& other) {
    if (other.count) {
      other.count->fetch_add(1);
      count = other.count;
      object = other.object;
    }
  }
  void Release() {
    if (count && count->fetch_sub(1) == 1) {
      delete object;
      delete count;
    }
    count = nullptr;
    object = nullptr;
  }
  // The empty case leaves with the operator's throw and handler lines.
  T& Dereference(const char* op) const {
    if (!object) {
      const std::string name = Internals::SmartPointerOperation(typeid(T), op);
      Exceptions::NullPointerException empty(
          object, Exceptions::FormatLocation("", name, __FILE__, __LINE__));
      empty.AddTrace(Exceptions::FormatLocation("", name, __FILE__, __LINE__));
      throw empty;
    }
    return *object;
  }

  std::atomic<long>* count = nullptr;
  T* object = nullptr;
};

}  // namespace Tools
}  // namespace Utilities
}  // namespace Norvane
