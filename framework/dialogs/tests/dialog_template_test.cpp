// Font exchange in dialog templates built byte by byte, classic and
// extended (the templates of the resource compiler are tested under Wine).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/dialogs/dialog_template.h"

namespace {
struct Writer {
  std::vector<uint8_t> bytes;
  void Word(uint16_t value) {
    bytes.push_back(uint8_t(value & 0xFF));
    bytes.push_back(uint8_t(value >> 8));
  }
  void Long(uint32_t value) {
    Word(uint16_t(value & 0xFFFF));
    Word(uint16_t(value >> 16));
  }
  void Text(const std::string& text) {
    for (char c : text) Word(uint16_t(uint8_t(c)));
    Word(0);
  }
  void Align() { bytes.resize((bytes.size() + 3) & ~size_t{3}, 0); }
};

const uint32_t kStyle = 0x80C00000u;
const std::vector<uint8_t> kItems = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A template with menu none, the window class as an ordinal, a title and a font.
std::vector<uint8_t> Template(bool extended, uint32_t style, const std::string& face, size_t* pointAt) {
  Writer w;
  if (extended) {
    w.Word(1);
    w.Word(0xFFFF);
    w.Long(0);
    w.Long(0);
    w.Long(style);
  } else {
    w.Long(style);
    w.Long(0);
  }
  w.Word(1);
  for (int n = 0; n < 4; ++n) w.Word(10);
  w.Word(0);
  w.Word(0xFFFF);
  w.Word(0x8002);
  w.Text("Title");
  *pointAt = w.bytes.size();
  w.Word(9);
  if (extended) {
    w.Word(700);
    w.bytes.push_back(1);
    w.bytes.push_back(0);
  }
  w.Text(face);
  w.Align();
  w.bytes.insert(w.bytes.end(), kItems.begin(), kItems.end());
  return w.bytes;
}

std::string FaceAt(const std::vector<uint8_t>& bytes, size_t at) {
  std::string face;
  for (; bytes[at] || bytes[at + 1]; at += 2) face += char(bytes[at]);
  return face;
}
}  // namespace

TEST(DialogTemplate, FontExchangeKeepsHeaderAndItems) {
  struct Case {
    bool extended;
    const char* oldFace;
    const char* newFace;
    int16_t points;
    uint16_t expectedPoints;
  } cases[] = {
      {false, "Tahoma", "MS Shell Dlg", 8, 8},
      {false, "A", "Longer face name", 0, 9},  // a classic template keeps its size for 0
      {true, "Microsoft Sans Serif", "X", 8, 8},
      {true, "Tahoma", "MS Shell Dlg", 0, 0},
  };
  for (const Case& c : cases) {
    size_t pointAt = 0;
    std::vector<uint8_t> stored = Template(c.extended, kStyle | 0x40, c.oldFace, &pointAt);
    std::vector<uint8_t> out;
    ASSERT_EQ(QsaReplaceTemplateFont(stored.data(), stored.size(), c.newFace, c.points, &out), kQsaOk);
    EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + pointAt, out.begin()));
    EXPECT_EQ(out[pointAt] | (out[pointAt + 1] << 8), c.expectedPoints);
    size_t faceAt = pointAt + (c.extended ? 6 : 2);
    if (c.extended) {
      EXPECT_EQ(out[pointAt + 2] | (out[pointAt + 3] << 8), 700);
    }
    EXPECT_EQ(FaceAt(out, faceAt), c.newFace);
    EXPECT_EQ(out.size() % 4, 0u);
    EXPECT_TRUE(std::equal(kItems.begin(), kItems.end(), out.end() - kItems.size()));
  }
}

TEST(DialogTemplate, TemplatesWithoutFontOrTooShortAreRefused) {
  size_t pointAt = 0;
  std::vector<uint8_t> out;
  for (bool extended : {false, true}) {
    std::vector<uint8_t> plain = Template(extended, kStyle, "Tahoma", &pointAt);
    EXPECT_EQ(QsaReplaceTemplateFont(plain.data(), plain.size(), "X", 8, &out), kQsaNotImplemented);
    std::vector<uint8_t> font = Template(extended, kStyle | 0x40, "Tahoma", &pointAt);
    EXPECT_EQ(QsaReplaceTemplateFont(font.data(), pointAt + 3, "X", 8, &out), kQsaBadArgument);
    EXPECT_EQ(QsaReplaceTemplateFont(font.data(), 10, "X", 8, &out), kQsaBadArgument);
  }
}
