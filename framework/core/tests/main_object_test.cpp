/*
 * Checks the main object: its place in the object list, the commands it answers, its command line
 * and its about text, and then the recent files list. Small subclasses stand in for real objects
 * and record what reaches them: RecordingMain notes the files it is asked to open, Objector the
 * cause of a close. Objects join the list when constructed and leave it when deleted, so each test
 * deletes what it makes.
 */
#include "framework/core/main_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/object_list.h"
#include "framework/core/recent_files.h"
#include "framework/core/system_services.h"

namespace {

// Records the paths instead of opening them, so tests see exactly what the base class passes on.
class RecordingMain : public TMainObj {
 public:
  std::vector<std::string> opened;
  QsaStatus OpenFile(const char* path) override {
    opened.emplace_back(path);
    return kQsaOk;
  }
};

// Answers command 404 with a chosen status.
class Objector : public TQsaObject {
 public:
  explicit Objector(QsaStatus answer) : answer_(answer) {}
  int32_t closeCause = 0;
  QsaStatus HandleCommand(TQsaEvent* event, int32_t command) override {
    if (command != kQsaCommandClose) return kQsaOk;
    // The event's parameter carries the command that caused the close.
    closeCause = static_cast<int32_t>(event->GetParam());
    return answer_;
  }

 private:
  QsaStatus answer_;
};

// SUITE_TEST_DIR is a macro that must be defined when the tests are built.
std::string SourceFile(const char* name) { return std::string(SUITE_TEST_DIR) + "/tests/" + name; }

}  // namespace

TEST(MainObject, HeadOfTheListAndFrameworkCommands) {
  auto* early = new Objector(kQsaOk);
  auto* main = new RecordingMain;
  // The main object goes to the head although early was made before it.
  EXPECT_EQ(QsaGetFirstObject(), main);
  EXPECT_EQ(TMainObj::GetMainObject(), main);
  EXPECT_EQ(main->GetStartupFlags(), 15);
  char name[8];
  EXPECT_STREQ(main->GetName(name, sizeof name), "KesaApp");
  // The size includes the terminator, so 4 leaves room for three letters.
  EXPECT_STREQ(main->GetName(name, 4), "Kes");
  EXPECT_EQ(main->GetName(nullptr, 4), nullptr);

  for (int32_t command : {201, 210, 307}) EXPECT_TRUE(main->CanDoCommand(command)) << command;
  EXPECT_FALSE(main->CanDoCommand(1512));

  // An object refusing 404 keeps the program running.
  auto* refusing = new Objector(kQsaCancelled);
  // Quitting first offers command 404 to the objects, and one refusal becomes the answer to the
  // quit itself.
  EXPECT_EQ(QsaSendCommand(nullptr, kQsaCommandQuit, 0), kQsaCancelled);
  EXPECT_EQ(refusing->closeCause, kQsaCommandQuit);
  // Deleting it takes it off the list, so the next quit meets no refusal.
  delete refusing;
  EXPECT_EQ(QsaSendCommand(nullptr, kQsaCommandQuit, 0), kQsaOk);
  EXPECT_EQ(early->closeCause, kQsaCommandQuit);

  std::string path = SourceFile("main_object_test.cpp");
  // The path travels as an integer parameter, so the string must outlive the call.
  EXPECT_EQ(QsaSendCommand(main, kQsaCommandOpenFile, reinterpret_cast<uintptr_t>(path.c_str())), kQsaOk);
  EXPECT_EQ(main->opened, std::vector<std::string>{path});
  delete main;
  delete early;
  EXPECT_EQ(TMainObj::GetMainObject(), nullptr);
}

TEST(MainObject, CommandLineOpensFilesAndSkipsOptions) {
  // Relative names: in the native tree an absolute path starts with '/',
  // which marks an option.
  char previous[1024];
  ASSERT_EQ(QsaGetCurrentDirectory(previous, sizeof previous), 0);
  ASSERT_EQ(QsaSetCurrentDirectory((std::string(SUITE_TEST_DIR) + "/tests").c_str()), 0);
  auto* main = new RecordingMain;
  // The first word is the program and is skipped, -x and /y are options, and the quotes are
  // stripped from the file name.
  EXPECT_EQ(main->OpenCommandLine("prog.exe -x /y \"main_object_test.cpp\""), kQsaOk);
  EXPECT_EQ(main->opened, std::vector<std::string>{"main_object_test.cpp"});
  EXPECT_EQ(main->OpenCommandLine("prog.exe -a /b"), kQsaOk);
  // The count is unchanged: a line with options only succeeds without opening anything.
  EXPECT_EQ(main->opened.size(), 1u);
  EXPECT_EQ(main->OpenCommandLine("prog.exe no_such_file.txt"), -2);
#ifdef _WIN32
  // The name is spelt as the disk has it.
  EXPECT_EQ(main->OpenCommandLine("prog.exe MAIN_OBJECT_TEST.CPP"), kQsaOk);
  EXPECT_EQ(main->opened.back(), "main_object_test.cpp");
#endif
  delete main;
  QsaSetCurrentDirectory(previous);
}

TEST(MainObject, AboutTextNeverOverrunsItsBuffer) {
  auto* main = new TMainObj;
  char text[64];
  main->GetAboutText(text, sizeof text);
  EXPECT_EQ(std::string(text).rfind("KesaApp Version ", 0), 0u) << text;
  char small[12];
  std::memset(small, 'x', sizeof small);
  // "KesaApp" and its terminator take 8 of the 9 bytes, so the version text finds no room and is
  // left out.
  main->GetAboutText(small, 9);  // room for the name only
  EXPECT_STREQ(small, "KesaApp");
  // Index 9 is the first byte beyond the given size; it must keep its filler.
  EXPECT_EQ(small[9], 'x');
  EXPECT_EQ(main->GetAboutText(nullptr, 9), nullptr);
  delete main;
}

TEST(RecentFiles, CapacityCaseAndPersistence) {
  TRecentFiles recent(3);
  for (const char* path : {"A", "B", "C", "D"}) recent.Add(path);
  ASSERT_EQ(recent.GetCount(), 3);
  // The oldest entry comes first, and a fourth path pushes out "A".
  EXPECT_STREQ(recent.Get(0), "B");
  EXPECT_STREQ(recent.Get(2), "D");
  recent.Add("b");
  ASSERT_EQ(recent.GetCount(), 3);
  // "b" matches "B" without regard to case, so the old entry goes and the new spelling joins at
  // the end: C, D, b.
  EXPECT_STREQ(recent.Get(0), "C");
  EXPECT_STREQ(recent.Get(1), "D");
  EXPECT_STREQ(recent.Get(2), "b");
  EXPECT_EQ(recent.Get(3), nullptr);
  EXPECT_EQ(recent.Get(-1), nullptr);

  // Loading stops at the first missing key and drops vanished files.
  std::string existing = SourceFile("main_object_test.cpp");
  QsaPropertyTree* tree = QsaNewPropertyTree();
  QsaSetStringProperty(tree, "0", SourceFile("gone.txt").c_str());
  QsaSetStringProperty(tree, "1", existing.c_str());
  // Key "2" is missing, so this entry is not reached although its file exists.
  QsaSetStringProperty(tree, "3", existing.c_str());
  TRecentFiles loaded(5);
  loaded.Load(tree);
  // Of keys "0" and "1" only the second names an existing file, and it moves up to index 0.
  ASSERT_EQ(loaded.GetCount(), 1);
  EXPECT_EQ(loaded.Get(0), existing);
  QsaPropertyTree* saved = QsaNewPropertyTree();
  recent.Save(saved);
  EXPECT_STREQ(QsaGetStringProperty(saved, "2", nullptr), "b");
  // A shorter list saved over it leaves none of the longer one's keys.
  loaded.Save(saved);
  EXPECT_EQ(QsaGetStringProperty(saved, "0", nullptr), existing);
  EXPECT_FALSE(QsaHasProperty(saved, "1"));
  EXPECT_FALSE(QsaHasProperty(saved, "2"));
  QsaDisposePropertyTree(tree, true);
  QsaDisposePropertyTree(saved, true);
}
