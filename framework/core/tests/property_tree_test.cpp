/*
 * Builds property trees in memory and checks how items are stored, found, converted, replaced,
 * removed and merged. The tests go through the library's functions, but also look at the tree's
 * count and capacity to see when it grows. Typed reads take a default that differs from the
 * expected values, so a value that cannot be read is told from one that was. NewTree disposes each
 * tree at the end of its test; a sub-tree pushed out by another value has to be disposed by the
 * test itself.
 */
#include "framework/core/property_tree.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "framework/core/memory.h"
#include "framework/core/tests/property_tree_fixtures.h"

TEST(PropertyTree, GrowsByDoublingAndKeepsOrder) {
  TreePtr t = NewTree();
  EXPECT_EQ(t->capacity, 20);
  // A new tree has 20 slots, so the 21st item is the first that makes it grow, to 40.
  for (int i = 0; i < 21; ++i) ASSERT_EQ(QsaSetIntegerProperty(t.get(), ("k" + std::to_string(i)).c_str(), i), 0);
  EXPECT_EQ(t->capacity, 40);
  EXPECT_EQ(t->count, 21);
  for (int i = 0; i < 21; ++i) {
    EXPECT_STREQ(QsaGetPropertyNameAt(t.get(), i), ("k" + std::to_string(i)).c_str());
    EXPECT_EQ(QsaGetPropertyValueAt(t.get(), i), i);
  }
  // Index 21 is one past the last item and -1 lies before the first; both are answered without an
  // error, with type 0 and a null name.
  EXPECT_EQ(QsaGetPropertyTypeAt(t.get(), 21), 0);
  EXPECT_EQ(QsaGetPropertyNameAt(t.get(), -1), nullptr);
}

// A large tree doubles its slots and finds every name through its index,
// also after removals and renewed additions.
TEST(PropertyTree, LargeTreesFindEveryName) {
  TreePtr t = NewTree();
  // Seven doublings give 20 * 128 = 2560 slots, too few for 5000 items, so an eighth is needed.
  const int n = 5000;
  for (int i = 0; i < n; ++i) ASSERT_EQ(QsaSetIntegerProperty(t.get(), ("k" + std::to_string(i)).c_str(), i), 0);
  EXPECT_EQ(t->capacity, 5120);  // 20 doubled eight times
  // Takes out k0, k3 and so on up to k4998. The items behind each one move up, so the name lookup
  // has to follow the new positions.
  for (int i = 0; i < n; i += 3) ASSERT_EQ(QsaRemoveProperty(t.get(), ("k" + std::to_string(i)).c_str()), 0);
  QsaSetIntegerProperty(t.get(), "k0", -1);  // added again at the end
  for (int i = 0; i < n; ++i) {
    const std::string name = "k" + std::to_string(i);
    const int32_t index = QsaFindProperty(t.get(), name.c_str());
    // k0 has to be asked for first, since 0 is a multiple of three as well but was added again.
    // The other multiples are gone, and the rest must be found at whatever index they now have,
    // with their old values.
    if (i == 0) {
      EXPECT_EQ(index, t->count - 1);
    } else if (i % 3 == 0) {
      EXPECT_EQ(index, -1) << name;
    } else {
      ASSERT_GE(index, 0) << name;
      EXPECT_STREQ(QsaGetPropertyNameAt(t.get(), index), name.c_str());
      EXPECT_EQ(QsaGetPropertyValueAt(t.get(), index), i);
    }
  }
  EXPECT_FALSE(QsaHasProperty(t.get(), "k5000"));
}

TEST(PropertyTree, ReplacingKeepsPositionAndSubTreeOwner) {
  TreePtr t = NewTree();
  QsaSetStringProperty(t.get(), "a", "x");
  QsaSetStringProperty(t.get(), "b", "y");
  // The new value has another type, yet the item keeps its name and its place at index 0.
  QsaSetIntegerProperty(t.get(), "a", 4);
  EXPECT_EQ(QsaFindProperty(t.get(), "a"), 0);
  EXPECT_EQ(QsaGetPropertyType(t.get(), "a"), kQsaPropertyInteger);

  // A string set from its own text.
  QsaSetStringProperty(t.get(), "b", QsaGetStringProperty(t.get(), "b", nullptr));
  // The text passed in belonged to the very item being replaced, so it has to be copied before the
  // old value is freed.
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "b", nullptr), "y");

  // The tree does not free a sub-tree that a text replaces: the pointer held here stays valid, and
  // the test has to dispose it below, or it would leak. Reading a text is different, there a
  // replaced sub-tree is freed.
  QsaPropertyTree* sub = QsaGetOrAddSubTree(t.get(), "sub");
  QsaSetIntegerProperty(sub, "inner", 1);
  EXPECT_EQ(QsaGetOrAddSubTree(t.get(), "sub"), sub);
  QsaSetStringProperty(t.get(), "sub", "now text");
  EXPECT_EQ(QsaGetIntegerProperty(sub, "inner", 0), 1);  // still alive for its owner
  EXPECT_EQ(QsaGetSubTree(t.get(), "sub"), nullptr);
  QsaDisposePropertyTree(sub, true);

  // A null tree is refused by the setter and counts as empty for the reads: index -1 and the
  // caller's default.
  EXPECT_EQ(QsaSetIntegerProperty(nullptr, "x", 1), kQsaBadArgument);
  EXPECT_EQ(QsaFindProperty(nullptr, "x"), -1);
  EXPECT_EQ(QsaGetIntegerProperty(nullptr, "x", 9), 9);
}

TEST(PropertyTree, TypedReads) {
  TreePtr t = NewTree();
  // The default is 7, so "maybe" shows what an unreadable text gives. A number keeps its value and
  // is not reduced to 1, which is why "2" reads as 2.
  struct { const char* text; int32_t boolean; } bools[] = {
      {"TRUE", 1}, {"No", 0}, {"1", 1}, {"0", 0}, {"yes", 1}, {"2", 2}, {"maybe", 7}, {" 01", 1}};
  for (auto& b : bools) {
    QsaSetStringProperty(t.get(), "b", b.text);
    EXPECT_EQ(QsaGetBoolProperty(t.get(), "b", 7), b.boolean) << b.text;
  }
  QsaSetIntegerProperty(t.get(), "i", 5);
  EXPECT_EQ(QsaGetBoolProperty(t.get(), "i", 0), 5);
  EXPECT_EQ(QsaGetBoolProperty(t.get(), "missing", 3), 3);

  // Blanks around the number and a leading sign are accepted, but the whole text has to be a
  // number: "12ab" gives the default 99 and not 12.
  struct { const char* text; int32_t value; } integers[] = {
      {" -12 ", -12}, {"12ab", 99}, {"+", 99}, {"", 99}, {"+8", 8}};
  for (auto& i : integers) {
    QsaSetStringProperty(t.get(), "n", i.text);
    EXPECT_EQ(QsaGetIntegerProperty(t.get(), "n", 99), i.value) << i.text;
  }
  QsaSetBoolProperty(t.get(), "flag", true);
  EXPECT_EQ(QsaGetIntegerProperty(t.get(), "flag", 0), 1);

  QsaSetStringProperty(t.get(), "d", "1.5e3");
  EXPECT_DOUBLE_EQ(QsaGetDoubleProperty(t.get(), "d", 0), 1500.0);
  EXPECT_DOUBLE_EQ(QsaGetDoubleProperty(t.get(), "i", -1), -1);  // integers are not read as doubles
  // The sum is not the same double as 0.3, so the exact comparison fails if the stored text has
  // too few digits.
  const double exact = 0.1 + 0.2;
  QsaSetDoubleProperty(t.get(), "exact", exact);
  EXPECT_EQ(QsaGetDoubleProperty(t.get(), "exact", 0), exact);

  // Non-text items are never handed out as texts.
  EXPECT_STREQ(QsaGetStringProperty(t.get(), "i", "fallback"), "fallback");
  // Eight bytes hold seven characters and the closing zero, so the long text is cut to "a text "
  // with its blank. A null default gives an empty text.
  char buffer[8];
  QsaCopyStringProperty(t.get(), "i", buffer, sizeof buffer, "def");
  EXPECT_STREQ(buffer, "def");
  QsaCopyStringProperty(t.get(), "missing", buffer, sizeof buffer, nullptr);
  EXPECT_STREQ(buffer, "");
  QsaSetStringProperty(t.get(), "long", "a text longer than the buffer");
  QsaCopyStringProperty(t.get(), "long", buffer, sizeof buffer, nullptr);
  EXPECT_STREQ(buffer, "a text ");
}

// A program may run in a locale of its environment that writes a decimal
// comma (Qt sets the C library's); settings texts keep their decimal point.
TEST(PropertyTree, NumbersKeepTheirDecimalPointUnderADecimalCommaLocale) {
  // The name is copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const char* found = nullptr;
  // The same locale has different names on different systems; the first one that can be set is
  // used.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252"})
    if ((found = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
  // Printing 1.5 shows whether the locale really writes a comma; if not, the test would prove
  // nothing and is skipped after the old locale is put back.
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  if (!found || std::string(probe) != "1,5") {
    std::setlocale(LC_NUMERIC, saved.c_str());
    GTEST_SKIP() << "no locale with a decimal comma here";
  }
  TreePtr t = NewTree();
  const struct {
    const char* text;
    double value;
  } read[] = {{"1.5e3", 1500}, {"2.55e2", 255}, {" -0.125", -0.125}, {"1,5", 1}};
  // These checks do not end the test when they fail, so the old locale is restored in that case
  // too. "1,5" gives 1 because the reading stops at the comma, even where the locale would take it
  // as a decimal sign.
  for (const auto& r : read) {
    QsaSetStringProperty(t.get(), "d", r.text);
    EXPECT_EQ(QsaGetDoubleProperty(t.get(), "d", -7), r.value) << r.text;
  }
  QsaSetDoubleProperty(t.get(), "written", 0.1 + 0.2);
  // The text and the array are fetched while the comma locale is still set and compared after it
  // is restored.
  const std::string written = QsaGetStringProperty(t.get(), "written", "");
  QsaSetStringProperty(t.get(), "array", "[1.25, 2.5e1,3]");
  double v[3] = {};
  int32_t count = 3;
  const QsaStatus status = QsaGetDoubleArrayProperty(t.get(), "array", v, &count);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(written, "0.300000000000000044");
  EXPECT_EQ(status, kQsaOk);
  EXPECT_EQ(v[0], 1.25);
  EXPECT_EQ(v[1], 25);
  EXPECT_EQ(v[2], 3);
}

TEST(PropertyTree, DoubleArrays) {
  TreePtr t = NewTree();
  QsaSetStringProperty(t.get(), "three", "[1.5, 2,3]");
  QsaSetStringProperty(t.get(), "two", "[4, 5]");
  // The nines show which places a call writes. The count goes in as the room in the array and
  // comes back as the number of values read, so it is set anew before each call.
  double v[3] = {9, 9, 9};
  int32_t count = 3;
  EXPECT_EQ(QsaGetDoubleArrayProperty(t.get(), "three", v, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_DOUBLE_EQ(v[0], 1.5);
  EXPECT_DOUBLE_EQ(v[2], 3);
  count = 3;
  // Two numbers for three places give an error status, but what was read is still delivered and
  // the place left over is set to 0.
  EXPECT_EQ(QsaGetDoubleArrayProperty(t.get(), "two", v, &count), kQsaBadArgument);
  EXPECT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(v[1], 5);
  EXPECT_DOUBLE_EQ(v[2], 0);
  count = 3;
  EXPECT_EQ(QsaGetDoubleArrayProperty(t.get(), "missing", v, &count), kQsaBadArgument);
  EXPECT_EQ(count, 0);
  EXPECT_DOUBLE_EQ(v[0], 0);
  count = 2;
  // The other mismatch, three numbers for two places, is an error as well, and the first two are
  // still filled in.
  EXPECT_EQ(QsaGetDoubleArrayProperty(t.get(), "three", v, &count), kQsaBadArgument);
  EXPECT_DOUBLE_EQ(v[1], 2);

  // Each number equals its index, so big[35] has to be 35. The array is not initialized, which
  // makes the 0 in big[36] the work of the call.
  std::string many = "[0";
  for (int i = 1; i < 40; ++i) many += ", " + std::to_string(i);
  QsaSetStringProperty(t.get(), "many", (many + "]").c_str());
  double big[40];
  count = 40;
  EXPECT_EQ(QsaGetDoubleArrayProperty(t.get(), "many", big, &count), kQsaBadArgument);
  EXPECT_EQ(count, 36);  // at most 36 numbers are read
  EXPECT_DOUBLE_EQ(big[35], 35);
  EXPECT_DOUBLE_EQ(big[36], 0);
}

TEST(PropertyTree, RemoveAndVisit) {
  TreePtr t = NewTree();
  QsaSetStringProperty(t.get(), "a", "1");
  QsaSetIntegerProperty(t.get(), "b", 2);
  QsaGetOrAddSubTree(t.get(), "c");
  EXPECT_EQ(QsaRemoveProperty(t.get(), "a"), 0);
  EXPECT_EQ(QsaRemoveProperty(t.get(), "a"), kQsaPropertyMissing);
  // The items behind a removed one move up by one place and keep their order.
  EXPECT_STREQ(QsaGetPropertyNameAt(t.get(), 0), "b");
  EXPECT_STREQ(QsaGetPropertyNameAt(t.get(), 1), "c");
  EXPECT_EQ(QsaRemoveProperty(t.get(), "c"), 0);

  void* block = QsaAllocMemory(16);
  QsaSetProperty(t.get(), "block", kQsaPropertyBlock, reinterpret_cast<QsaPropertyValue>(block));
  // The second block replaces the first under the same name, so the item count does not grow.
  QsaSetProperty(t.get(), "block", kQsaPropertyBlock, reinterpret_cast<QsaPropertyValue>(QsaAllocMemory(8)));

  std::string seen;
  // The visitor captures nothing, so the string it adds to comes in through the user pointer. It
  // answers 42 at "b", which stands before "block", and that answer becomes the result of the
  // whole visit.
  auto visitor = [](void* user, const char* name, int32_t, QsaPropertyValue) -> QsaStatus {
    *static_cast<std::string*>(user) += name;
    return std::strcmp(name, "b") == 0 ? 42 : 0;
  };
  EXPECT_EQ(QsaForEachProperty(t.get(), visitor, &seen), 42);
  EXPECT_EQ(seen, "b");  // stopped at the first non-zero answer
  EXPECT_EQ(QsaForEachProperty(nullptr, visitor, &seen), 0);
}

TEST(PropertyTree, Merge) {
  TreePtr source = NewTree();
  TreePtr destination = NewTree();
  QsaSetStringProperty(source.get(), "s", "text");
  QsaSetIntegerProperty(source.get(), "i", 3);
  QsaPropertyTree* sub = QsaGetOrAddSubTree(source.get(), "sub");
  QsaSetIntegerProperty(sub, "x", 1);
  QsaSetProperty(source.get(), "block", kQsaPropertyBlock, reinterpret_cast<QsaPropertyValue>(QsaAllocMemory(4)));

  // Without sub-trees only "s" and "i" arrive. The block is left out without an error, and the
  // text is a copy with its own address, so each tree can be disposed by itself.
  EXPECT_EQ(QsaMergePropertyTree(source.get(), destination.get(), false), 0);
  EXPECT_STREQ(QsaGetStringProperty(destination.get(), "s", nullptr), "text");
  EXPECT_NE(QsaGetStringProperty(destination.get(), "s", nullptr), QsaGetStringProperty(source.get(), "s", nullptr));
  EXPECT_EQ(QsaGetIntegerProperty(destination.get(), "i", 0), 3);
  EXPECT_FALSE(QsaHasProperty(destination.get(), "sub"));
  EXPECT_FALSE(QsaHasProperty(destination.get(), "block"));

  // The destination already has a "sub", so the merge has to add x to that same tree and leave y
  // alone; a pointer taken before stays valid.
  QsaPropertyTree* existing = QsaGetOrAddSubTree(destination.get(), "sub");
  QsaSetIntegerProperty(existing, "y", 2);
  EXPECT_EQ(QsaMergePropertyTree(source.get(), destination.get(), true), 0);
  EXPECT_EQ(QsaGetSubTree(destination.get(), "sub"), existing);
  EXPECT_EQ(QsaGetIntegerProperty(existing, "x", 0), 1);
  EXPECT_EQ(QsaGetIntegerProperty(existing, "y", 0), 2);
}
