/*
 * Pins down how exceptions are translated, traced and rendered. What a body throws between
 * NORVANE_BEGIN and NORVANE_END leaves as a library exception, and the handlers of each operation
 * it passes add one location to its trail. SetTraceEnabled decides whether what() shows that
 * trail, so tests that need it hold a TraceSwitch for a limited scope, and the others count on the
 * switch being off.
 */
#include "metrics/utilities/exceptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Norvane::Utilities::Exceptions;

// Runs a body under the library's handler sequence, as every library
// operation does.
template <class Body>
void Operation(Body body) {
  NORVANE_BEGIN("Test::Operation")
  body();
  NORVANE_END
}

std::vector<std::string> Lines(const TraceableException& e) {
  return std::vector<std::string>(e.GetTrace().begin(), e.GetTrace().end());
}

// The destructor switches tracing off and does not restore an earlier state, so two of these must
// not be nested.
class TraceSwitch {
 public:
  explicit TraceSwitch(bool on) { SetTraceEnabled(on); }
  ~TraceSwitch() { SetTraceEnabled(false); }
};

TEST(Exceptions, StandardExceptionsBecomeTheirFamilyMember) {
  try {
    Operation([] { throw std::length_error("x"); });
    FAIL();
  } catch (const LengthException& e) {
    EXPECT_STREQ(e.what(), "x");
    ASSERT_EQ(Lines(e).size(), 1u);
    // rfind with position 0 tests for a prefix; the file and line behind it are left open.
    EXPECT_EQ(Lines(e)[0].rfind("::Test::Operation(): ", 0), 0u);
  }
  try {
    Operation([] { throw std::bad_alloc(); });
    FAIL();
  } catch (const BadAllocException& e) {
    EXPECT_STREQ(e.what(), "bad allocation");
  }
  try {
    Operation([] { throw std::out_of_range("pos"); });
    FAIL();
  } catch (const OutOfRangeException& e) {
    EXPECT_STREQ(e.what(), "pos");
  }
}

// Derives from std::runtime_error, yet the expected message starts with the type's name, unlike
// the standard exceptions above, whose text arrives unchanged.
struct DerivedFailure : std::runtime_error {
  DerivedFailure() : std::runtime_error("derived") {}
};

TEST(Exceptions, UnlistedTypesAndNonExceptionsBecomeRuntimeExceptions) {
  try {
    Operation([] { throw DerivedFailure(); });
    FAIL();
  } catch (const RuntimeException& e) {
    EXPECT_EQ(std::string(e.what()), ReadableTypeName(typeid(DerivedFailure)) + " derived");
  }
  try {
    Operation([] { throw 7; });
    FAIL();
  } catch (const RuntimeException& e) {
    EXPECT_STREQ(e.what(), "unkown exception caught");
    EXPECT_EQ(Lines(e).size(), 1u);
  }
}

// Two library operations, one calling the other; the lines of the throw
// statement and of the handlers are taken relative to kRaiseLine.
constexpr int kRaiseLine = __LINE__ + 3;
void Raise() {
  NORVANE_BEGIN("Test::Raise")
  NORVANE_THROW(RangeException, "inner");
  NORVANE_END
}
void Caller() {
  NORVANE_BEGIN("Test::Caller")
  Raise();
  NORVANE_END
}

TEST(Exceptions, FamilyMembersCollectOneLinePerOperation) {
  const std::string file = __FILE__;
  // kRaiseLine is the NORVANE_THROW line, kRaiseLine + 1 is Raise's NORVANE_END and kRaiseLine + 6
  // is Caller's. Adding or removing a line between the constant and the end of Caller, even a
  // comment, breaks these offsets.
  auto at = [&](const std::string& operation, int line) {
    return "::" + operation + "(): " + file + ":" + std::to_string(line);
  };
  // Where it was raised and the handler of that operation, then the caller's.
  const std::vector<std::string> expected = {at("Test::Raise", kRaiseLine), at("Test::Raise", kRaiseLine + 1),
                                             at("Test::Caller", kRaiseLine + 6)};
  try {
    Caller();
    FAIL();
  } catch (const RangeException& e) {
    EXPECT_EQ(Lines(e), expected);
    EXPECT_STREQ(e.what(), "inner");
    // The text is chosen when what() is called, so an exception already caught changes with the
    // switch.
    TraceSwitch on(true);
    EXPECT_EQ(std::string(e.what()),
              "inner\n\t" + expected[0] + "\n\t" + expected[1] + "\n\t" + expected[2]);
  }
}

TEST(Exceptions, TraceRenderingFollowsTheSwitch) {
  const std::string raised = FormatLocation("", "X", "C:\\build\\src\\x.cpp", 10);
  EXPECT_EQ(raised, "::X(): \\src\\x.cpp:10");
  EXPECT_EQ(FormatLocation("S", "X", "/home/x.cpp", 3), "S::X(): /home/x.cpp:3");

  RuntimeException e("message", raised);
  e.AddTrace(FormatLocation("", "X", "C:\\build\\src\\x.cpp", 15));
  EXPECT_STREQ(e.what(), "message");
  {
    TraceSwitch on(true);
    EXPECT_EQ(std::string(e.what()), "message\n\t::X(): \\src\\x.cpp:10\n\t::X(): \\src\\x.cpp:15");
    EXPECT_STREQ(e.GetStandardMessage(), "message");
  }
  EXPECT_STREQ(e.what(), "message");
}

TEST(Exceptions, AnEmptyFirstLocationIsSkipped) {
  // The empty location must not leave a blank entry in the trail, which PrintTrace writes without
  // the message and with the switch off.
  ResourceNotAvailableException e("gone", "");
  e.AddTrace("::Y(): y.cpp:4");
  std::ostringstream out;
  e.PrintTrace(out);
  EXPECT_EQ(out.str(), "\n\t::Y(): y.cpp:4");
}

TEST(Exceptions, CopiesKeepMessageAndTrail) {
  RuntimeException original("m", "first");
  original.AddTrace("second");
  const RuntimeException copy(original);
  EXPECT_STREQ(copy.what(), "m");
  EXPECT_EQ(Lines(copy), Lines(original));
}

}  // namespace
