/*
 * Checks the control table from both ends: fixed positions must give their codes, and codes must
 * lead back to the first position holding them. Names are compared exactly, trailing characters
 * included.
 */
#include "monitorcontrol/ddc/vcp_table.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(VcpTable, PositionsTheSystemUsesHoldTheirCodes) {
  const struct {
    int index;
    int code;
  } cases[] = {{kVcpIndexBrightness, 0x10}, {kVcpIndexContrast, 0x12}, {kVcpIndexColorPreset, 0x14},
               {kVcpIndexRedGain, 0x16},    {kVcpIndexGreenGain, 0x18}, {kVcpIndexBlueGain, 0x1A},
               {kVcpIndexColorCurveAdjust, 0x54}, {kVcpIndexRedBias, 0x6C}, {kVcpIndexGreenBias, 0x6E},
               {kVcpIndexBlueBias, 0x70},   {143, 0xE3},                {144, 0x54},
               {146, 0x00}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.code, GetVcpCode(c.index)) << c.index;
    // Positions from 144 on repeat earlier codes, so the way back ends elsewhere: 144 holds 0x54
    // and gives 52, 146 holds 0x00 and gives 0.
    EXPECT_EQ(c.index < 144 ? c.index : (c.code == 0x54 ? 52 : 0), FindVcpIndex(c.code)) << c.index;
  }
}

TEST(VcpTable, LookUpsAndNamesFollowTheTable) {
  EXPECT_EQ(-1, FindVcpIndex(0xF5));
  EXPECT_EQ(57, FindVcpIndex(0x5B));  // the second 0x5B is never found by code
  EXPECT_EQ(60, FindVcpIndex(0x5E));
  EXPECT_STREQ("Brightness ", GetVcpName(12));
  EXPECT_STREQ("V Size", GetVcpName(FindVcpIndex(0x32)));
  EXPECT_STREQ("InputLevelSelect\t", GetVcpName(61));
  EXPECT_STREQ("AuxiliaryDisplayData=", GetVcpName(FindVcpIndex(0xCF)));
  EXPECT_STREQ("", GetVcpName(145));
  EXPECT_STREQ("", GetVcpName(147));
  // Position 0 also holds code 0, so a result of 0 alone does not tell a bad index.
  EXPECT_EQ(0, GetVcpCode(-1));
}
