// The Vxtune DLL exports every name of its definition file, and before a
// monitor is selected the host's calls answer without doing anything.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

TEST(VxtuneDll, ExportsEveryDefinedNameAndAnswersBeforeASelection) {
  HMODULE dll = LoadLibraryA("Vxtune.dll");
  ASSERT_NE(dll, nullptr);
  std::ifstream def(std::string(SUITE_TEST_DIR) + "/Vxtune.def");
  ASSERT_TRUE(def.good());
  std::string word;
  int names = 0;
  bool exports = false;
  while (def >> word) {
    if (word == "EXPORTS") {
      exports = true;
    } else if (exports) {
      EXPECT_NE(GetProcAddress(dll, word.c_str()), nullptr) << word;
      ++names;
    }
  }
  EXPECT_EQ(25, names);
  using Flag = bool (*)();
  auto next = reinterpret_cast<Flag>(reinterpret_cast<void*>(GetProcAddress(dll, "VxtuneExecuteNextStep")));
  auto start = reinterpret_cast<Flag>(reinterpret_cast<void*>(GetProcAddress(dll, "VxtuneStartPrecalibration")));
  auto running = reinterpret_cast<Flag>(reinterpret_cast<void*>(GetProcAddress(dll, "VxtuneIsRunning")));
  ASSERT_TRUE(next && start && running);
  EXPECT_FALSE(next());
  EXPECT_FALSE(start());
  EXPECT_FALSE(running());
  FreeLibrary(dll);
}
