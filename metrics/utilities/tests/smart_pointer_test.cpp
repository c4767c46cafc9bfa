/*
 * Tests a reference-counted handle by watching both its count and the number of live objects
 * behind it. Counted raises an outside counter when built and lowers it when destroyed, so a leak
 * or a double delete shows up as a wrong number. The cases cover sharing, empty handles and
 * copying from several threads.
 */
#include "metrics/utilities/smart_pointer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using Norvane::Utilities::Exceptions::NullPointerException;
using Norvane::Utilities::Exceptions::ReadableTypeName;
using Norvane::Utilities::Tools::SmartPointer;

struct Counted {
  explicit Counted(int& live) : live(live) { ++live; }
  virtual ~Counted() { --live; }
  int& live;
};

TEST(SmartPointer, LastHandleDeletesTheObject) {
  int live = 0;
  {
    SmartPointer<Counted> first(new Counted(live));
    {
      SmartPointer<Counted> second(first);
      EXPECT_EQ(first.UseCount(), 2);
      // Self-assignment must release as much as it takes, leaving the count at 2.
      second = second;
      EXPECT_EQ(first.UseCount(), 2);
    }
    EXPECT_EQ(live, 1);
    EXPECT_EQ(first.UseCount(), 1);
    first = SmartPointer<Counted>(new Counted(live));
    // The new object was added and the old one deleted: 1 + 1 - 1.
    EXPECT_EQ(live, 1);
  }
  EXPECT_EQ(live, 0);
}

TEST(SmartPointer, EmptyHandlesCopyAsEmptyAndThrowOnAccess) {
  SmartPointer<Counted> empty;
  SmartPointer<Counted> copy(empty);
  EXPECT_TRUE(copy.IsNull());
  EXPECT_EQ(copy.UseCount(), 0);
  EXPECT_TRUE(SmartPointer<Counted>(nullptr).IsNull());
  try {
    (void)empty->live;
    FAIL();
  } catch (const NullPointerException& e) {
    EXPECT_EQ(std::string(e.what()), "accessed null pointer (" + ReadableTypeName(typeid(Counted)) + ")");
    EXPECT_EQ(e.GetTrace().size(), 2u);
    EXPECT_NE(e.GetTrace().front().find("SmartPointer<class "), std::string::npos);
    EXPECT_NE(e.GetTrace().front().find(">::operator`->'"), std::string::npos);
  }
  EXPECT_THROW(*empty, NullPointerException);
}

TEST(SmartPointer, CountsStayExactAcrossThreads) {
  int live = 0;
  SmartPointer<Counted> shared(new Counted(live));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 10000; ++i) {
        SmartPointer<Counted> copy(shared);
        SmartPointer<Counted> other;
        other = copy;
      }
    });
  }
  // The count is exact only after the threads have dropped their copies; shared outlives them, so
  // live is not touched from another thread.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(shared.UseCount(), 1);
  EXPECT_EQ(live, 1);
}

}  // namespace
