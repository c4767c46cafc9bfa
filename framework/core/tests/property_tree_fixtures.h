/*
 * Disposes a test's tree when its TreePtr goes out of scope and copies a tree's written text into
 * a std::string.
 */
#pragma once
// Helpers of the property-tree tests: an owning pointer and the text form.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/core/memory.h"
#include "framework/core/property_text.h"

struct TreeDeleter {
  void operator()(QsaPropertyTree* t) const { QsaDisposePropertyTree(t, true); }
};
using TreePtr = std::unique_ptr<QsaPropertyTree, TreeDeleter>;

inline TreePtr NewTree() { return TreePtr(QsaNewPropertyTree()); }

inline std::string TreeText(const QsaPropertyTree* t) {
  char* text = nullptr;
  // A failed write fails the calling test without ending it; the result is then usually empty.
  EXPECT_EQ(QsaWritePropertyTreeToMemory(t, &text), 0);
  std::string result = text ? text : "";
  QsaFreeMemory(text);
  return result;
}
