// Dialog filters built from file kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/string_tables.h"
#include "framework/platform/file_filters.h"

namespace {

// The zero-terminated texts of a filter buffer up to its empty text.
std::vector<std::string> Texts(const char* buffer) {
  std::vector<std::string> texts;
  // Steps over each text and its ending zero. The closing empty text is stored too, so a buffer
  // with one filter gives three entries: description, patterns and "".
  for (const char* p = buffer;; p += texts.back().size() + 1) {
    texts.emplace_back(p);
    if (texts.back().empty()) return texts;
  }
}

}  // namespace

TEST(FileFilters, KindsBecomeDescriptionsAndPatterns) {
  // Fixed words for the two descriptions let the whole buffer be compared exactly.
  QsaSetStringReplacements({{"Replace TIFF images", "A"}, {"Replace All files", "B"}});
  char buffer[512];
  const int32_t tiffAndAll[] = {0, -1};
  ASSERT_EQ(QsaBuildFileFilters(2, tiffAndAll, buffer, sizeof buffer), kQsaOk);
  EXPECT_EQ(Texts(buffer), (std::vector<std::string>{"A (*.tif *.tiff)", "*.tif;*.tiff", "B (*.*)", "*.*", ""}));
  QsaSetStringReplacements({});

  // Two known kinds give two texts each, and the closing empty text makes five.
  const int32_t withUnknown[] = {2, 9999, 33};
  ASSERT_EQ(QsaBuildFileFilters(3, withUnknown, buffer, sizeof buffer), kQsaOk);
  std::vector<std::string> texts = Texts(buffer);
  ASSERT_EQ(texts.size(), 5u);  // the kind without filter is skipped
  EXPECT_EQ(texts[1], "*.jpg;*.jpeg");
  EXPECT_EQ(texts[3], "*.tif;*.tiff;*.jpg;*.jpeg;*.sct;*.png;*.gif;*.bmp");

  struct Case {
    int32_t kind;
    QsaStatus status;
    const char* patterns;
  } cases[] = {{24, kQsaOk, "*.ps;*.eps"}, {15, kQsaOk, "*.png"}, {18, kQsaOk, "*.bmp"}, {9999, kQsaNoFilterForKind, ""}};
  for (const Case& c : cases) {
    char filter[512] = {};
    EXPECT_EQ(QsaGetFileFilter(c.kind, filter), c.status) << c.kind;
    if (c.status == kQsaOk) {
      // The patterns start one past the zero that ends the description.
      EXPECT_EQ(std::string(filter + std::string(filter).size() + 1), c.patterns);
    }
  }

  // The patterns "*.tif;*.tiff" and "*.*" take 13 + 4 bytes with their zeros and the closing empty
  // text one more. The two bytes left of 20 hold no descriptions.
  EXPECT_EQ(QsaBuildFileFilters(2, tiffAndAll, buffer, 20), kQsaBadArgument);  // does not fit
  EXPECT_EQ(QsaBuildFileFilters(2, nullptr, buffer, sizeof buffer), kQsaBadArgument);
}
