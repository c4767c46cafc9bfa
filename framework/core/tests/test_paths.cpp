#include "framework/core/tests/test_paths.h"

#include <mutex>
#include <set>
#include <string>

// The roots of this build tree, written by the build (suite_test_roots.cpp).
extern const char* const kSuiteSourceRoot;
extern const char* const kSuiteBuildRoot;
extern const char* const kSuiteSharedDataRoot;

namespace {

const char* RootPath(SuiteRoot root) {
  switch (root) {
    case SuiteRoot::kSource:
      return kSuiteSourceRoot;
    case SuiteRoot::kBuild:
      return kSuiteBuildRoot;
    case SuiteRoot::kSharedData:
      return kSuiteSharedDataRoot;
  }
  return "";
}

}  // namespace

const char* SuitePath(SuiteRoot root, const char* relative) {
  static std::mutex mutex;
  static std::set<std::string> paths;  // nodes stay where they are
  std::string path = RootPath(root);
  if (*relative) path = path + "/" + relative;
  std::lock_guard<std::mutex> lock(mutex);
  return paths.insert(path).first->c_str();
}
