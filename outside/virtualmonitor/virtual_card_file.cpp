/*
 * Hands a gamma ramp from program to program as a text file, which a write replaces whole. The
 * path is looked up at each call; without one, a read returns false and a write does nothing.
 */
#include "outside/virtualmonitor/virtual_card_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>


namespace {

constexpr int kEntries = 3 * 256;

}  // namespace

const char* VirtualCardFile() {
  const char* path = std::getenv("VMONITOR_CARD");
  return path && *path ? path : nullptr;
}

std::string CardRampText(const uint16_t* ramp) {
  std::ostringstream out;
  out << "vcard-ramp 1\n";
  for (int i = 0; i < kEntries; ++i) out << ramp[i] << (i % 256 == 255 ? '\n' : ' ');
  return out.str();
}

bool ParseCardRampText(const std::string& text, uint16_t* ramp) {
  std::istringstream in(text);
  std::string tag;
  int version = 0;
  in >> tag >> version;
  if (!in || tag != "vcard-ramp" || version != 1) return false;
  // Parsed into a local array first, so a bad value late in the text leaves ramp untouched. The
  // wide type lets the range check see 70000, which 16 bits would turn into 4464.
  long values[kEntries];
  for (long& v : values) {
    if (!(in >> v) || v < 0 || v > 65535) return false;
  }
  for (int i = 0; i < kEntries; ++i) ramp[i] = uint16_t(values[i]);
  return true;
}

bool ReadSharedCardRamp(uint16_t* ramp) {
  const char* path = VirtualCardFile();
  if (!path || !ramp) return false;
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return file && ParseCardRampText(text.str(), ramp);
}

void WriteSharedCardRamp(const uint16_t* ramp) {
  if (const char* path = VirtualCardFile()) std::ofstream(path, std::ios::trunc) << CardRampText(ramp);
}
