/*
 * Holds the working parts behind the exception family: the switch for trails in what(), the text
 * of location lines and trails, and the conversion of standard exceptions. ThrowAsTraceable starts
 * a new trail at the first library operation a standard exception leaves; operations further out
 * append their lines, and PrintTrace writes them in that order.
 */
#include "metrics/utilities/exceptions.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <typeindex>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace Norvane {
namespace Utilities {
namespace Exceptions {

namespace {
// Relaxed access suffices because no other data is published through this flag.
std::atomic<bool> traceEnabled{false};
}  // namespace

std::string ReadableTypeName(const std::type_info& type) {
#if defined(__GNUG__)
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  if (status == 0 && name) return name.get();
#endif
  return type.name();
}

bool IsTraceEnabled() { return traceEnabled.load(std::memory_order_relaxed); }

void SetTraceEnabled(bool enabled) { traceEnabled.store(enabled, std::memory_order_relaxed); }

std::string FormatLocation(const std::string& scope, const std::string& operation,
                           const std::string& sourcePath, int line) {
  // The cut keeps the separator: "C:\w\src\a.cpp" becomes "\src\a.cpp". Paths with forward slashes
  // stay whole.
  const std::string::size_type src = sourcePath.rfind("\\src\\");
  const std::string kept = src == std::string::npos ? sourcePath : sourcePath.substr(src);
  std::ostringstream out;
  out << scope << "::" << operation << "(): " << kept << ":" << line;
  return out.str();
}

std::ostream& TraceableException::PrintTrace(std::ostream& out) const {
  bool first = true;
  for (const std::string& line : trace) {
    // The newline goes before each later line, not after it, so a trail without a cause ends
    // without one.
    if (!first && !line.empty()) out << "\n\t" << line;
    if (first && !line.empty()) out << "\t" << line;
    first = false;
  }
  if (!cause.IsEmpty()) {
    out << "\ncaused by: " << (cause.type ? ReadableTypeName(*cause.type) : std::string())
        << ": " << cause.message << "\n";
    for (const std::string& line : cause.trace) {
      if (!line.empty()) out << "\t" << line << "\n";
    }
  }
  return out;
}

namespace Internals {
// The caller passes the plain text because traced.what() would lead back here through Compose and
// recurse.
std::string ComposeFullMessage(const char* plain, const TraceableException& traced) {
  std::ostringstream out;
  out << plain << "\n";
  traced.PrintTrace(out);
  return out.str();
}
}  // namespace Internals

void ThrowAsTraceable(const std::exception& caught, const std::string& location) {
  // typeid on the reference gives the run-time type, and the comparisons are exact. A derived type
  // such as std::system_error therefore matches none of them and reaches the last throw, which
  // puts its type name before the message.
  const std::type_index type(typeid(caught));
  const std::string message = caught.what();
  if (type == typeid(std::runtime_error)) throw RuntimeException(message, location);
  if (type == typeid(std::overflow_error)) throw OverflowException(message, location);
  if (type == typeid(std::underflow_error)) throw UnderflowException(message, location);
  if (type == typeid(std::range_error)) throw RangeException(message, location);
  if (type == typeid(std::logic_error)) throw LogicException(message, location);
  if (type == typeid(std::domain_error)) throw DomainException(message, location);
  if (type == typeid(std::invalid_argument)) throw InvalidArgumentException(message, location);
  if (type == typeid(std::length_error)) throw LengthException(message, location);
  if (type == typeid(std::out_of_range)) throw OutOfRangeException(message, location);
  // These three take only a location; their message is the fixed text from PlainMessage, and the
  // caught one is dropped.
  if (type == typeid(std::bad_alloc)) throw BadAllocException(location);
  if (type == typeid(std::bad_typeid)) throw BadTypeidException(location);
  if (type == typeid(std::bad_cast)) throw BadCastException(location);
  throw RuntimeException(ReadableTypeName(typeid(caught)) + " " + message, location);
}

}  // namespace Exceptions
}  // namespace Utilities
}  // namespace Norvane
