/*
 * Answers as a desktop without monitors: empty lists, false, 0 bits per pixel and a null device
 * context. One stateless object, made on first use, is shared by callers for the life of the
 * process.
 */
#include "monitorcontrol/ddc/display_source.h"

namespace {

class NoDisplays : public DisplaySource {
 public:
  std::vector<DisplayMonitorInfo> Monitors() override { return {}; }
  bool Device(const char*, int, DisplayDeviceInfo*) override { return false; }
  int BitsPerPixel(const char*) override { return 0; }
  void* CreateDc(const char*) override { return nullptr; }
  void DeleteDc(void*) override {}
  bool SetGammaRamp(void*, const RgbLut&) override { return false; }
  bool GetGammaRamp(void*, RgbLut*) override { return false; }
  bool ReadEdid(const char*, uint8_t*) override { return false; }
};

}  // namespace

DisplaySource& SystemDisplaySource() {
  static NoDisplays source;
  return source;
}
