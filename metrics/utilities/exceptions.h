// The traceable exception family of the utility and colour-metrics
// libraries.  Every member is a standard exception (what() gives its plain
// message) and carries a trail of location lines: where it was raised, then
// one line per library operation it left on its way out.
#pragma once

#include <exception>
#include <iosfwd>
#include <list>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace Norvane {
namespace Utilities {
namespace Exceptions {

// The platform's readable (demangled) name of a type.
std::string ReadableTypeName(const std::type_info& type);

// The cause part of a traceable exception; nothing in the library attaches
// one, but copies keep what they were given.
class Cause : public std::exception {
 public:
  Cause() = default;
  const char* what() const noexcept override { return message.c_str(); }
  bool IsEmpty() const { return empty; }

  const std::type_info* type = nullptr;
  std::list<std::string> trace;
  std::string message;
  bool empty = true;
};

class TraceableException {
 public:
  virtual ~TraceableException() = default;
  virtual const char* what() const noexcept = 0;

  void AddTrace(const std::string& line) { trace.push_back(line); }
  std::ostream& PrintTrace(std::ostream& out) const;
  const std::list<std::string>& GetTrace() const { return trace; }

 protected:
  explicit TraceableException(const std::string& location) : trace{location} {}

 private:
  std::list<std::string> trace;
  Cause cause;
};

class TraceableExceptionAdapter : public TraceableException {
 public:
  const char* what() const noexcept override { return GetStandardMessage(); }
  virtual const char* GetStandardMessage() const noexcept = 0;

 protected:
  using TraceableException::TraceableException;
};

template <class E>
class StdExceptionAdapter : public E {
 public:
  const char* what() const noexcept override { return GetFullMessage(); }
  virtual const char* GetFullMessage() const noexcept = 0;

 protected:
  using E::E;
  StdExceptionAdapter() = default;
};

bool IsTraceEnabled();
// Switches the rendering of the trail into what(); off at program start.
void SetTraceEnabled(bool enabled);

// One location line: scope "::" operation "(): " path ":" line, the path cut
// to start at its last "\src\" when it has one.
std::string FormatLocation(const std::string& scope, const std::string& operation,
                           const std::string& sourcePath, int line);

namespace Internals {
// The plain message of a standard exception, read without virtual dispatch;
// the three kinds without a message have fixed texts.
template <class E>
const char* PlainMessage(const E* self) noexcept { return self->E::what(); }
inline const char* PlainMessage(const std::bad_alloc*) noexcept { return "bad allocation"; }
inline const char* PlainMessage(const std::bad_cast*) noexcept { return "bad cast"; }
inline const char* PlainMessage(const std::bad_typeid*) noexcept { return "bad typeid"; }
// The plain message followed by the rendered trail.
std::string ComposeFullMessage(const char* plain, const TraceableException& traced);
}  // namespace Internals

template <class E>
class ExceptionAdapter : public StdExceptionAdapter<E>, public TraceableExceptionAdapter {
 public:
  ExceptionAdapter(const std::string& message, const std::string& location)
      : StdExceptionAdapter<E>(message), TraceableExceptionAdapter(location) {}
  explicit ExceptionAdapter(const std::string& location) : TraceableExceptionAdapter(location) {}

  const char* what() const noexcept override { return Compose(); }
  const char* GetFullMessage() const noexcept override { return Compose(); }
  const char* GetStandardMessage() const noexcept override {
    return Internals::PlainMessage(static_cast<const E*>(this));
  }

 private:
  const char* Compose() const noexcept {
    if (!IsTraceEnabled()) return GetStandardMessage();
    try {
      fullText = Internals::ComposeFullMessage(GetStandardMessage(), *this);
      return fullText.c_str();
    } catch (...) {
      return GetStandardMessage();
    }
  }

  mutable std::string fullText;
};

// The named members: each adds only its constructors and its own type.
#define NORVANE_NAMED_EXCEPTION(Name, Base, BaseName) \
  class Name : public Base {                          \
   public:                                            \
    using BaseName::BaseName;                         \
  }

NORVANE_NAMED_EXCEPTION(LogicException, ExceptionAdapter<std::logic_error>, ExceptionAdapter);
NORVANE_NAMED_EXCEPTION(DomainException, ExceptionAdapter<std::domain_error>, ExceptionAdapter);
NORVANE_NAMED_EXCEPTION(InvalidArgumentException, ExceptionAdapter<std::invalid_argument>, ExceptionAdapter);
NORVANE_NAMED_EXCEPTION(LengthException, ExceptionAdapter<std::length_error>, ExceptionAdapter);
NORVANE_NAMED_EXCEPTION(OutOfRangeException, ExceptionAdapter<std::out_of_range>, ExceptionAdapter);
NORVANE_NAMED_EXCEPTION(RuntimeException, ExceptionAdapter<std::runtime_error>, ExceptionAdapter);
NORVANE_NAMED_EXCEPTION(OverflowException, ExceptionAdapter<std::overflow_error>, ExceptionAdapter);
NORVANE_NAMED_EXCEPTION(UnderflowException, ExceptionAdapter<std::underflow_error>, ExceptionAdapter);
NORVANE_NAMED_EXCEPTION(RangeException, ExceptionAdapter<std::range_error>, ExceptionAdapter);
NORVANE_NAMED_EXCEPTION(BadAllocException, ExceptionAdapter<std::bad_alloc>, ExceptionAdapter);
NORVANE_NAMED_EXCEPTION(BadCastException, ExceptionAdapter<std::bad_cast>, ExceptionAdapter);
NORVANE_NAMED_EXCEPTION(BadTypeidException, ExceptionAdapter<std::bad_typeid>, ExceptionAdapter);
NORVANE_NAMED_EXCEPTION(ResourceException, RuntimeException, RuntimeException);
NORVANE_NAMED_EXCEPTION(ResourceNotAvailableException, ResourceException, ResourceException);

// Raised by the handles of the library when they hold no object.
class NullPointerException : public RuntimeException {
 public:
  template <class T>
  NullPointerException(const T* /*pointer*/, const std::string& location)
      : RuntimeException("accessed null pointer (" + ReadableTypeName(typeid(T)) + ")", location) {}
};

// Throws the family member matching the exact run-time type of a caught
// standard exception.
[[noreturn]] void ThrowAsTraceable(const std::exception& caught, const std::string& location);

}  // namespace Exceptions
}  // namespace Utilities
}  // namespace Norvane

// Each library operation that can fail runs its body between
// NORVANE_BEGIN("qualified::Name") and NORVANE_END: a family member passing
// through receives the operation's location line, another standard exception
// becomes its family member, anything else a RuntimeException.
#define NORVANE_LOCATION() \
  ::Norvane::Utilities::Exceptions::FormatLocation("", norvaneOperation, __FILE__, __LINE__)

#define NORVANE_BEGIN(name)                  \
  static const char* const norvaneOperation = name; \
  try {

#define NORVANE_END                                                                 \
  }                                                                                 \
  catch (::Norvane::Utilities::Exceptions::TraceableException & traced) {           \
    traced.AddTrace(NORVANE_LOCATION());                                            \
    throw;                                                                          \
  }                                                                                 \
  catch (const std::exception& standard) {                                          \
    ::Norvane::Utilities::Exceptions::ThrowAsTraceable(standard, NORVANE_LOCATION()); \
  }                                                                                 \
  catch (...) {                                                                     \
    throw ::Norvane::Utilities::Exceptions::RuntimeException("unkown exception caught", \
                                                             NORVANE_LOCATION());  \
  }

// Raises a family member with the location of the throw statement.
#define NORVANE_THROW(Type, message) throw Type(message, NORVANE_LOCATION())
