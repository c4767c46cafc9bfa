/*
 * Checks how settings text becomes an OrvixIOSettings, and where that text is taken from. The
 * parser tests hand literal text to OrvixIOParseSettings and compare the fields, once for a text
 * that is accepted and once for a table of items that must be refused. The environment test goes
 * through two process-wide variables and a temporary file, so its steps build on each other and
 * must stay in order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "outside/orvixio/simulation_settings.h"

namespace {

void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());  // the empty text removes the variable
#else
  // setenv with an empty value would leave the variable defined but empty, so it is removed here
  // to match the Windows branch.
  if (value.empty()) unsetenv(name);
  else setenv(name, value.c_str(), 1);
#endif
}

}  // namespace

TEST(SimulationSettings, ItemsSetTheirFieldsAndLeaveTheOthers) {
  OrvixIOSettings s;
  std::string error;
  // The text mixes semicolons, LF, CRLF, an empty line, a trailing # comment and uneven spaces
  // around "=", so the separators are tested along with the values.
  ASSERT_TRUE(OrvixIOParseSettings("devices = table, display_ambient  # no hand-held\n"
                                   "seed=7; noise = 0.3\r\nstrip=31\n\n"
                                   "table_origin = 12.5, 20\ntable_pitch=8,9\nsensor=100,50,16,24\n"
                                   "tile = dirty\nkey_every=3\nchart=/tmp/chart.ti1\ntable_angle = -2.5\n"
                                   "strip_error = 0.8; repeatability = stated; slip = 4; key_file = /tmp/keys.txt\n"
                                   "table_hand = 40, 30, 104.5, 30",
                                   &s, &error))
      << error;
  EXPECT_FALSE(s.handheld || s.displayLt);
  EXPECT_TRUE(s.table && s.display && s.displayAmbient);
  EXPECT_EQ(s.seed, 7u);
  EXPECT_EQ(s.noise, 0.3);
  EXPECT_EQ(s.strip, 31);
  EXPECT_EQ(s.tableOrigin[0], 12.5);
  EXPECT_EQ(s.tablePitch[1], 9);
  EXPECT_EQ(s.sensor[0], 100);
  EXPECT_EQ(s.sensor[3], 24);
  EXPECT_EQ(s.tile, "dirty");
  EXPECT_EQ(s.keyEvery, 3);
  EXPECT_EQ(s.chart, "/tmp/chart.ti1");
  EXPECT_EQ(s.tableAngle, -2.5);
  EXPECT_EQ(s.stripError, 0.8);
  EXPECT_TRUE(s.repeatability);
  EXPECT_EQ(s.slip, 4);
  EXPECT_EQ(s.keyFile, "/tmp/keys.txt");
  EXPECT_EQ(s.tableHand, (std::vector<double>{40, 30, 104.5, 30}));
  // No item names this field, so it must still equal that of a freshly constructed object.
  EXPECT_EQ(s.ambientLux, OrvixIOSettings().ambientLux);
}

TEST(SimulationSettings, AnyBadItemRefusesTheWholeText) {
  // Several entries fail on one detail: 5000000000 exceeds 32 unsigned bits, 1e999 overflows a
  // double, and "40, 30, 50" leaves an x without its y.
  const char* bad[] = {
      "devices = handheld, scanner", "strip = 0",         "strip = 2.5",        "noise = -1",
      "seed = 5000000000",           "table_pitch = 0.5, 10", "table_origin = 1", "sensor = 0, 0, 0, 10",
      "sensor = 1,2,3,4,5",          "tile = wet",        "noise = nan",        "noise = 1e999",
      "printer =",                   "colour = red",      "table_angle = 60",      "strip",              "strip = 20x",
      "repeatability = on",          "strip_error = 9",   "slip = -1",          "key_file =",          "table_hand = 40",
      "table_hand = 40, 30, 50",     "table_hand = 700, 30", "table_hand = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18",
  };
  for (const char* item : bad) {
    OrvixIOSettings s;
    std::string error;
    // The valid first line makes the bad one item 2, and its seed would show up in s if items were
    // stored as they are read.
    const std::string text = std::string("seed = 9\n") + item;
    EXPECT_FALSE(OrvixIOParseSettings(text, &s, &error)) << item;
    EXPECT_NE(error.find("item 2"), std::string::npos) << error;
    EXPECT_EQ(s.seed, OrvixIOSettings().seed) << "partly applied: " << item;
  }
}

TEST(SimulationSettings, EnvironmentTextComesBeforeTheFile) {
  const std::string file = testing::TempDir() + "orvixio_settings.txt";
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("strip = 12\n", f);
  std::fclose(f);
  OrvixIOSettings s;
  std::string error;
  SetVariable("ORVIXIO_SIMULATION", "");
  SetVariable("ORVIXIO_SIMULATION_FILE", file);
  EXPECT_TRUE(OrvixIOSimulationChosen());
  EXPECT_TRUE(OrvixIOSettingsFromEnvironment(&s, &error)) << error;
  EXPECT_EQ(s.strip, 12);
  // The file variable still names the file with strip = 12, so reading 5 shows which source wins.
  SetVariable("ORVIXIO_SIMULATION", "strip = 5");
  EXPECT_TRUE(OrvixIOSettingsFromEnvironment(&s, &error));
  EXPECT_EQ(s.strip, 5);
  SetVariable("ORVIXIO_SIMULATION", "");
  SetVariable("ORVIXIO_SIMULATION_FILE", file + ".missing");
  EXPECT_FALSE(OrvixIOSettingsFromEnvironment(&s, &error));
  EXPECT_NE(error.find("not readable"), std::string::npos);
  // With both variables removed nothing selects the simulation, and later tests in this process do
  // not inherit them.
  SetVariable("ORVIXIO_SIMULATION_FILE", "");
  EXPECT_FALSE(OrvixIOSimulationChosen());
}
