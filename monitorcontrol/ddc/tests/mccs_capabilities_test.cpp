/*
 * Runs capability strings through ParseCapabilities and checks the status together with the lists
 * it fills: control codes, preset values, commands and name text. The cases cover a full string,
 * odd tokens, malformed input and lists longer than their arrays. Parse supplies the length and
 * Codes turns the counted array into a vector that can be compared.
 */
#include "monitorcontrol/ddc/mccs_capabilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The length counts the terminating zero, which the parser insists on. It is narrowed to int16_t,
// so text has to stay below 32767 characters.
int16_t Parse(const std::string& text, MccsCapabilities* caps) {
  return ParseCapabilities(text.c_str(), static_cast<int16_t>(text.size() + 1), caps);
}

std::vector<int> Codes(const MccsCapabilities& caps) { return {caps.vcpCodes, caps.vcpCodes + caps.vcpCount}; }

}  // namespace

TEST(MccsCapabilities, ReadsCodesPresetValuesCommandsAndNames) {
  MccsCapabilities caps;
  ASSERT_EQ(kCapabilitiesParsed,
            Parse("(prot(monitor)type(lcd)cmds(01 02 03 0C F3)vcp(10 12 14(01 05 08 0B) 16)vcpname(10(Hell))", &caps));
  EXPECT_EQ((std::vector<int>{0x10, 0x12, 0x14, 0x16}), Codes(caps));
  EXPECT_EQ((std::vector<int>{1, 5, 8, 11}), std::vector<int>(caps.presetValues, caps.presetValues + caps.presetCount));
  EXPECT_EQ((std::vector<int>{0x01, 0x02, 0x03, 0x0C, 0xF3}),
            std::vector<int>(caps.commands, caps.commands + caps.commandCount));
  // The text after "vcpname(" is kept as it stands, both closing brackets included.
  EXPECT_STREQ("10(Hell))", caps.nameText);
}

TEST(MccsCapabilities, TokenRulesAndFailures) {
  // In the last row only the first vcp group counts: "0x12" gives 0x00 for the digit before the x
  // and 0x12 for the pair after it, while 0x16 is never taken.
  const struct {
    const char* text;
    int16_t status;
    std::vector<int> codes;
  } cases[] = {
      {"(VCP(10 12))", kCapabilitiesParsed, {0x10, 0x12}},        // case is ignored
      {"(Vcp(10 12(00 01) 16))", kCapabilitiesParsed, {0x10, 0x12, 0x16}},  // values of other codes ignored
      {"(vcp(123 7))", kCapabilitiesParsed, {0x12, 0x3, 0x7}},    // three digits split, a lone digit
      {"(vcp(10 12 (14)", kCapabilitiesInvalid, {}},              // unclosed group
      {"(cmds(01))", kCapabilitiesInvalid, {}},                   // no vcp group
      {"cmds( vcp(0x12) vcp(0x16) )", kCapabilitiesParsed, {0x00, 0x12}},  // the USB route's own string
  };
  for (const auto& c : cases) {
    MccsCapabilities caps;
    EXPECT_EQ(c.status, Parse(c.text, &caps)) << c.text;
    if (c.status == kCapabilitiesParsed) EXPECT_EQ(c.codes, Codes(caps)) << c.text;
  }
  MccsCapabilities caps;
  // The vcp group is well formed, but the last of the eight bytes is 'x' and not a zero, which
  // alone makes the parser refuse it.
  const char unterminated[] = {'v', 'c', 'p', '(', '1', '0', ')', 'x'};
  EXPECT_EQ(kCapabilitiesInvalid, ParseCapabilities(unterminated, sizeof unterminated, &caps));
  EXPECT_EQ(kCapabilitiesInvalid, ParseCapabilities("", 0, &caps));
}

TEST(MccsCapabilities, OverlongListsAreCutAtTheirRoomAndReported) {
  // Builds 30 preset values, 201 control codes (14 and then 200 times 10) and 200 commands, so
  // that each list exceeds its array.
  std::string vcp = "vcp(14(", cmds = "cmds(";
  for (int i = 0; i < 30; ++i) vcp += "01 ";
  vcp += ") ";
  for (int i = 0; i < 200; ++i) {
    vcp += "10 ";
    cmds += "01 ";
  }
  MccsCapabilities caps;
  EXPECT_EQ(kCapabilitiesOverlong, Parse("(" + cmds + ")" + vcp + "))", &caps));
  EXPECT_EQ(kMccsMaxVcpCodes, caps.vcpCount);
  EXPECT_EQ(kMccsMaxCommands, caps.commandCount);
  EXPECT_EQ(kMccsMaxPresetValues, caps.presetCount);
  // The single code fits, so here the status comes from the name alone. The name is cut one short
  // of its buffer to leave room for the terminating zero.
  EXPECT_EQ(kCapabilitiesOverlong, Parse("vcp(10)vcpname(" + std::string(5000, 'n'), &caps));
  EXPECT_EQ(std::string(kMccsNameTextSize - 1, 'n'), caps.nameText);
}
