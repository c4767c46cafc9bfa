/*
 * Turns a text of "key = value" items into the simulation's settings. The text comes from one
 * environment variable or from the file that a second one names; it is cut into lines, each line
 * into key and value, and the key selects a parser that checks the value's range. Items are
 * written to a copy of the caller's settings, which replaces the original only after the last item
 * is accepted. They take effect in the order of the text, so a later item overrides an earlier one
 * with the same key.
 */
#include "outside/orvixio/simulation_settings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kSettingsVariable = "ORVIXIO_SIMULATION";
constexpr const char* kSettingsFileVariable = "ORVIXIO_SIMULATION_FILE";

// Blank text gives an empty string here, before the npos could reach substr, which throws on it.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Comma-separated numbers; false unless exactly count finite ones.
bool ParseNumbers(const std::string& value, int count, double* out) {
  std::stringstream items(value);
  std::string item;
  int n = 0;
  while (std::getline(items, item, ',')) {
    const std::string number = Trim(item);
    // Checked before the write below, so a surplus number never goes past the end of out. An empty
    // item, as in "1,,2", fails too.
    if (n == count || number.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an older error would otherwise
    // refuse a good number.
    errno = 0;
    const double v = std::strtod(number.c_str(), &end);
    // strtod must use up the whole item, which refuses "12mm"; errno catches 1e999, and isfinite
    // the words "inf" and "nan", which strtod accepts.
    if (*end != '\0' || errno != 0 || !std::isfinite(v)) return false;
    out[n++] = v;
  }
  return n == count;
}

bool ParseNumber(const std::string& value, double low, double high, double* out) {
  double v = 0;
  if (!ParseNumbers(value, 1, &v) || v < low || v > high) return false;
  *out = v;
  return true;
}

// Read as a double first, so "20.0" and "2e1" both give 20 while "20.5" fails. The range is
// checked before the cast and lies within an int.
bool ParseInteger(const std::string& value, int low, int high, int* out) {
  double v = 0;
  if (!ParseNumber(value, low, high, &v) || v != std::floor(v)) return false;
  *out = int(v);
  return true;
}

bool ParseDevices(const std::string& value, OrvixIOSettings* s) {
  // The list replaces the earlier choice instead of adding to it: "devices = table" switches the
  // hand-held and the display off, and an empty list leaves no device.
  s->handheld = s->table = s->display = s->displayLt = s->displayAmbient = false;
  std::stringstream items(value);
  std::string item;
  while (std::getline(items, item, ',')) {
    const std::string name = Trim(item);
    if (name == "handheld") s->handheld = true;
    else if (name == "table") s->table = true;
    else if (name == "display") s->display = true;
    else if (name == "display_lt") s->display = s->displayLt = true;
    else if (name == "display_ambient") s->display = s->displayAmbient = true;
    else if (name != "none") return false;
  }
  return true;
}

// The upper bound of 10000, with a pitch of at least 1, keeps the quotients that PatchUnder rounds
// within an int.
bool ParsePair(const std::string& value, double low, double* out) {
  double v[2];
  if (!ParseNumbers(value, 2, v) || v[0] < low || v[1] < low || v[0] > 1e4 || v[1] > 1e4) return false;
  out[0] = v[0];
  out[1] = v[1];
  return true;
}

bool ParseSwitch(const std::string& value, const char* on, const char* off, bool* out) {
  if (value != on && value != off) return false;
  *out = value == on;
  return true;
}

bool ParseNoiseAndLight(const std::string& key, const std::string& value, OrvixIOSettings* s) {
  double seed = 0;
  if (key == "seed") {
    // 4294967295 is the largest uint32_t, and a double holds every whole number up to it exactly,
    // so the cast loses nothing.
    if (!ParseNumber(value, 0, 4294967295.0, &seed) || seed != std::floor(seed)) return false;
    s->seed = uint32_t(seed);
    return true;
  }
  if (key == "noise") return ParseNumber(value, 0, 10, &s->noise);
  if (key == "strip_error") return ParseNumber(value, 0, 5, &s->stripError);
  if (key == "repeatability") return ParseSwitch(value, "stated", "off", &s->repeatability);
  if (key == "ambient_lux") return ParseNumber(value, 0, 200000, &s->ambientLux);
  if (key == "ambient_kelvin") return ParseNumber(value, 1000, 25000, &s->ambientKelvin);
  if (key == "saturation") return ParseNumber(value, 1, 1e6, &s->saturation);
  if (key == "scan_margin") return ParseNumber(value, 0, 100, &s->scanMargin);
  if (key == "reading_time") return ParseNumber(value, 0, 10, &s->readingTime);
  // ParseItem passes on whatever key it does not know itself, so this is where an unknown key
  // becomes an error.
  return false;
}

// A text item: any text but the empty one.
bool ParseText(const std::string& value, std::string* out) {
  if (value.empty()) return false;
  *out = value;
  return true;
}

// An even count of numbers within the table, two to sixteen: places x, y.
bool ParsePlaces(const std::string& value, const OrvixIOSettings& s, std::vector<double>* out) {
  const size_t count = size_t(std::count(value.begin(), value.end(), ',')) + 1;
  double v[16];
  // The limit of 16 has to be tested before ParseNumbers runs, since v has no room for more.
  if (count % 2 != 0 || count > 16 || !ParseNumbers(value, int(count), v)) return false;
  // Even indices are x and odd ones y, so i % 2 picks the matching side of the table. The size is
  // the one known so far: a table_size item counts here only if it stands before table_hand.
  for (size_t i = 0; i < count; ++i)
    if (v[i] < 0 || v[i] > s.tableSize[i % 2]) return false;
  out->assign(v, v + count);
  return true;
}

bool ParseTile(const std::string& value, std::string* tile) {
  if (value != "clean" && value != "dirty" && value != "misplaced") return false;
  *tile = value;
  return true;
}

bool ParseItem(const std::string& key, const std::string& value, OrvixIOSettings* s) {
  if (key == "devices") return ParseDevices(value, s);
  if (key == "printer") return ParseText(value, &s->printer);
  if (key == "chart") return ParseText(value, &s->chart);
  if (key == "strip") return ParseInteger(value, 1, 1000, &s->strip);
  if (key == "key_every") return ParseInteger(value, 0, 1000000, &s->keyEvery);
  if (key == "table_hand") return ParsePlaces(value, *s, &s->tableHand);
  if (key == "slip") return ParseInteger(value, 0, 1000000, &s->slip);
  if (key == "key_file") return ParseText(value, &s->keyFile);
  if (key == "table_origin") return ParsePair(value, 0, s->tableOrigin);
  // The lower limit of 1 also keeps PatchUnder from dividing by zero.
  if (key == "table_pitch") return ParsePair(value, 1, s->tablePitch);
  if (key == "table_size") return ParsePair(value, 1, s->tableSize);
  if (key == "table_angle") return ParseNumber(value, -45, 45, &s->tableAngle);
  if (key == "sensor") return OrvixIOParseSensorRect(value, s->sensor);
  if (key == "tile") return ParseTile(value, &s->tile);
  return ParseNoiseAndLight(key, value, s);
}

}  // namespace

bool OrvixIOParseSensorRect(const std::string& value, int sensor[4]) {
  double v[4];
  if (!ParseNumbers(value, 4, v)) return false;
  // Left and top may be -1, for a centred sensor, but width and height start at 1, so the area is
  // never empty.
  for (int i = 0; i < 4; ++i)
    if (v[i] != std::floor(v[i]) || v[i] < (i < 2 ? -1 : 1) || v[i] > 16384) return false;
  for (int i = 0; i < 4; ++i) sensor[i] = int(v[i]);
  return true;
}

bool OrvixIOParseSettings(const std::string& text, OrvixIOSettings* settings, std::string* error) {
  OrvixIOSettings parsed = *settings;
  std::string normalised = text;
  // With one separator left, a '#' comment also ends at a semicolon: in "seed = 1 # a; noise = 0"
  // the noise item still counts.
  for (char& c : normalised)
    if (c == ';') c = '\n';
  std::stringstream lines(normalised);
  std::string line;
  // Blank and comment lines are counted too, so the number in the message is the item's place in
  // the whole text.
  for (int number = 1; std::getline(lines, line); ++number) {
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const size_t equals = line.find('=');
    const std::string key = Trim(line.substr(0, equals));
    // Only the first '=' divides the item; later ones belong to the value, as a file name may
    // need.
    const std::string value = equals == std::string::npos ? std::string() : Trim(line.substr(equals + 1));
    if (equals == std::string::npos || !ParseItem(key, value, &parsed)) {
      if (error) *error = "simulation setting item " + std::to_string(number) + " not understood: " + line;
      return false;
    }
  }
  *settings = parsed;
  return true;
}

bool OrvixIOSettingsFromEnvironment(OrvixIOSettings* settings, std::string* error) {
  // This variable wins as soon as it exists: an empty text holds no items and is accepted without
  // a look at the file.
  if (const char* text = std::getenv(kSettingsVariable)) return OrvixIOParseSettings(text, settings, error);
  const char* path = std::getenv(kSettingsFileVariable);
  if (!path) return true;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error) *error = std::string("simulation settings file not readable: ") + path;
    return false;
  }
  std::stringstream text;
  // An empty file sets the failbit of text, but str() still returns an empty string, which parses
  // as no items.
  text << file.rdbuf();
  return OrvixIOParseSettings(text.str(), settings, error);
}

// Only the presence of a variable counts; its content can still be refused when it is parsed.
bool OrvixIOSimulationChosen() { return std::getenv(kSettingsVariable) || std::getenv(kSettingsFileVariable); }
