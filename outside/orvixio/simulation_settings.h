#pragma once
// The setting that chooses the simulated instruments behind the device SDK
// stand-in and describes what they see: which devices answer, the printed
// chart on the table or under the hand-held instrument, the printer that
// printed it, the measurement noise and the instruments' repeatability,
// the hand's stray over a strip, the place of the display sensor on
// the screen, the ambient light and the faults of the calibration tile.
//
// The text is a list of "key = value" items, one per line or separated by
// ';'; '#' starts a comment.  It comes from the environment variable
// ORVIXIO_SIMULATION or, when that is not set, from the file named by
// ORVIXIO_SIMULATION_FILE.
#include <cstdint>
#include <string>
#include <vector>

struct OrvixIOSettings {
  // devices = handheld, table, display, display_lt, display_ambient (any of
  // them, or none)
  bool handheld = true;
  bool table = true;
  bool display = true;
  bool displayLt = false;        // the light variant of the display colorimeter
  bool displayAmbient = false;   // the display colorimeter measures ambient light itself
  uint32_t seed = 44;            // seed of the measurement noise
  double noise = 0.15;           // standard deviation of each CIELAB channel of a reflectance reading
  double stripError = 0;         // the hand's sideways stray over a strip read by hand (mm, 1 sigma)
  bool repeatability = false;    // emission readings scatter as their instruments state it
  std::string printer;           // the press's parameter file (empty: the built-in FOGRA39L press)
  std::string chart;             // CMYK patches of the printed chart (empty: FOGRA39L's)
  int strip = 20;                // patches per strip
  double tableOrigin[2] = {40, 30};  // table position of the first patch's centre (mm)
  double tablePitch[2] = {10, 10};   // patch pitch along a strip, strip pitch (mm)
  double tableSize[2] = {640, 460};  // travel of the table head (mm)
  double tableAngle = 0;             // the chart's rotation on the table (degrees, counter-clockwise)
  int sensor[4] = {-1, -1, 32, 32};  // left, top, width, height; -1: centred on the screen
  double ambientLux = 160;
  double ambientKelvin = 5000;
  int keyEvery = 0;              // every n-th key query reports a press (0: never)
  // Where the user's hand puts the table's head before each press of the
  // key that the program waits for (its key callback installed), in turn:
  // "table_hand = x1, y1, x2, y2, ..." (mm, at most 8 places).
  std::vector<double> tableHand;
  int slip = 0;                  // the n-th swipe by hand starts past the strip's first patch; the next swipes it again (0: none)
  // A file the user's presses of the device key are written to, a line
  // each (another program acting as the user); empty: none.
  std::string keyFile;
  std::string tile = "clean";    // calibration tile: "clean", "dirty", "misplaced"
  double saturation = 1500;      // cd/m2 above which the display sensor saturates
  // The share of its integration time a display reading of Vxcheck's
  // instrument lasts in real time (0: one look at once).
  double readingTime = 1;
  double scanMargin = 3.0;       // patch length (mm) a scan needs beyond its motion blur
};

// Reads the items of text into settings (items not named keep their
// value).  False with a message naming the item for an unknown key or a
// value out of range; settings is then unchanged.
bool OrvixIOParseSettings(const std::string& text, OrvixIOSettings* settings, std::string* error);

// The display sensor's rectangle from "left, top, width, height" (left and
// top -1: centred); false, sensor unchanged, unless it is exactly that.
bool OrvixIOParseSensorRect(const std::string& value, int sensor[4]);

// The settings from the environment (defaults when neither variable is
// set); false with a message when the text or file cannot be used.
bool OrvixIOSettingsFromEnvironment(OrvixIOSettings* settings, std::string* error);
// True when either variable is set: the programs then run over the
// simulated devices.
bool OrvixIOSimulationChosen();
