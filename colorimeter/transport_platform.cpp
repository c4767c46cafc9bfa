/*
 * Holds the one platform in use, built on first call. VxsSetPlatform copies only pointers, so the
 * caller must keep its objects alive while they are in use.
 */
#include "colorimeter/transport_platform.h"

namespace {

VxsPlatform& Current() {
  static VxsPlatform platform = VxsSystemPlatform();
  return platform;
}

}  // namespace

const VxsPlatform& VxsCurrentPlatform() { return Current(); }

VxsPlatform VxsSetPlatform(const VxsPlatform& platform) {
  VxsPlatform old = Current();
  VxsPlatform system = VxsSystemPlatform();
  Current() = VxsPlatform{platform.serial ? platform.serial : system.serial, platform.usb ? platform.usb : system.usb,
                          platform.clock ? platform.clock : system.clock};
  return old;
}
