// Font exchange and the layout read in dialog templates built byte by
// byte, classic and extended (the templates of the resource compiler are
// tested under Wine).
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
  // A header's start: in an extended template its version, signature and
  // help id, then the styles.
  void Styles(bool extended, uint32_t style) {
    if (extended) {
      Word(1);
      Word(0xFFFF);
      Long(0);
      Long(0);
      Long(style);
    } else {
      Long(style);
      Long(0);
    }
  }
  // A header's font: its point size, in an extended template weight 700,
  // italic and charset, then its face.
  void Font(bool extended, uint16_t points, uint8_t italic, uint8_t charset, const std::string& face) {
    Word(points);
    if (extended) {
      Word(700);
      bytes.push_back(italic);
      bytes.push_back(charset);
    }
    Text(face);
  }
};

const uint32_t kStyle = 0x80C00000u;
const std::vector<uint8_t> kItems = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A template with menu none, the window class as an ordinal, a title and a font.
std::vector<uint8_t> Template(bool extended, uint32_t style, const std::string& face, size_t* pointAt) {
  Writer w;
  w.Styles(extended, style);
  w.Word(1);
  for (int n = 0; n < 4; ++n) w.Word(10);
  w.Word(0);
  w.Word(0xFFFF);
  w.Word(0x8002);
  w.Text("Title");
  *pointAt = w.bytes.size();
  w.Font(extended, 9, 1, 0, face);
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

namespace {
// An item of a template as the resource compiler writes it, 4-byte aligned:
// its class as an ordinal or a name, its title as a text or an ordinal (an
// icon's), and extra data.
struct ItemSpec {
  uint32_t id;
  int16_t x, y, width, height;
  uint16_t classOrdinal;  // 0: the class by name
  const char* className;
  const char* title;  // null: the title is an ordinal
  uint16_t extraBytes;
};

std::vector<uint8_t> TemplateWithItems(bool extended, bool withFont, const std::vector<ItemSpec>& items) {
  Writer w;
  w.Styles(extended, kStyle | (withFont ? 0x40 : 0));
  w.Word(uint16_t(items.size()));
  for (int16_t value : {5, 6, 437, 318}) w.Word(uint16_t(value));
  w.Word(0);       // no menu
  w.Text("");      // the dialog class
  w.Text("Page");  // the title
  if (withFont) w.Font(extended, 8, 1, 2, "MS Shell Dlg");
  for (const ItemSpec& item : items) {
    w.Align();
    if (extended) {
      w.Long(0);
      w.Long(0);
      w.Long(0x50000000);
    } else {
      w.Long(0x50000000);
      w.Long(0);
    }
    for (int16_t value : {item.x, item.y, item.width, item.height}) w.Word(uint16_t(value));
    if (extended)
      w.Long(item.id);
    else
      w.Word(uint16_t(item.id));
    if (item.classOrdinal) {
      w.Word(0xFFFF);
      w.Word(item.classOrdinal);
    } else {
      w.Text(item.className);
    }
    if (item.title) {
      w.Text(item.title);
    } else {
      w.Word(0xFFFF);
      w.Word(900);
    }
    w.Word(item.extraBytes);
    for (uint16_t n = 0; n < item.extraBytes; ++n) w.bytes.push_back(uint8_t(n));
  }
  return w.bytes;
}

const std::vector<ItemSpec> kPageItems = {
    {2, 20, 226, 250, 13, 0x81, nullptr, "Name", 0},       // an edit field, its class an ordinal
    {0xFFFF, 280, 224, 90, 18, 0, "Static", nullptr, 4},  // an icon without id, with extra data
    {7, 165, 283, 95, 60, 0, "ComboBox", "", 0},
};
}  // namespace

TEST(DialogTemplate, LayoutOfTheWindowAndItemsInDialogUnits) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "classic");
    const std::vector<uint8_t> bytes = TemplateWithItems(extended, true, kPageItems);
    QsaTemplateLayout layout;
    ASSERT_EQ(QsaReadTemplateLayout(bytes.data(), bytes.size(), &layout), kQsaOk);
    EXPECT_EQ(layout.points, 8);
    EXPECT_EQ(layout.face, "MS Shell Dlg");
    EXPECT_EQ(layout.weight, extended ? 700 : 0);
    EXPECT_EQ(layout.italic, extended ? 1 : 0);
    EXPECT_EQ(layout.charset, extended ? 2 : 0);
    EXPECT_EQ(layout.width, 437);
    EXPECT_EQ(layout.height, 318);
    ASSERT_EQ(layout.items.size(), kPageItems.size());
    for (size_t i = 0; i < kPageItems.size(); ++i) {
      const QsaTemplateItem& read = layout.items[i];
      EXPECT_EQ(read.id, kPageItems[i].id) << i;
      EXPECT_EQ(read.x, kPageItems[i].x) << i;
      EXPECT_EQ(read.y, kPageItems[i].y) << i;
      EXPECT_EQ(read.width, kPageItems[i].width) << i;
      EXPECT_EQ(read.height, kPageItems[i].height) << i;
    }
  }
}

TEST(DialogTemplate, LayoutWithoutFontAndLayoutsCutShortOrMalformed) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "classic");
    const std::vector<uint8_t> plain = TemplateWithItems(extended, false, kPageItems);
    QsaTemplateLayout layout;
    ASSERT_EQ(QsaReadTemplateLayout(plain.data(), plain.size(), &layout), kQsaOk);
    EXPECT_EQ(layout.points, 0);
    EXPECT_EQ(layout.face, "");
    EXPECT_EQ(layout.items.size(), kPageItems.size());
    // Cut inside the last item: the items before it are read.
    const std::vector<uint8_t> bytes = TemplateWithItems(extended, true, kPageItems);
    EXPECT_EQ(QsaReadTemplateLayout(bytes.data(), bytes.size() - 6, &layout), kQsaBadArgument);
    EXPECT_EQ(layout.items.size(), kPageItems.size() - 1);
    EXPECT_EQ(layout.items.back().id, 0xFFFFu);
    // Cut inside the font's face name, or a face given as an ordinal:
    // nothing is read.
    EXPECT_EQ(QsaReadTemplateLayout(bytes.data(), extended ? 50 : 40, &layout), kQsaBadArgument);
    EXPECT_TRUE(layout.items.empty());
    std::vector<uint8_t> ordinal = bytes;
    const size_t faceAt = extended ? 46 : 34;
    ordinal[faceAt] = ordinal[faceAt + 1] = 0xFF;
    EXPECT_EQ(QsaReadTemplateLayout(ordinal.data(), ordinal.size(), &layout), kQsaBadArgument);
    EXPECT_TRUE(layout.items.empty());
    EXPECT_EQ(QsaReadTemplateLayout(nullptr, 0, &layout), kQsaBadArgument);
  }
}
