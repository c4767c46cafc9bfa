// Part of every test program of the Windows tree: a message box that no
// test answers within ten seconds fails the running test with the box's
// text and is closed, so that no box can hold a test program for ever.
// Tests that expect boxes answer them at once with their own answerer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/tests/message_box_answerer.h"

namespace {

constexpr DWORD kPatience = 10000;  // milliseconds

class UnansweredBoxes : public ::testing::Environment {
 public:
  void SetUp() override {
    answerer_ = std::make_unique<test_boxes::BoxAnswerer>(std::vector<int>{IDOK}, kPatience, [](const std::string& text) {
      ADD_FAILURE() << "a message box that nobody answered: \"" << text << "\"";
    });
  }
  void TearDown() override { answerer_.reset(); }

 private:
  std::unique_ptr<test_boxes::BoxAnswerer> answerer_;
};

::testing::Environment* const kUnansweredBoxes = ::testing::AddGlobalTestEnvironment(new UnansweredBoxes);

}  // namespace
