/*
 * Feeds hand-written texts to the property-text reader and checks the items, the status and what
 * is left after an error; other tests write a tree and read the result back. Read makes a fresh
 * tree from a text, TreeText gives a tree's text, and SameTree decides whether two trees agree.
 * Most cases use the normal syntax with an equals sign, quotes and braces; raw mode, where a line
 * is a name and the rest its value, has its own test. The last tests cover failing writes and
 * files.
 */
#include "framework/core/property_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework/core/memory.h"
#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"
#include "framework/core/tests/property_tree_fixtures.h"

namespace {

// Hands the tree back even when the reading failed, so a test can look at the items read before
// the error. The text goes in with its size, which lets a zero byte inside it reach the reader.
// Callers that leave out the status do not learn of a failure here.
TreePtr Read(const std::string& text, QsaStatus* status = nullptr, bool raw = false) {
  TreePtr t(QsaNewPropertyTree());
  QsaSetPropertyTreeRawMode(t.get(), raw);
  QsaStatus s = QsaReadPropertyTreeFromMemory(t.get(), text.data(), text.size());
  if (status) *status = s;
  return t;
}

// The text with every "\n" made the platform's line end.
std::string Lines(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += QsaGetNewline();
    else out += c;
  }
  return out;
}

// Compares position by position, so the same items in another order count as different. Texts and
// sub-trees are compared by content because their values are pointers that differ between two
// trees; truth values and integers are compared directly. Items of other types, such as blocks,
// are matched by name and type alone.
bool SameTree(const QsaPropertyTree* a, const QsaPropertyTree* b) {
  if (a->count != b->count) return false;
  for (int i = 0; i < a->count; ++i) {
    const QsaPropertyItem& x = a->items[i];
    const QsaPropertyItem& y = b->items[i];
    if (std::strcmp(x.name, y.name) != 0 || x.type != y.type) return false;
    if (x.type == kQsaPropertyString &&
        std::strcmp(reinterpret_cast<const char*>(x.value), reinterpret_cast<const char*>(y.value)) != 0)
      return false;
    if (x.type == kQsaPropertyTree &&
        !SameTree(reinterpret_cast<QsaPropertyTree*>(x.value), reinterpret_cast<QsaPropertyTree*>(y.value)))
      return false;
    if ((x.type == kQsaPropertyBool || x.type == kQsaPropertyInteger) && x.value != y.value) return false;
  }
  return true;
}

}  // namespace

TEST(PropertyText, WritesTheDocumentedLayoutAndReadsItBack) {
  TreePtr t(QsaNewPropertyTree());
  QsaSetStringProperty(t.get(), "Language", "English");
  QsaSetIntegerProperty(t.get(), "Count", 3);
  QsaSetBoolProperty(t.get(), "Monitor Profile", true);
  QsaPropertyTree* window = QsaGetOrAddSubTree(t.get(), "Window");
  QsaSetIntegerProperty(window, "Left", 10);
  QsaSetIntegerProperty(window, "Top", 20);
  // A hidden item has to stay out of the written text, so the expected layout below does not have
  // it.
  QsaSetProperty(t.get(), "Secret", kQsaPropertyHidden, 1);

  const std::string written = TreeText(t.get());
#ifdef _WIN32
  EXPECT_EQ(written,
            "Language = \"English\"\r\nCount = 3\r\n\"Monitor Profile\" = true\r\n"
            "Window = {\r\n\tLeft = 10\r\n\tTop = 20\r\n}\r\n");
#endif
  EXPECT_EQ(written, Lines("Language = \"English\"\nCount = 3\n\"Monitor Profile\" = true\n"
                           "Window = {\n\tLeft = 10\n\tTop = 20\n}\n"));

  TreePtr back = Read(written);
  // The tree read back has no hidden item; with "Secret" still in the first tree the counts would
  // differ and SameTree would fail at once.
  QsaRemoveProperty(t.get(), "Secret");
  EXPECT_TRUE(SameTree(t.get(), back.get()));
}

TEST(PropertyText, ValueKinds) {
  // Starting from 1 shows that the reader really sets the status to 0 on success.
  QsaStatus status = 1;
  // Bare digits give an integer, so 07 becomes 7, while quotes keep "07" a text. A number with a
  // point stays a text, truth values ignore case, and a # inside a word does not start a comment.
  TreePtr t = Read("A = 07\nB = \"07\"\nC = 1.5\nD = TRUE\nE = -7\nF = word#x\nG = fAlSe\n", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(QsaGetPropertyType(t.get(), "A"), kQsaPropertyInteger);
  EXPECT_EQ(QsaGetIntegerProperty(t.get(), "A", 0), 7);
  EXPECT_EQ(QsaGetPropertyType(t.get(), "B"), kQsaPropertyString);
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "B", nullptr), "07");
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "C", nullptr), "1.5");
  EXPECT_EQ(QsaGetPropertyType(t.get(), "D"), kQsaPropertyBool);
  EXPECT_EQ(QsaGetBoolProperty(t.get(), "D", 0), 1);
  EXPECT_EQ(QsaGetIntegerProperty(t.get(), "E", 0), -7);
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "F", nullptr), "word#x");
  EXPECT_EQ(QsaGetPropertyValue(t.get(), "G"), 0);

  // A second word stands where the equals sign is expected.
  Read("Y Z\n", &status);
  EXPECT_EQ(status, kQsaEqualsMissing);
  TreePtr nextLine = Read("Name\n= 5\n", &status);  // the equals sign may come on the next line
  EXPECT_EQ(status, 0);
  EXPECT_EQ(QsaGetIntegerProperty(nextLine.get(), "Name", 0), 5);
}

TEST(PropertyText, EndOfInput) {
  EXPECT_FALSE(QsaHasProperty(Read("A = 5").get(), "A"));  // a cut bare value is lost
  EXPECT_TRUE(QsaHasProperty(Read("A = 5\n").get(), "A"));
  // A quoted value is complete at its closing quote and needs no line end. The temporary tree
  // lives until the comparison is done, so the text pointer is still valid there.
  EXPECT_STREQ(QsaGetStringProperty(Read("A = \"x\"").get(), "A", nullptr), "x");
  TreePtr t = Read("A = 1\n}\nB = 2\n");
  EXPECT_TRUE(QsaHasProperty(t.get(), "A"));
  EXPECT_FALSE(QsaHasProperty(t.get(), "B"));  // a top-level brace ends the reading
  // The text has 12 characters and index 6 is the "B", so the zero byte cuts off the second line
  // although the size passed still covers it.
  std::string zero("A = 1\nB = 2\n", 12);
  zero[6] = '\0';
  EXPECT_EQ(Read(zero)->count, 1);  // a zero byte ends the input
}

TEST(PropertyText, CommentsQuotesAndEscapes) {
  // In the text that is read, the value of "B c" stands as q\"\\\n with backslash pairs. Each pair
  // gives its second character, so the last one becomes a plain n and not a line end. The value of
  // A runs over a real line break, which is kept.
  TreePtr t = Read("# comment\n\n   # indented comment\nA = \"line one\nline two\"\n\"B c\" = \"q\\\"\\\\\\n\"\n");
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "A", nullptr), "line one\nline two");
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "B c", nullptr), "q\"\\n");

  // Quotes and backslashes in the value and a blank in the name all need quoting or escaping on
  // the way out, and must come back unchanged.
  TreePtr w(QsaNewPropertyTree());
  QsaSetStringProperty(w.get(), "with space", "say \"hi\" \\ there");
  QsaStatus status = 1;
  TreePtr back = Read(TreeText(w.get()), &status);
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(QsaGetStringProperty(back.get(), "with space", nullptr), "say \"hi\" \\ there");
}

// Every name comes back from its text form, quoted and escaped as a text
// value is when it would not read back bare.
TEST(PropertyText, NamesSurviveWritingAndReading) {
  // The values count up from 1 with the names, so "plain", the twelfth, gets 12. Distinct values
  // also show when two names are mixed up on the way back.
  const char* names[] = {"", "tab\tname", "cr\rname", "line\nend", "say \"hi\"", "#hash", "back\\ slash",
                         "back\\slash", "\\", "\"", "a#b", "plain"};
  TreePtr w(QsaNewPropertyTree());
  int value = 0;
  for (const char* name : names) QsaSetIntegerProperty(w.get(), name, ++value);
  const std::string text = TreeText(w.get());
  EXPECT_NE(text.find("plain = 12"), std::string::npos);  // plain names stay bare
  QsaStatus status = 1;
  TreePtr back = Read(text, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(SameTree(w.get(), back.get())) << text;
}

// The numbers lie around the 32-bit limits: 2147483647 is the largest that fits, -2147483649 is
// one below the smallest, and 4294967297 is 2^32 + 1, which would pass as 1 if the upper bits were
// dropped.
TEST(PropertyText, OverflowingIntegersAndDeepNestingStopTheReading) {
  struct { const char* text; QsaStatus status; } cases[] = {
      {"A = 1\nB = 99999999999\nC = 2\n", kQsaUnreadableText},
      {"A = 1\nB = -2147483649\nC = 2\n", kQsaUnreadableText},
      {"A = 1\nB = 4294967297\nC = 2\n", kQsaUnreadableText},
      {"A = 1\nB = 2147483647\nC = 2\n", 0},
      {"A = 1\nB = 99999999999x\nC = 2\n", 0},  // not a number: a text
  };
  for (const auto& c : cases) {
    QsaStatus status = 1;
    TreePtr t = Read(c.text, &status);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(QsaGetIntegerProperty(t.get(), "A", 0), 1) << c.text;  // what came before stays
    // C follows the line in question, so it is there only when the reading went on past B.
    EXPECT_EQ(QsaHasProperty(t.get(), "C"), c.status == 0) << c.text;
  }

  // Builds a text with the given number of "s" blocks inside each other, an item before them and
  // one after them. "Last" is read only if every brace was matched and the reading went on to the
  // end.
  auto nested = [](int levels) {
    std::string text = "First = 1\n";
    for (int i = 0; i < levels; ++i) text += "s = {\n";
    text += "Leaf = 2\n";
    for (int i = 0; i < levels; ++i) text += "}\n";
    return text + "Last = 3\n";
  };
  // 64 levels are the deepest nesting that is accepted; 65 is the first that fails, and 100000
  // shows that far deeper texts end with the same status.
  QsaStatus status = 1;
  TreePtr deepest = Read(nested(64), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(QsaGetIntegerProperty(deepest.get(), "Last", 0), 3);
  for (int levels : {65, 100000}) {
    TreePtr t = Read(nested(levels), &status);
    EXPECT_EQ(status, kQsaUnreadableText);
    EXPECT_EQ(QsaGetIntegerProperty(t.get(), "First", 0), 1);
    EXPECT_FALSE(QsaHasProperty(t.get(), "Last"));
  }
}

// A sub-tree replaced by a later value of its name is freed (the leak
// checker of the sanitized tree sees it otherwise).
TEST(PropertyText, ASubTreeReplacedByAValueIsFreed) {
  // The three names cover a nested sub-tree followed by an integer, an empty one followed by a
  // text, and an empty one followed by another block.
  TreePtr t = Read("a = {\n\tb = {\n\t\tc = 1\n\t}\n}\na = 2\nd = {\n}\nd = \"x\"\ne = {\n}\ne = {\n\tf = 1\n}\n");
  EXPECT_EQ(QsaGetIntegerProperty(t.get(), "a", 0), 2);
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "d", nullptr), "x");
  EXPECT_EQ(QsaGetIntegerProperty(QsaGetSubTree(t.get(), "e"), "f", 0), 1);
}

TEST(PropertyText, RawMode) {
  // In raw mode the blanks after the name are skipped and the rest of the line is the value,
  // trailing blanks included. Quotes are ordinary characters, a # at the start of the value is
  // dropped, and lines that begin with # or are empty add no item, which leaves four.
  TreePtr t = Read("Name    value  with  blanks  \nQ \"quoted\nH #hash\n# skipped\n\nLast x\n", nullptr, true);
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "Name", nullptr), "value  with  blanks  ");
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "Q", nullptr), "\"quoted");
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "H", nullptr), "hash");
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "Last", nullptr), "x");
  EXPECT_EQ(t->count, 4);

  // A name alone on its line gets an empty text when the line ends in CR LF. With a bare LF the
  // reader goes on into the next line and takes all of it as the value, so "Next" is no item
  // there.
  TreePtr crlf = Read("Alone\r\nNext v\r\n", nullptr, true);
  EXPECT_STREQ(QsaGetStringProperty(crlf.get(), "Alone", nullptr), "");
  EXPECT_STREQ(QsaGetStringProperty(crlf.get(), "Next", nullptr), "v");
  TreePtr lf = Read("Alone\nNext v\n", nullptr, true);
  EXPECT_STREQ(QsaGetStringProperty(lf.get(), "Alone", nullptr), "Next v");
}

TEST(PropertyText, SubTreesAndMergingReads) {
  const std::string text = "Outer = {\n\tInner = {\n\t\tDeep = 1\n\t}\n\tLeaf = \"x\"\n}\nAfter = 2\n";
  TreePtr t = Read(text);
  QsaPropertyTree* inner = QsaGetSubTree(QsaGetSubTree(t.get(), "Outer"), "Inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(QsaGetIntegerProperty(inner, "Deep", 0), 1);
  EXPECT_EQ(QsaGetIntegerProperty(t.get(), "After", 0), 2);

  TreePtr copy = Read(text);
  EXPECT_EQ(QsaReadPropertyTreeFromMemory(copy.get(), text.data(), text.size()), 0);
  EXPECT_TRUE(SameTree(t.get(), copy.get()));  // reading twice changes nothing

  // "Outer" is already in the tree, so its block adds to that sub-tree and "Inner" stays, while
  // the plain value "After" is replaced, 2 by 4.
  const std::string more = "Outer = {\n\tAdded = 3\n}\nAfter = 4\n";
  QsaReadPropertyTreeFromMemory(copy.get(), more.data(), more.size());
  QsaPropertyTree* outer = QsaGetSubTree(copy.get(), "Outer");
  EXPECT_EQ(QsaGetIntegerProperty(outer, "Added", 0), 3);
  EXPECT_TRUE(QsaHasProperty(outer, "Inner"));
  EXPECT_EQ(QsaGetIntegerProperty(copy.get(), "After", 0), 4);
}

TEST(PropertyText, WriterErrors) {
  TreePtr t(QsaNewPropertyTree());
  QsaSetIntegerProperty(t.get(), "ok", 1);
  // A block has no text form, so the whole write fails, and the caller gets no partial text
  // although "ok" could be written.
  QsaSetProperty(t.get(), "block", kQsaPropertyBlock, reinterpret_cast<QsaPropertyValue>(QsaAllocMemory(4)));
  char* text = nullptr;
  EXPECT_EQ(QsaWritePropertyTreeToMemory(t.get(), &text), kQsaBadArgument);
  EXPECT_EQ(text, nullptr);

  // The callback's own status has to come back unchanged. The block is still in the tree, but "ok"
  // stands before it, so the callback fails first.
  auto failing = [](void*, int32_t, int32_t*, const void*) -> QsaStatus { return 3004; };
  EXPECT_EQ(QsaWritePropertyTree(t.get(), failing, nullptr), 3004);
}

TEST(PropertyText, Files) {
  char dir[256];
  ASSERT_EQ(QsaGetTempPath(dir), 0);
  const std::string path = std::string(dir) + "qsa_property_text.txt";
  TreePtr t(QsaNewPropertyTree());
  QsaSetStringProperty(t.get(), "Key", "Value");
  QsaSetIntegerProperty(QsaGetOrAddSubTree(t.get(), "Sub"), "N", -3);
  ASSERT_EQ(QsaWritePropertyTreeToFile(t.get(), path.c_str()), 0);
  TreePtr back(QsaNewPropertyTree());
  EXPECT_EQ(QsaReadPropertyTreeFromFile(back.get(), path.c_str()), 0);
  EXPECT_TRUE(SameTree(t.get(), back.get()));
  // With the file gone, the same path now serves for the failing open.
  std::remove(path.c_str());
  EXPECT_EQ(QsaReadPropertyTreeFromFile(back.get(), path.c_str()), kQsaOpenFailed);
}
