/*
 * Tests the parsing of a 128-byte EDID block into its fields, and the rules that turn its
 * descriptors into serial and model texts. Blocks are built by hand from a zeroed version 1.3
 * block, or taken from the virtual monitor and damaged one byte at a time. A hand-made block must
 * be sealed after its last change, since the parser refuses a header or checksum that does not
 * hold before it looks at anything else. Outside Windows, a separate decoder program is run on the
 * virtual monitor's block as a cross-check.
 */
#include "monitorcontrol/ddc/edid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/platform/tests/temp_names.h"
#include "monitorcontrol/ddc/tests/edid_blocks.h"
#include "outside/virtualmonitor/virtual_monitor.h"

namespace {

// A version 1.3 block with the given descriptors (tag, 13 characters).
struct Block {
  uint8_t b[kEdidBlockSize] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  Block() {
    b[18] = 1;
    b[19] = 3;
  }
  // The bytes with their header and a checksum that holds.
  const uint8_t* Sealed() {
    SealEdid(b);
    return b;
  }
  // Here at is the offset of an 18-byte descriptor: the tag goes to byte 3 and the text to bytes 5
  // to 17. Longer text is cut to 13 characters, and shorter text leaves the remaining bytes as
  // they were. Returning the block lets calls be chained.
  Block& Descriptor(int at, uint8_t tag, const char* text) {
    b[at + 3] = tag;
    std::memcpy(b + at + 5, text, std::strlen(text) < 13 ? std::strlen(text) : 13);
    return *this;
  }
  Block& Serial(uint32_t s) {
    // Lowest byte first: 12345 is 0x3039, so byte 12 gets 0x39 and byte 13 gets 0x30.
    for (int i = 0; i < 4; ++i) b[12 + i] = static_cast<uint8_t>(s >> (8 * i));
    return *this;
  }
};

// The block is taken by value, so sealing it here leaves the caller's bytes alone. EXPECT is used
// because ASSERT cannot stand in a function that returns a value.
EdidInfo Parsed(Block block) {
  EdidInfo info{};
  EXPECT_EQ(kEdidParsed, ParseEdid(block.Sealed(), &info));
  return info;
}

std::string ModelName(const Block& block) {
  char name[64];
  // The result is ignored, so this gives whatever text was left in name; a refused name is checked
  // separately with EdidModelName itself.
  EdidModelName(Parsed(block), name, sizeof name);
  return name;
}

}  // namespace

TEST(Edid, FieldsChromaticitiesAndGamma) {
  Block block;
  block.b[8] = 0x4D;
  block.b[9] = 0xD9;
  block.b[10] = 0xB1;
  // Gamma is stored as hundredths less 100, so 120 reads as 220, a gamma of 2.20.
  block.b[23] = 120;
  // The high eight bits of red x: 0xA3 is 163, and 163 * 4 + 2 = 654, which over 1024 gives
  // 0.638671875.
  block.b[27] = 0xA3;
  block.b[25] = 0x80;  // red x low bits 10
  block.b[20] = 0x80;
  const EdidInfo info = Parsed(block);
  EXPECT_EQ(0xD94D, info.manufacturer);
  EXPECT_EQ(177, info.productCode);
  EXPECT_EQ(220, info.gammaTimes100);
  EXPECT_DOUBLE_EQ(0.638671875, info.redX);
  EXPECT_EQ(1, info.digitalInput);
  EXPECT_EQ(1, info.fixedOne);
  EXPECT_EQ(3, info.fixedThree);
  EXPECT_DOUBLE_EQ(0.5, EdidChromaticity(512));
  EXPECT_DOUBLE_EQ(1.0 / 1024, EdidChromaticity(1));
}

TEST(Edid, BadVersionOrRevisionLeavesTheInfo) {
  const struct {
    uint8_t version, revision;
    // Each block is sealed, so the version or revision is the one thing wrong with it. The 7 put
    // into the info would turn into the block's 0x22 if fields were copied before the check.
    int status;
  } cases[] = {{0, 3, kEdidBadVersion}, {2, 3, kEdidBadVersion}, {1, 0, kEdidBadRevision}, {1, 4, kEdidBadRevision}};
  for (const auto& c : cases) {
    Block block;
    block.b[18] = c.version;
    block.b[19] = c.revision;
    block.b[8] = 0x22;
    EdidInfo info{};
    info.manufacturer = 7;
    EXPECT_EQ(c.status, ParseEdid(block.Sealed(), &info));
    EXPECT_EQ(7, info.manufacturer);
  }
}

// A block whose fixed header or checksum does not hold is refused before
// any field is taken, as noise on the bus would make it.
TEST(Edid, HeaderAndChecksumMustHold) {
  ManualClock clock;
  VirtualMonitor monitor(&clock);
  uint8_t edid[kEdidBlockSize];
  monitor.Edid(edid);
  EdidInfo info{};
  ASSERT_EQ(kEdidParsed, ParseEdid(edid, &info));
  EXPECT_TRUE(EdidBlockIntact(edid));
  const struct {
    int at;
    uint8_t flip;
    // Flipping any bits of one byte breaks the sum as well, so the header cases also show that the
    // header is checked before the checksum. Byte 127 is the checksum itself.
    int status;
  } cases[] = {{0, 0x01, kEdidBadHeader}, {7, 0x80, kEdidBadHeader}, {3, 0x10, kEdidBadHeader},
               {8, 0x01, kEdidBadChecksum}, {127, 0x5A, kEdidBadChecksum}, {70, 0xFF, kEdidBadChecksum}};
  for (const auto& c : cases) {
    uint8_t damaged[kEdidBlockSize];
    std::memcpy(damaged, edid, sizeof damaged);
    damaged[c.at] ^= c.flip;
    EdidInfo untouched{};
    untouched.manufacturer = 7;
    EXPECT_EQ(c.status, ParseEdid(damaged, &untouched)) << c.at;
    EXPECT_EQ(7, untouched.manufacturer) << c.at;
    EXPECT_FALSE(EdidBlockIntact(damaged)) << c.at;
  }
}

TEST(Edid, SerialTextRules) {
  const struct {
    Block block;
    const char* serial;
  } cases[] = {
      {Block().Serial(12345).Descriptor(108, 0xFF, "SN-77\n      "), "SN-77"},  // 0xFF at [108] beats the number
      {Block().Serial(12345), "12345"},
      {Block().Serial(0x01010101), "0000"},
      {Block().Serial(0x01010101).Descriptor(90, 0xFF, "   \n"), "0000"},
      {Block().Serial(0xFFFFFFFF), "-1"},  // the number is printed signed
      // A serial is a file-name part: no separators, no dots, no drive colon.
      {Block().Descriptor(72, 0xFF, "../..\\C:x"), "______C_x"},
  };
  // A newline ends the text and a descriptor left blank counts as none. The number 0x01010101
  // gives "0000" rather than its decimal digits. The hyphen of SN-77 stays, while each dot, slash,
  // backslash and colon becomes an underscore.
  for (const auto& c : cases) EXPECT_STREQ(c.serial, Parsed(c.block).serialText);
}

TEST(Edid, ModelNameRules) {
  const struct {
    Block block;
    const char* name;
  } cases[] = {
      {Block().Descriptor(72, 0xFC, "PANORAMA 2460").Descriptor(108, 0xFC, "WX\n          "), "PANORAMA 2460WX"},
      {Block(), "Unnamed Monitor"},
      {Block().Descriptor(90, 0xFC, "L/R-\"x\" \r\n"), "L_R__x_"},
  };
  // Two name descriptors are joined in block order with nothing between them. Unlike in a serial,
  // a hyphen becomes an underscore here, and trailing blanks and line ends are dropped before the
  // replacement, so they leave no underscores.
  for (const auto& c : cases) EXPECT_EQ(c.name, ModelName(c.block));
  char name[64];
  // A descriptor that is present but blank is refused, unlike a block with no name descriptor,
  // which gets the stock name.
  EXPECT_FALSE(EdidModelName(Parsed(Block().Descriptor(90, 0xFC, "    ")), name, sizeof name));
}

TEST(Edid, TheVirtualMonitorsBlockReadsAsItsPanel) {
  ManualClock clock;
  VirtualMonitor monitor(&clock);
  Block block;
  monitor.Edid(block.b);
  const EdidInfo info = Parsed(block);
  EXPECT_STREQ("VM246001", info.serialText);
  EXPECT_EQ("KV2460", ModelName(block));
  // Chromaticities are stored in steps of 1/1024, so a value may differ from the panel's by up to
  // one step.
  EXPECT_NEAR(0.64, info.redX, 1.0 / 1024);
  EXPECT_NEAR(0.06, info.blueY, 1.0 / 1024);
  EXPECT_NEAR(0.3050, info.whiteX, 1.0 / 1024);
  EXPECT_EQ(220, info.gammaTimes100);
  EXPECT_EQ(0x2460, info.productCode);
}

#ifndef _WIN32
// An independent decoder reads the same block with a valid checksum and
// the same identity and chromaticities.
TEST(Edid, AnIndependentDecoderAgrees) {
  // A shell returns non-zero when it cannot find the command; the test is then skipped, not
  // failed.
  if (std::system("command -v edid-decode >/dev/null 2>&1") != 0) GTEST_SKIP() << "edid-decode missing";
  ManualClock clock;
  VirtualMonitor monitor(&clock);
  uint8_t block[128];
  monitor.Edid(block);
  const std::string path = temp_names::UniqueTempPath("virtual_monitor.edid");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(block, 1, sizeof block, f);
  std::fclose(f);
  FILE* p = popen(("edid-decode " + path + " 2>&1").c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) out += line;
  pclose(p);
  // The decoder prints the product code in decimal: 9312 is the 0x2460 read by the parser.
  for (const char* expected : {"Manufacturer: KSA", "Model: 9312", "Serial Number: 10597059",
                               "Display Product Name: 'KV2460'",
                               "Display Product Serial Number: 'VM246001'", "Red  : 0.6396, 0.3300",
                               "White: 0.3046, 0.3203", "Gamma: 2.20", "Checksum: 0x"}) {
    EXPECT_NE(std::string::npos, out.find(expected)) << expected << "\n" << out;
  }
  // "Checksum: 0x" is printed for a wrong sum too, followed by what it should be, so this check is
  // what proves the sum right.
  EXPECT_EQ(std::string::npos, out.find("should be")) << out;
  EXPECT_EQ(std::string::npos, out.find("Failures")) << out;
}
#endif

TEST(Edid, RecognisedMonitorsNeedAPrologueValue) {
  const struct {
    uint16_t manufacturer, product;
    int value;
  } cases[] = {{0xD94D, 177, 2}, {0xD94D, 1968, 2}, {0xD94D, 178, 1}, {0x4D24, 6652, 2}, {0x4D24, 6653, 0}, {0xA338, 25022, 0}};
  // The fallback depends on the manufacturer: the unlisted product 178 still gives 1 under 0xD94D,
  // while 6653 gives 0 under 0x4D24.
  for (const auto& c : cases) {
    EdidInfo info{};
    info.manufacturer = c.manufacturer;
    info.productCode = c.product;
    EXPECT_EQ(c.value, EdidPrologueValue(info)) << c.manufacturer << " " << c.product;
  }
}
