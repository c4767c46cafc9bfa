// The device layer over arbitrary answers of the instruments' SDK: serial
// numbers, device types, error texts, white base, filter and option 2009
// texts and instrument lists, through selection, the current device,
// descriptors, calibration and triggering.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wizard/core/tests/fake_orvixio.h"
#include "wizard/core/vx_current_device.h"
#include "wizard/core/vx_tarvik_device.h"

namespace {

// The input as texts separated by NUL bytes.
std::vector<std::string> Texts(const uint8_t* data, size_t size) {
  std::vector<std::string> texts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      texts.emplace_back();
    else
      texts.back().push_back(static_cast<char>(data[i]));
  }
  return texts;
}

void Exercise(TTarvikDevice& device) {
  char descriptor[kDeviceDescriptorSize];
  for (int32_t kind = 0; kind <= 4; ++kind) {
    device.SelectKindQuiet(kind);
    device.GetMeasurementDescriptor(descriptor);
  }
  device.GetOption2009();
  device.CalibrateReflectance();
  device.TriggerMeasurement();
  device.IsMeasurementModeSupported(kModeScanningReflectance);
  device.IsDisplayLt();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> texts = Texts(data, size);
  auto text = [&texts](size_t i) { return i < texts.size() ? texts[i] : std::string(); };
  FakeOrvixIO& fake = InstallFakeOrvixIO();
  const char* keys[] = {"DeviceType", "VxTVxSerialNumber", "LastError", "Colorimetric.WhiteBase",
                        "PhysicalFilter", "2009", "MeasurementMode", "DeviceSubType"};
  for (size_t i = 0; i < 8; ++i) fake.options[keys[i]] = text(i);
  for (size_t i = 8; i + 1 < texts.size() && fake.instruments.size() < 8; i += 2)
    fake.instruments.push_back({text(i), text(i + 1)});
  fake.table = size % 2 == 0;
  fake.calibrateResult = 1;

  VxGetDeviceSerialNumber();
  for (const char* id : {kDeviceTarvik, kDeviceVxIO, kDeviceVxDisplay, "Other"}) VxIsCurrentSdkDevice(id);
  VxSelectDeviceById(kDeviceTarvik);
  if (TTarvikDevice* device = VxGetCurrentDevice(true)) Exercise(*device);
  TTarvikDevice display(kDeviceVxDisplayLCD);
  Exercise(display);
  VxReleaseCurrentDevices();
  VxBindOrvixIO(nullptr);
  return 0;
}
