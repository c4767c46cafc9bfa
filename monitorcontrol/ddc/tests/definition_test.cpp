/*
 * Tests the parsing of definition text held in memory, then the loading of definition files into a
 * monitor on a virtual bus. The fixture sets up the bus and temporary folders; a test attaches a
 * monitor, asks it for its definition file name, writes XML there, loads it and checks the
 * monitor, its record and its controller. The alias test replaces the model name instead and needs
 * no bus route.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "monitorcontrol/ddc/definition_reader.h"
#include "monitorcontrol/ddc/tests/virtual_bus_fixture.h"
#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/tests/temp_folders.h"

namespace {

using temp_folders::WriteBytes;

// Holds pointers into the string, which must therefore outlive the returned text; the tests keep
// it in a local variable.
DefinitionText Text(const std::string& s) { return DefinitionText{s.data(), s.data() + s.size()}; }

TEST(DefinitionReader, NumbersInHexadecimalOrDecimalAndTextsThatAreNoNumbers) {
  const std::string xml = "<a>0x14</a><b> 20</b><c>abc</c><d>-7</d><e>  2.5 </e>";
  // Starts at a value that occurs nowhere in the text, so a call that stored nothing would show.
  int value = 99;
  ASSERT_EQ(kElementFound, GetInt(Text(xml), nullptr, "a", &value));
  EXPECT_EQ(20, value);
  GetInt(Text(xml), nullptr, "b", &value);
  EXPECT_EQ(20, value);
  // Found reports that the element exists, not that it held a number: "abc" leaves the 20 read
  // before.
  EXPECT_EQ(kElementFound, GetInt(Text(xml), nullptr, "c", &value));
  EXPECT_EQ(20, value);  // left as it was
  int16_t shortValue = 0;
  GetShort(Text(xml), nullptr, "d", &shortValue);
  EXPECT_EQ(-7, shortValue);
  float f = 0;
  GetFloat(Text(xml), nullptr, "e", &f);
  EXPECT_FLOAT_EQ(2.5f, f);
  EXPECT_EQ(kElementMissing, GetInt(Text(xml), nullptr, "A", &value));  // names match exactly
}

TEST(DefinitionReader, ElementsKeepTheirRawContentAndRepeatedCallsWalkThem) {
  // The space after the first opening tag is dropped, while the line break and space before its
  // closing tag are kept.
  const std::string xml = "<VCP> <code>1</code>\n </VCP>\r\n<VCP><code>2</code></VCP><open>no end";
  char out[64];
  const char* cursor = nullptr;
  ASSERT_EQ(kElementFound, FindElement(Text(xml), &cursor, "VCP", out, sizeof out));
  EXPECT_STREQ("<code>1</code>\n ", out);
  ASSERT_EQ(kElementFound, FindElement(Text(xml), &cursor, "VCP", out, sizeof out));
  EXPECT_STREQ("<code>2</code>", out);
  // The cursor stands behind the second element now, so a third call finds nothing.
  EXPECT_EQ(kElementMissing, FindElement(Text(xml), &cursor, "VCP", out, sizeof out));
  // An element that is never closed counts as missing, even though its opening tag is there.
  EXPECT_EQ(kElementMissing, FindElement(Text(xml), nullptr, "open", out, sizeof out));
}

TEST(DefinitionReader, ContentsAndTokensLongerThanTheirRoomAreRefused) {
  const std::string xml = "<name>" + std::string(300, 'n') + "</name><next>1</next>";
  char small[16];
  const char* cursor = nullptr;
  EXPECT_EQ(kElementTooLong, FindElement(Text(xml), &cursor, "name", small, sizeof small));
  int value = 0;
  // The refused element has still moved the cursor, so one oversized entry does not stop a walk
  // over the rest.
  EXPECT_EQ(kElementFound, GetInt(Text(xml), &cursor, "next", &value));  // the walk goes on behind it
  const std::string longTag = "<" + std::string(300, 't') + ">x</t>";
  char token[kMaxTokenLength + 1];
  const char* at = longTag.data();
  EXPECT_EQ(kTokenTooLong, ReadToken(Text(longTag), &at, token, kMaxTokenLength));
  // A refused token leaves the position where it was, so it is up to the caller to move on.
  EXPECT_EQ(longTag.data(), at);
  EXPECT_EQ(kElementMissing, FindElement(Text(longTag), nullptr, "t", small, sizeof small));
  const std::string afterLongTag = longTag + "<t>ok</t>";
  // The search gets past the overlong tag and finds the proper element behind it; the stray
  // closing tag in between does no harm.
  EXPECT_EQ(kElementFound, FindElement(Text(afterLongTag), nullptr, "t", small, sizeof small));
  EXPECT_STREQ("ok", small);
}

// A monitor with a given model name on the virtual monitor's bus.
class DefinitionTest : public VirtualBusFixture, public TempFolders {
 protected:
  void SetUp() override {
    // The bus comes up before the folders, and TearDown undoes the two in reverse order.
    VirtualBusFixture::SetUp();
    MakeFolders();
  }
  void TearDown() override {
    RemoveFolders();
    VirtualBusFixture::TearDown();
  }

  // The virtual monitor's EDID and a direct DDC route to it.
  void Attach(CVesaMonitorBase* m) {
    uint8_t edid[kEdidBufferSize] = {};
    monitor.Edid(edid);
    m->SetEdid(edid);
    m->SetController(new CDirectDdcController(m));
    // The port has to be set for a direct route, since the monitor code takes port 0 to mean USB.
    m->Connection().port = bus.MonitorPort();
    m->Connection().connectionType = kConnectionDirectI2c;
  }
  std::string FileName(CVesaMonitorBase* m) {
    char path[1024];
    EXPECT_TRUE(m->BuildDefinitionFileName(path, sizeof path));
    return path;
  }
};

TEST_F(DefinitionTest, KeysReachTheMonitorTheRecordAndTheController) {
  CVesaMonitorBase m;
  Attach(&m);
  // No file exists yet, so loading must fail; the file name can be built all the same, from the
  // model in the attached EDID.
  EXPECT_FALSE(m.LoadDefinitionFile());
  EXPECT_NE(std::string::npos, FileName(&m).find("KV2460_") );
  WriteBytes(FileName(&m),
             "<MonitorDefinition>\n"
             "<Chromaticity><Color>Red</Color><x>0.68</x><y>0.31</y></Chromaticity>\n"
             "<Chromaticity><Color>Green</Color><x>0.21</x><y>0.71</y></Chromaticity>\n"
             "<Chromaticity><Color>Blue</Color><x>0.15</x><y>0.05</y></Chromaticity>\n"
             "<Chromaticity><Color>White</Color><x>0.3127</x><y>0.329</y></Chromaticity>\n"
             "<VCP><stringName>Preset</stringName><code>0x14</code></VCP>\n"
             "<VCP><code>0x14</code></VCP><VCP><code>0x99</code></VCP>\n"
             "<VCPEx><stringName>Sharpness</stringName><code>0x87</code><VCPExControlType>2</VCPExControlType></VCPEx>\n"
             "<DDCCommandOffset><cmd>0x10</cmd><offset>5</offset></DDCCommandOffset>\n"
             "<DDCMapping><old>0x16</old><new>0xE0</new></DDCMapping>\n"
             "<BiasesReversed>1</BiasesReversed><Technology>3</Technology><VxtuneSupport>1</VxtuneSupport>\n"
             "<CanManuallyAdjustGains>1</CanManuallyAdjustGains><MDFSource>lab</MDFSource>\n"
             "<InternalLUTDepth>10</InternalLUTDepth><InternalLUTChannels>3</InternalLUTChannels>\n"
             "<PrologueType>2</PrologueType><DefaultWhitePoint>120</DefaultWhitePoint>\n"
             "</MonitorDefinition>\n");
  ASSERT_TRUE(m.LoadDefinitionFile());
  EXPECT_TRUE(m.IsXmlProfileEnabled());
  EXPECT_TRUE(m.IsDdcSupported());
  EXPECT_NEAR(0.68, m.Colorimetry()->red.x, 1e-6);
  EXPECT_NEAR(0.329, m.Colorimetry()->white.y, 1e-6);
  EXPECT_EQ(1, m.Controls()[kVcpIndexColorPreset].present);
  ASSERT_EQ(1u, m.ExtendedControls().size());
  EXPECT_EQ(0x87, m.ExtendedControls()[0].code);
  EXPECT_STREQ("Sharpness", m.ExtendedControls()[0].name);
  EXPECT_EQ(2, m.ExtendedControls()[0].controlType);
  EXPECT_EQ(5, m.GetController()->GetValueOffset(0x10));
  EXPECT_EQ(0xE0, m.GetController()->GetCodeMapping(0x16));
  EXPECT_EQ(kTechnologyFrontProjector, m.GetDisplayTechnology());
  EXPECT_EQ(1, m.Data()->Record()->biasesReversed);
  EXPECT_EQ(1, m.Data()->Record()->manualGains);
  EXPECT_STREQ("lab", m.Data()->Record()->mdfSource);
  EXPECT_EQ(10, m.GetController()->GetLutDepth());
  EXPECT_EQ(120, m.GetDefaultWhitePoint());
  // With a default white point of 120 the dark grey point is expected at half of it, 60.
  EXPECT_EQ(60, m.GetDarkGreyPoint());
  // The file has no ColorPreset element, so the preset stays at -1, the value that makes
  // PrepareFromDsdb test presets.
  EXPECT_EQ(-1, m.GetColorPreset());
  // Opening clears the controller's tables; the definition's come back.
  ASSERT_TRUE(m.Open(0));
  EXPECT_EQ(5, m.GetController()->GetValueOffset(0x10));
  EXPECT_EQ(0xE0, m.GetController()->GetCodeMapping(0x16));
  EXPECT_EQ(10, m.GetController()->GetLutDepth());
  EXPECT_EQ(3, m.GetController()->GetLutChannels());
}

TEST_F(DefinitionTest, PrimariesChangeOnlyWhenAllFourColoursAreGiven) {
  CVesaMonitorBase m;
  Attach(&m);
  // A marker unlike the file's 0.68, to show that red was left alone. White is missing, which
  // holds back all the primaries, yet loading still succeeds.
  m.Colorimetry()->red.x = 0.5;
  WriteBytes(FileName(&m),
             "<Chromaticity><Color>Red</Color><x>0.68</x><y>0.31</y></Chromaticity>"
             "<Chromaticity><Color>Green</Color><x>0.21</x><y>0.71</y></Chromaticity>"
             "<Chromaticity><Color>Blue</Color><x>0.15</x><y>0.05</y></Chromaticity>");
  ASSERT_TRUE(m.LoadDefinitionFile());
  EXPECT_EQ(0.5, m.Colorimetry()->red.x);
}

TEST_F(DefinitionTest, ColourPresetsSetTheGainAndBiasLimits) {
  // Each gain limit is the largest over the presets: red 200 of 200 and 150, green 240 of 190 and
  // 240, blue 180 from the first alone. The overall gain limit is likewise 255 of 255 and 100.
  const std::string presets =
      "<ColorPreset><code>5</code><MaxGainRed>200</MaxGainRed><MaxGainGreen>190</MaxGainGreen>"
      "<MaxGainBlue>180</MaxGainBlue><MaxBiasRed>100</MaxBiasRed><LimitGainAll>255</LimitGainAll>"
      "<LimitBiasAll>128</LimitBiasAll></ColorPreset>"
      "<ColorPreset><code>8</code><MaxGainRed>150</MaxGainRed><MaxGainGreen>240</MaxGainGreen>"
      "<LimitGainAll>100</LimitGainAll></ColorPreset>";
  // A forced percentage replaces all three gains: 80 percent of 255 is 204. At 0 or 101 it is
  // ignored and the presets' gains stand. With a gain limit preset, 50 percent of 255 is 127.5,
  // cut to 127.
  const struct {
    const char* extra;
    int16_t gains[3];
    int16_t gainLimit;
  } cases[] = {
      {"", {200, 240, 180}, 255},
      {"<ForceGainsMaxPercent>80</ForceGainsMaxPercent>", {204, 204, 204}, 255},
      {"<ForceGainsMaxPercent>0</ForceGainsMaxPercent>", {200, 240, 180}, 255},
      {"<ForceGainsMaxPercent>101</ForceGainsMaxPercent>", {200, 240, 180}, 255},
      // The largest maximum of the three gains in that preset: 255 on the virtual monitor.
      {"<GainLimitPreset>5</GainLimitPreset><ForceGainsMaxPercent>50</ForceGainsMaxPercent>", {127, 127, 127}, 255},
  };
  for (const auto& c : cases) {
    // A new monitor for each case keeps the limits of one from carrying over into the next.
    CVesaMonitorBase m;
    Attach(&m);
    WriteBytes(FileName(&m), presets + c.extra + "<ColorPresetPreference>8</ColorPresetPreference>");
    ASSERT_TRUE(m.LoadDefinitionFile());
    EXPECT_EQ(2, m.GetColorPresetCount());
    // The stated preference picks 8 although 5 comes first in the file.
    EXPECT_EQ(8, m.GetColorPreset());
    const int16_t* limits = m.Colorimetry()->limits;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.gains[i], limits[i]) << c.extra << " " << i;
    EXPECT_EQ(c.gainLimit, limits[6]) << c.extra;
    EXPECT_EQ(128, limits[7]);
    EXPECT_EQ(100, limits[3]);
  }
  // Saved gains are not overridden; a bias limit of 0 clears the biases.
  CVesaMonitorBase saved;
  Attach(&saved);
  // With this mark set, the 17 below must survive both the preset's 200 and the forced 80 percent.
  // The red bias of 9 still becomes 0, as the preset gives no overall bias limit.
  saved.Data()->Record()->savedGainsHeld = 1;
  saved.Colorimetry()->limits[0] = 17;
  WriteBytes(FileName(&saved), "<ColorPreset><code>3</code><MaxGainRed>200</MaxGainRed><MaxBiasRed>9</MaxBiasRed>"
                               "</ColorPreset><ForceGainsMaxPercent>80</ForceGainsMaxPercent>");
  ASSERT_TRUE(saved.LoadDefinitionFile());
  EXPECT_EQ(3, saved.GetColorPreset());
  EXPECT_EQ(17, saved.Colorimetry()->limits[0]);
  EXPECT_EQ(0, saved.Colorimetry()->limits[3]);
}

TEST_F(DefinitionTest, AliasesMapModelsToTheDefinitionFileOfAnother) {
  // Supplies the model name directly, so aliases can be tested for names the virtual monitor does
  // not have.
  class Named : public CVesaMonitorBase {
   public:
    explicit Named(const char* model) : model_(model) {}
    bool GetModelName(char* name) override {
      std::strcpy(name, model_);
      return true;
    }
    const char* model_;
  };
  // Covers the line forms: blanks around the equals sign are trimmed, an empty right side is a
  // valid alias, and a last line without a line break is not taken.
  WriteBytes(resources / "Aliases.txt",
             "Kesa KV2460 =\tKesa Base\r\nEmpty=\nNoEquals\n=orphan\nLast=NotAdded");
  // This model is not in the file just written, so its alias must come from the built-in list.
  Named builtIn("NSZ2107U");
  EXPECT_STREQ("DP2060U", builtIn.FindAlias("NSZ2107U"));
  const std::string name = FileName(&builtIn);
  // The file name uses the alias, not the monitor's own model; with no EDID attached, the expected
  // number part is eight zeros.
  EXPECT_NE(std::string::npos, name.find("DP2060U_00000000.xml")) << name;
  WriteBytes(name, "<VxtuneSupport>1</VxtuneSupport>");
  EXPECT_TRUE(builtIn.LoadDefinitionFile());
  EXPECT_TRUE(builtIn.IsDdcSupported());
  Named kesa("Kesa KV2460");
  EXPECT_STREQ("Kesa Base", kesa.FindAlias("Kesa KV2460"));
  EXPECT_STREQ("", kesa.FindAlias("Empty"));
  EXPECT_EQ(nullptr, kesa.FindAlias("Last"));
  // Alias names are compared with case, so the lower-case spelling finds nothing.
  EXPECT_EQ(nullptr, kesa.FindAlias("kesa kv2460"));
  // Reading stops at the 0xFF byte: the line before it counts, the one behind it does not. The
  // literal is split because the C would otherwise be read as a further digit of the hexadecimal
  // escape.
  WriteBytes(resources / "Aliases.txt", std::string("A=B\n\xFF" "C=D\n"));
  Named cut("A");
  EXPECT_STREQ("B", cut.FindAlias("A"));
  EXPECT_EQ(nullptr, cut.FindAlias("C"));
}

}  // namespace
