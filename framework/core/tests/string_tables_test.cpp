/*
 * Checks how numbered texts are read from language folders and used in error messages and help
 * calls, and how a folder's names are listed. Most tests write a small language, load it with
 * QsaLoadStrings and ask for its texts by number, with English filling the gaps. The loaded
 * tables, the replacements and the shell starter outlive a single test, so TearDown or the test
 * itself puts them back. Help calls go to a recorder, so no viewer opens.
 */
#include "framework/core/string_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/help.h"
#include "framework/core/main_object.h"
#include "framework/core/messages.h"
#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"
#include "framework/platform/file_system.h"

#ifdef _WIN32
#include "framework/core/tests/box_reader.h"
#include "framework/platform/shortcuts.h"
#endif

namespace {

// Language folders made for a test inside the program's "Strings"
// folder, removed again afterwards.
class StringTables : public ::testing::Test {
 protected:
  // Adds one file to a language. The folder may be there from an earlier call, so the result of
  // creating it is not checked. A failed ASSERT leaves only this method; the calling test goes on.
  void WriteLanguage(const std::string& language, const std::string& fileName, const std::string& text) {
    std::string folder = QsaLanguageFolder(language.c_str());
    QsaCreateDirectory(folder.c_str());
    std::string path = folder + QsaGetPathSeparator() + fileName;
    ASSERT_EQ(QsaWriteTextFile(path.c_str(), text.c_str()), 0) << path;
    made_.push_back(path);
    folders_.push_back(folder);
  }
  void TearDown() override {
    // Files go first, because a folder that still holds one cannot be removed. A language written
    // in two files has its folder listed twice, and the result of the second removal is ignored.
    for (const std::string& path : made_) QsaDeleteFile(path.c_str());
    for (const std::string& folder : folders_) std::remove(folder.c_str());
    QsaSetStringReplacements({});
    QsaLoadStrings("English");
  }

 private:
  std::vector<std::string> made_;
  std::vector<std::string> folders_;
};

TEST_F(StringTables, EnglishTablesComeWithTheProgram) {
  QsaLoadStrings("English");
  EXPECT_TRUE(QsaIsLanguageLoaded("English"));
  EXPECT_STREQ(QsaGetString(21002), "There is not enough memory.");
  EXPECT_STREQ(QsaGetString(31999), "-");
  char buffer[64];
  EXPECT_EQ(QsaLoadString(31999, buffer, sizeof buffer), kQsaStringMissing);
  EXPECT_STREQ(buffer, "-");
  // A size of 10 leaves room for 9 characters and the closing zero; a cut text still returns
  // kQsaOk.
  EXPECT_EQ(QsaLoadString(21002, buffer, 10), kQsaOk);
  EXPECT_STREQ(buffer, "There is ");
}

TEST_F(StringTables, ByteFixesFollowTheLanguageAndEnglishIsTheFallback) {
  WriteLanguage("ZzTestGerman", "a.txt", "1001 M\x8A" "nner\\nzwei\n");
  WriteLanguage("ZzTestGerman", "b.txt", "1003 sp\xE4ter\n");
  // The literal is split because \x8A would otherwise take the e as a further hex digit.
  WriteLanguage("ZzTestFrench", "a.txt", "1001 M\x8A" "e\n");
  QsaLoadStrings("ZzTestGerman");
  EXPECT_TRUE(QsaIsLanguageLoaded("ZzTestGerman"));
  EXPECT_TRUE(QsaIsLanguageLoaded("English"));
  EXPECT_FALSE(QsaIsAsianLanguageLoaded());
  // For German the byte 8A becomes E4, and a backslash followed by n in the file becomes a blank
  // and a line break. The French text below keeps its 8A.
  EXPECT_STREQ(QsaGetString(1001), "M\xE4nner \nzwei");
  EXPECT_STREQ(QsaGetString(1003), "sp\xE4ter");
  EXPECT_STREQ(QsaGetString(21002), "There is not enough memory.");  // from English
  QsaLoadStrings("ZzTestFrench");
  EXPECT_FALSE(QsaIsLanguageLoaded("ZzTestGerman"));
  EXPECT_STREQ(QsaGetString(1001), "M\x8A" "e");
}

TEST_F(StringTables, ShowStringIdAndConfigReplacements) {
  WriteLanguage("ZzTestIds", "a.txt", "1001 T\n1004 Orvix Pilot\n");
  TMainObj* main = new TMainObj;
  main->LoadPreferences();
  QsaSetBoolProperty(main->GetPreferences(), "ShowStringID", true);
  QsaLoadStrings("ZzTestIds");
  EXPECT_STREQ(QsaGetString(1001), "1001 T");
  // While numbers are shown, a missing text yields its bare number and counts as found, instead of
  // "-" with kQsaStringMissing.
  EXPECT_STREQ(QsaGetString(1009), "1009");
  char buffer[32];
  EXPECT_EQ(QsaLoadString(1009, buffer, sizeof buffer), kQsaOk);
  char message[256];
  ASSERT_TRUE(QsaFormatErrorMessage(1001, message, sizeof message));
  EXPECT_STREQ(message, "1001 T (Error 1001)");

  QsaSetBoolProperty(main->GetPreferences(), "ShowStringID", false);
  QsaLoadStrings("ZzTestIds");
  // The word after "Replace " in the key is what gets replaced, so "Orvix Pilot" turns into "Kesa
  // Guide". A key with no word after the prefix has no effect. The list is set after the load and
  // still applies to the next text asked for.
  QsaSetStringReplacements({{"Replace Orvix", "Kesa"}, {"Replace ", "never"}, {"Replace Pilot", "Guide"}});
  EXPECT_STREQ(QsaGetString(1004), "Kesa Guide");
  delete main;
}

TEST(ErrorMessages, TextsOfStatusCodes) {
  QsaLoadStrings("English");
  char message[256];
  EXPECT_FALSE(QsaFormatErrorMessage(0, message, sizeof message));
  EXPECT_FALSE(QsaFormatErrorMessage(kQsaCancelled, message, sizeof message));
  ASSERT_TRUE(QsaFormatErrorMessage(-5, message, sizeof message));
  EXPECT_STREQ(message, "System error: -5");
  // A positive code without a text is reported as unknown, a negative one as a system error.
  ASSERT_TRUE(QsaFormatErrorMessage(31999, message, sizeof message));
  EXPECT_STREQ(message, "Unknown error: 31999");
  ASSERT_TRUE(QsaFormatErrorMessage(21002, message, sizeof message));
  EXPECT_STREQ(message, "There is not enough memory. (Error 21002)");
  // A text too long for the buffer is cut, the code stays.
  ASSERT_TRUE(QsaFormatErrorMessage(21002, message, 24));
  // 23 characters fit. The blank and the bracketed code take 14, which leaves 9 for "There is "
  // with its own trailing blank, hence two blanks.
  EXPECT_STREQ(message, "There is  (Error 21002)");
  EXPECT_EQ(QsaShowError(kQsaCancelled, nullptr), 0);
}

// Records what QsaShowHelp would start instead of starting it.
struct ShellCall {
  int count = 0;
  std::string file;
  std::string parameters;
  // Follows the ShellExecute convention, where a value above 32 means the program was started.
  intptr_t answer = 42;
};
ShellCall gShell;
intptr_t RecordShellCall(void*, const char* file, const char* parameters) {
  ++gShell.count;
  gShell.file = file;
  gShell.parameters = parameters;
  return gShell.answer;
}

// QsaShowHelp without topic, and the text of the error it shows: read from
// the box in the Windows tree, from the error output in the native tree.
std::string ShowHelpAndReadError(QsaStatus* status) {
#ifdef _WIN32
  // The reader must be running before the call, because a message box holds its caller until it is
  // answered.
  BoxReader box;
  box.Start();
  *status = QsaShowHelp(0, nullptr, nullptr);
  box.Finish();
  return box.text;
#else
  ::testing::internal::CaptureStderr();
  *status = QsaShowHelp(0, nullptr, nullptr);
  return ::testing::internal::GetCapturedStderr();
#endif
}

TEST_F(StringTables, HelpOpensTheHelpFileAtItsTopic) {
  // Text 2000000 names the help folder below the program's folder, and 2000000 plus the topic
  // names the page, so topic 3 uses 2000003.
  WriteLanguage("ZzTestHelp", "a.txt", "2000000 ZzTestHelpFolder\n2000003 page3.htm\n");
  QsaLoadStrings("ZzTestHelp");
  QsaShellStarter previous = QsaSetShellStarter(&RecordShellCall);
  gShell = ShellCall{};
  EXPECT_EQ(QsaShowHelp(3, nullptr, nullptr), kQsaOk);
  EXPECT_EQ(gShell.count, 0) << "no help file, nothing to open";

  char folder[1024];
  QsaGetProgramFolder(folder);
  const std::string helpFolder = std::string(folder) + "/ZzTestHelpFolder";
  const std::string helpFile = helpFolder + "/winhelp.chm";
  QsaCreateDirectory(helpFolder.c_str());
  ASSERT_EQ(QsaWriteTextFile(helpFile.c_str(), "help"), 0);
  struct Case {
    int32_t topic;
    const char* text;
    const char* parameters;  // null: nothing is started
  };
  // A topic number wins over the text; the text counts only for topic 0. Without either, the help
  // file opens with no page added. Topic 7 has no text 2000007, so nothing starts, yet the call
  // returns kQsaOk.
  const Case cases[] = {
      {3, "ignored.htm", "::page3.htm"},
      {0, "intro.htm", "::intro.htm"},
      {0, "", ""},
      {0, nullptr, ""},
      {7, nullptr, nullptr},  // topic string missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    gShell = ShellCall{};
    EXPECT_EQ(QsaShowHelp(c.topic, c.text, nullptr), kQsaOk);
    EXPECT_EQ(gShell.count, c.parameters ? 1 : 0);
    if (c.parameters) {
      EXPECT_EQ(gShell.file, "hh.exe");
      EXPECT_EQ(gShell.parameters, helpFile + c.parameters);
    }
  }
  // A viewer that does not start is shown as a system error and returned;
  // 0 from the shell is no failure.
  QsaSetMessageCaption("Test caption");
  // 32 is the highest value that still means failure. The status is the negated answer, so 2 comes
  // back as -2.
  for (intptr_t answer : {intptr_t{2}, intptr_t{32}}) {
    gShell.answer = answer;
    QsaStatus status = kQsaOk;
    EXPECT_NE(ShowHelpAndReadError(&status).find("System error: -" + std::to_string(answer)), std::string::npos);
    EXPECT_EQ(status, -answer);
  }
  QsaSetMessageCaption(nullptr);
  gShell.answer = 0;
  EXPECT_EQ(QsaShowHelp(0, nullptr, nullptr), kQsaOk);
#ifndef _WIN32
  EXPECT_EQ(QsaShellOpen(nullptr, "hh.exe", ""), 31) << "no shell in this tree";
#endif
  // The starter stays set beyond this test, so the earlier one is put back.
  QsaSetShellStarter(previous);
  QsaDeleteFile(helpFile.c_str());
  std::remove(helpFolder.c_str());
}

TEST_F(StringTables, LanguagesAreListedInByteOrderAsFarAsTheyFit) {
  char temp[256];
  ASSERT_EQ(QsaGetTempPath(temp), 0);
  const std::string folder = std::string(temp) + "kesa_languages";
  QsaCreateDirectory(folder.c_str());
  const std::string separator = QsaGetPathSeparator();
  // Written out of order to show the sorting; broken.lnk holds plain text and is no real shortcut.
  std::vector<std::string> names = {"b", "English", "a", "Alpha", "broken.lnk"};
  for (const std::string& name : names) ASSERT_EQ(QsaWriteTextFile((folder + separator + name).c_str(), "x"), 0);
#ifdef _WIN32
  ASSERT_GE(QsaCreateShortcut((folder + "\\c.lnk").c_str(), (folder + "\\a").c_str(), nullptr), 0);
  names.push_back("c.lnk");
  // The length is given because the constructor would otherwise stop at the first zero: 6 + 8 + 2
  // + 2 + 6 = 24 bytes.
  const std::string all("Alpha\0English\0a\0b\0c.lnk\0", 24);
#else
  const std::string all("Alpha\0English\0a\0b\0", 18);
#endif

  char buffer[64];
  EXPECT_EQ(QsaListFolderNames(folder.c_str(), buffer, sizeof buffer), kQsaOk);
  // The extra byte checked is the empty name that ends the list. Capitals sort before small
  // letters, so "English" precedes "a".
  EXPECT_EQ(std::string(buffer, all.size() + 1), all + '\0') << "the broken shortcut is left out";
  // Only the short names fit in 6 bytes, whatever the listing order.
  char small[6];
  EXPECT_EQ(QsaListFolderNames((folder + separator).c_str(), small, sizeof small), kQsaOk);
  // "a" and "b" take 4 bytes and the end of the list a fifth. "Alpha" with its zero would fill all
  // 6 and leave no room for that end.
  EXPECT_EQ(std::string(small, 5), std::string("a\0b\0\0", 5));
  char one[1] = {'x'};
  EXPECT_EQ(QsaListFolderNames(folder.c_str(), one, sizeof one), kQsaOk);
  EXPECT_EQ(one[0], '\0');
  EXPECT_NE(QsaListFolderNames((folder + separator + "missing").c_str(), buffer, sizeof buffer), kQsaOk);
  // A failed listing still leaves a valid empty list.
  EXPECT_EQ(buffer[0], '\0');
  for (const std::string& name : names) QsaDeleteFile((folder + separator + name).c_str());
  std::remove(folder.c_str());

  // The program's own languages.
  ASSERT_EQ(QsaListLanguages(buffer, sizeof buffer), kQsaOk);
  bool english = false;
  std::string last;
  // Steps over each name and its zero until the empty name. The strict comparison also rules out
  // duplicates.
  for (const char* name = buffer; *name; name += std::strlen(name) + 1) {
    EXPECT_LT(last, name);
    last = name;
    english = english || last == "English";
  }
  EXPECT_TRUE(english);
}

}  // namespace
