/*
 * Takes colour readings for the pre-calibration, either by asking the host and waiting for it or
 * by driving an instrument through a block of driver state kept in block_. Opening comes first: a
 * search or a configured connection sets the family and connection fields, Open dispatches on
 * them, and status carries the outcome that both callers check. Attaching instead adopts a block
 * that is already open. Readings then land in last_ or in the three channel values, from which the
 * conversions to Yxy and RGB work. The list at the end owns the devices put into it.
 */
#include "monitorcontrol/precal/measuring_device.h"

#include <cmath>
#include <cstdio>

#include "colorimeter/vxs_codes.h"
#include "monitorcontrol/precal/color_debug.h"
#include "monitorcontrol/precal/color_maths.h"
#include "monitorcontrol/precal/host_bridge.h"

// Blocks the calling thread until the host answers or the wait times out; the count is not passed
// on.
bool CHostCalibrator::MeasureYxy(YxyMeasurement* out, int) { return MeasureThroughHost(out) != 0; }

// Pure calculation, with no request to the host; rgb stays untouched when the conversion to XYZ
// fails.
bool CHostCalibrator::GetRGBFromYxy(const YxyMeasurement& yxy, double* rgb) {
  const double values[3] = {yxy.Y, yxy.x, yxy.y};
  double xyz[3];
  if (!YxyToXYZ(values, xyz)) return false;
  XYZToDisplayRGB(xyz, rgb);
  return true;
}

CColorimeter::CColorimeter() = default;

CColorimeter::~CColorimeter() {
  if (block_) vxsCloseCalibrator_M(block_);
}

bool CColorimeter::Close() {
  if (block_) vxsCloseCalibrator_M(block_);
  status = family = gammaConnection = chromaConnection = kUnset;
  found = 0;
  return true;
}

void CColorimeter::SetGammaOptions() {
  options_[0] = 0;
  options_[1] = 0;
  options_[2] = 1;
  periods = 12;
}

// Starts from the not-usable status, and only the USB case raises it to open. A caller that needs
// an open instrument must therefore test status, not just the result.
bool CColorimeter::OpenGamma(CaldataBlock* block) {
  status = kStatusGammaNotUsable;
  switch (gammaConnection) {
    case kDeviceConnectionSerial:
      SetGammaOptions();
      vxsOpenSerialGamma_M(block, port, name_, nullptr);
      return true;
    case kDeviceConnectionUsb:
      SetGammaOptions();
      if (vxsOpenUSBGamma_M(block, name_, nullptr) != 0) return false;
      status = kStatusOpen;
      AfterGammaUsbOpen();
      return true;
    case kDeviceConnectionAdapter:
      SetGammaOptions();
      return true;
    case kDeviceConnectionNone:
      periods = 12;
      return true;
    default:
      return false;
  }
}

// The channel scale factors keep their defaults: the header holds no
// values known to replace them.
void CColorimeter::AfterGammaUsbOpen() {
  periods = 12;
  if (vxsGetCalibratorType_M(block_) == 21) ChromaReturnCalHeader_M(block_, calHeader_);
}

// Runs once the driver holds the instrument open, because it asks the block for its type and
// adjusts the settings to it.
void CColorimeter::AfterChromaUsbOpen() {
  status = kStatusOpen;
  const int type = vxsGetCalibratorType_M(block_);
  if (type == 11) {
    // From here on AutoMeasureYxy takes the average itself, so the driver is told to average just
    // one measurement per call.
    chromaConnection = kDeviceConnectionAveraging;
    vxsSetNumMeasToAvg_M(block_, 1);
  } else if (type == 9) {
    // The set may have been chosen before there was an instrument; SelectCalibration remembers it,
    // and this hands it to the driver.
    SelectCalibration(selectedSet_);
  }
  periods = 12;
}

bool CColorimeter::OpenChromaUsb(CaldataBlock* block) {
  if (vxsOpenUSBChroma_M(block, name_, nullptr, 1) != 0) return false;
  AfterChromaUsbOpen();
  return true;
}

// Serial and adapter connections share the result check below, while USB has its own path with
// steps that depend on the type.
bool CColorimeter::OpenChroma(CaldataBlock* block) {
  int result;
  switch (chromaConnection) {
    case kDeviceConnectionSerial:
      result = vxsOpenCalibrator_M(block, port, name_, nullptr);
      break;
    case kDeviceConnectionUsb:
      // USB is accepted for kFamilyChroma alone; the comma expression records the status and
      // yields false.
      return family == kFamilyChroma ? OpenChromaUsb(block) : (status = kStatusConnectionUnsupported, false);
    case kDeviceConnectionAdapter:
      result = vxsOpenUSBAdapter_M(block, name_, nullptr);
      break;
    default:
      status = kStatusConnectionUnsupported;
      return false;
  }
  if (result != 0) {
    // A failed adapter open keeps the status the caller had set before.
    status = chromaConnection == kDeviceConnectionSerial ? kStatusNotFound : status;
    return false;
  }
  status = kStatusOpen;
  periods = 12;
  return true;
}

// The family and connection fields must be set beforehand, since they choose the driver call. A
// null block means the driver's default one, and block_ is stored before the checks, so it is set
// even when the open fails.
bool CColorimeter::Open(CaldataBlock* block) {
  if (!block) vxsGetCaldataBlockAddress(&block);
  block_ = block;
  if (family == kUnset) {
    status = kStatusUnknownType;
    return false;
  }
  if (gammaConnection == kUnset && chromaConnection == kUnset) {
    status = kStatusGammaNotUsable;
    return false;
  }
  if (family == kFamilyGamma) return OpenGamma(block);
  // Set in advance as the answer for a failed adapter open; a successful one overwrites it with
  // kStatusOpen.
  if (family == kFamilyChromaSerialOrAdapter) status = kStatusConnectionUnsupported;
  if (family == kFamilyChroma || family == kFamilyChromaSerialOrAdapter) return OpenChroma(block);
  status = kStatusConnectionUnsupported;
  return false;
}

// Tries the fixed combinations in order and stops at the first that opens, leaving the fields
// describing that instrument. After a miss they hold the last attempt's values.
bool CColorimeter::FindDevice() {
  struct Attempt {
    int32_t family, gamma, chroma;
    int16_t port;
  };
  // USB entries come first, then serial ports 1 and 2 for each family. The index test below relies
  // on the first two entries being the USB ones.
  static const Attempt kAttempts[6] = {
      {kFamilyChroma, kDeviceConnectionNone, kDeviceConnectionUsb, 1},     {kFamilyGamma, kDeviceConnectionUsb, kDeviceConnectionNone, 1},
      {kFamilyChroma, kDeviceConnectionNone, kDeviceConnectionSerial, 1},  {kFamilyChroma, kDeviceConnectionNone, kDeviceConnectionSerial, 2},
      {kFamilyGamma, kDeviceConnectionSerial, kDeviceConnectionNone, 1},   {kFamilyGamma, kDeviceConnectionSerial, kDeviceConnectionNone, 2},
  };
  for (int i = 0; i < 6; ++i) {
    // Reset for each attempt, so that a status left by the previous one cannot be taken for this
    // one's outcome.
    status = kStatusNotFound;
    family = kAttempts[i].family;
    gammaConnection = kAttempts[i].gamma;
    chromaConnection = kAttempts[i].chroma;
    port = kAttempts[i].port;
    Open(nullptr);
    // The result of Open is ignored: status alone decides whether the attempt counts.
    if (status != kStatusOpen) continue;
    if (i < 2) LEDOn();
    found = 1;
    return true;
  }
  found = 0;
  return false;
}

// Opens nothing itself: the block must already be held open by the driver. It refuses when this
// object has already found a device or when an earlier open ended in one of the two tested
// statuses.
bool CColorimeter::AttachOpened(CaldataBlock* block) {
  if (found || status == kStatusConnectionUnsupported || status == kStatusGammaNotUsable) return false;
  if (!block) vxsGetCaldataBlockAddress(&block);
  block_ = block;
  const int type = vxsGetCalibratorType_M(block);
  if (type < 2 || type > 22) {
    status = kStatusUnknownType;
    family = -1;
    return false;
  }
  status = kStatusOpen;
  found = 1;
  // The type alone picks the follow-up steps here, since no connection was chosen: type 14 takes
  // the Gamma steps, type 9 the Chroma ones.
  const bool gamma = (type >= 5 && type <= 7) || (type >= 13 && type <= 17) || type == 21;
  if (gamma) {
    status = kStatusGammaNotUsable;
    SetGammaOptions();
    AfterGammaUsbOpen();
    return true;
  }
  AfterChromaUsbOpen();
  return true;
}

// Outside averaging mode the driver is called once and count has no effect. In averaging mode Y, x
// and y are each averaged over count readings, so luminances of 100 and 102 give 101.
bool CColorimeter::AutoMeasureYxy(int count) {
  if (chromaConnection != kDeviceConnectionAveraging) return vxsAutoMeasureYxy_M(block_, unit_, &last_) == 0;
  double sum[3] = {};
  int results = 0;
  for (int i = 0; i < count; ++i) {
    YxyMeasurement one{};
    // The results are ORed together, so a single failed reading voids the whole average while the
    // loop still runs to its end.
    results |= vxsAutoMeasureYxy_M(block_, unit_, &one);
    sum[0] += one.Y;
    sum[1] += one.x;
    sum[2] += one.y;
  }
  // A count of 0 or less ends here, before the division, and last_ keeps its earlier value.
  if (results != 0 || count <= 0) return false;
  last_ = YxyMeasurement{sum[0] / count, sum[1] / count, sum[2] / count, 0};
  last_.z = 1 - last_.x - last_.y;
  return true;
}

bool CColorimeter::MeasureYxy(YxyMeasurement* out, int count) {
  if (!block_ || !AutoMeasureYxy(count)) return false;
  // The driver can report success with values that are not numbers; these are stopped here, before
  // out is written.
  if (!std::isfinite(last_.Y) || !std::isfinite(last_.x) || !std::isfinite(last_.y)) return false;
  *out = last_;
  return true;
}

bool CColorimeter::Capability(int code) { return block_ && vxsSupportsFunction_M(block_, code) != 0; }

// The CRT kind holds even without an instrument. The LCD kind goes by type, and a missing
// instrument gives type 0, which is not in the list.
bool CColorimeter::SupportsCalibration(int kind) {
  if (kind == kCalibrationCrt) return true;
  if (kind == kCalibrationCapability4) return Capability(4);
  if (kind != kCalibrationLcd) return false;
  const int type = GetCalibratorType();
  return type == 8 || type == 9 || type == 20 || type == 21 || type == 22 || type == 25;
}

// Types 8 and 9 must have capability 4; other types pass without being asked.
bool CColorimeter::CheckTypeCapability() {
  const int type = GetCalibratorType();
  return (type != 8 && type != 9) || Capability(4);
}

bool CColorimeter::IsCalibrationKindSupported(bool lcd) { return !lcd || SupportsCalibration(kCalibrationLcd); }

int CColorimeter::MeasureDarkCurrent(int count) {
  if (!block_) return kVxsFailed;
  vxsSetNumDarkMeas_M(block_, static_cast<int16_t>(count));
  return vxsSetDarkCurrentEx_M(block_);
}

bool CColorimeter::CalibrateDarkCurrent(int count) { return SupportsDarkCurrent() && MeasureDarkCurrent(count) == 0; }

// Reads the time from the instrument afresh; on failure the caller's value is left alone.
bool CColorimeter::GetIntegrationTime(double* seconds) {
  if (!SupportsCapability3() || !ReadIntegrationTime()) return false;
  *seconds = integrationTime_;
  return true;
}

// A failed read leaves the integration time as it was.
bool CColorimeter::ReadIntegrationTime() {
  double seconds = 0;
  if (!block_ || vxsGetIntegrationTime_M(block_, &seconds) != 0) return false;
  integrationTime_ = seconds;
  return true;
}

bool CColorimeter::ApplyIntegrationTime() { return block_ && vxsSetIntegrationTime_M(block_, integrationTime_) == 0; }

bool CColorimeter::ApplyIntegrationTimeIfSupported() { return SupportsCapability3() && ApplyIntegrationTime(); }

// Returns 0, the same as success, when there is nothing to send to.
int CColorimeter::ApplyPeriods() {
  if (gammaConnection == kDeviceConnectionAdapter || !block_) return 0;
  return vxsSetNumPeriodsToMeasure_M(block_, static_cast<uint16_t>(periods));
}

int CColorimeter::MeasureYxyEx() { return block_ ? vxsMeasureYxyEx_M(block_, unit_, &last_) : kVxsFailed; }

long CColorimeter::GetSerialNumber() { return block_ ? static_cast<long>(vxsGetCalibratorSerialNumber_M(block_)) : 0; }

// The text is cut to fit and still terminated: 12345 with size 4 gives "123". Without an
// instrument it is "0".
bool CColorimeter::GetSerialText(char* text, int size) {
  if (!text || size < 1) return false;
  std::snprintf(text, static_cast<size_t>(size), "%ld", GetSerialNumber());
  return true;
}

// The returned text lives in this object and is rewritten by the next call, so a caller that keeps
// it longer needs a copy.
const char* CColorimeter::GetToolkitRevision() {
  vxsGetToolkitRev(revision_);
  return revision_;
}

bool CColorimeter::Refresh(int) {
  IsReady();
  return false;
}

// The choice is remembered even when there is no block or the driver refuses it. The driver is
// given just a yes or no: 1 selects the one set, and other values the other.
bool CColorimeter::SelectCalibration(int set) {
  selectedSet_ = set;
  return block_ && vxsSelectCalibration_M(block_, set == 1) == 0;
}

// The result tells whether the kind is supported, not whether the driver took the selection. The
// capability 4 kind selects nothing.
bool CColorimeter::Calibrate(int kind) {
  if (!SupportsCalibration(kind)) return false;
  if (kind == kCalibrationCrt) SelectCalibration(0);
  if (kind == kCalibrationLcd) SelectCalibration(1);
  return true;
}

int CColorimeter::GetCalibratorType() { return block_ ? vxsGetCalibratorType_M(block_) : 0; }

bool CColorimeter::IsGammaFamilyType() {
  const int type = GetCalibratorType();
  return type == 5 || type == 6 || type == 13 || type == 14 || type == 21;
}

bool CColorimeter::GetRGBFromYxy(const YxyMeasurement& yxy, double* rgb) {
  const bool converts = SupportsRGBdataConversion();
  if (FILE* debug = ColorDebugFile()) {
    std::fprintf(debug, "GetRGBfromYxy(inYxy: %f %f %f, inRGB:0x%p, m_caldata:%p\n", yxy.Y, yxy.x, yxy.y,
                 static_cast<void*>(rgb), static_cast<void*>(block_));
    std::fprintf(debug, "   SupportsRGBdataConversion:%d\n", converts ? 1 : 0);
    // Flushed before the driver is called, so the inputs are already in the log if that call does
    // not return.
    std::fflush(debug);
  }
  if (!converts || !block_) return false;
  const int result = RgbFromYxy(yxy, rgb);
  if (FILE* debug = ColorDebugFile()) {
    std::fprintf(debug, "GetRGBfromYxy (return)(lumUnit:%d inRGB: %f %f %f\n", unit_, rgb[0], rgb[1], rgb[2]);
    std::fflush(debug);
  }
  return result == 0;
}

int CColorimeter::RgbFromYxy(const YxyMeasurement& yxy, double* rgb) {
  return vxsGetRGBvaluesFromYxy_M(block_, unit_, yxy.Y, yxy.x, yxy.y, yxy.z, rgb);
}

bool CColorimeter::GetRGBFromLastYxy(double* rgb) { return block_ && RgbFromYxy(last_, rgb) == 0; }

// Channel must be 0 to 2, as it indexes the arrays. Type 21 measures the channel itself; for
// others, 1000 raw counts on channel 0 become 1000 * 0.01711 = 17.11, and a failed reading becomes
// 0.
void CColorimeter::MeasureChannel(int channel) {
  if (!block_) return;
  if (channel == 0) GetToolkitRevision();
  if (GetCalibratorType() == 21) {
    vxsChannel1Measure_M(block_, 1, selectedSet_ != 0 ? 1 : 5, static_cast<uint16_t>(channel), &channels_[channel]);
  } else {
    const long counts = MeasureRawCounts();
    channels_[channel] = counts == kNoRawCounts ? 0 : counts * scale_[channel];
  }
}

// Each reading divided by its reference gives a luminance a, which the primary's chromaticity
// turns into X = a * x / y and Z = a * (1 - x - y) / y. The three are added and brought back to
// Yxy. Read all three channels first, otherwise older values are mixed in.
void CColorimeter::ComputeYxyFromChannels(YxyMeasurement* out) {
  double X = 0, Y = 0, Z = 0;
  for (int c = 0; c < 3; ++c) {
    const YxyMeasurement& p = primaries_[c];
    // Both are divisors; out keeps its old value when either is 0.
    if (p.y == 0 || reference_[c] == 0) return;
    const double a = channels_[c] / reference_[c];
    X += a * p.x / p.y;
    Y += a;
    Z += a * (1 - p.x - p.y) / p.y;
  }
  const double sum = X + Y + Z;
  if (!(sum != 0) || !std::isfinite(sum)) return;
  *out = YxyMeasurement{Y, X / sum, Y / sum, Z / sum};
}

// Call after reading all three channels of the reference patch. Readings of 20, 60 and 20 give
// shares of 0.2, 0.6 and 0.2, and the same readings later give a ratio of 1 in
// ComputeYxyFromChannels. A sum of 0 changes nothing.
void CColorimeter::ComputePrimariesFromChannels() {
  const double sum = channels_[0] + channels_[1] + channels_[2];
  if (sum == 0) return;
  for (int c = 0; c < 3; ++c) {
    reference_[c] = channels_[c];
    YxyMeasurement& p = primaries_[c];
    p.Y = channels_[c] / sum;
    const double yxy[3] = {p.Y, p.x, p.y};
    YxyToXYZ(yxy, primaryXYZ_[c]);
  }
}

long CColorimeter::MeasureRawCounts() {
  // The driver fills up to three channels; the first is the reading of
  // the one-channel instruments.
  uint32_t raw[3] = {};
  if (!block_ || vxsMeasureRawData_M(block_, raw) != 0) return kNoRawCounts;
  const long counts = static_cast<long>(raw[0]) - darkOffset_;
  // Clamped so that a reading below the offset, such as 120 less 150, gives 0 and cannot be
  // confused with kNoRawCounts, which is -1.
  return counts < 0 ? 0 : counts;
}

void CColorimeter::SetLED(int value) {
  uint8_t state = 0;
  // The capability test also fails without a block, so the driver call below it is not reached
  // with a null one.
  if (SupportsLED()) ChromaLEDControl_M(block_, 0, static_cast<uint8_t>(value), &state);
}

// Values are checked before the array of three is written, so a failed reading leaves it
// unchanged.
bool CColorimeter::MeasureAmbient(double* reading) {
  if (!block_) return false;
  if (GetCalibratorType() == 25) {
    double luminance = 0;
    if (vxsMeasureAmbientLuminance_M(block_, unit_, &luminance) != 0 || !std::isfinite(luminance)) return false;
    reading[0] = luminance;
    reading[1] = reading[2] = 0;
    return true;
  }
  YxyMeasurement ambient{};
  if (vxsMeasureAmbient_M(block_, unit_, &ambient) != 0) return false;
  if (!std::isfinite(ambient.Y) || !std::isfinite(ambient.x) || !std::isfinite(ambient.y)) return false;
  reading[0] = ambient.Y;
  reading[1] = ambient.x;
  reading[2] = ambient.y;
  return true;
}

bool CColorimeter::GetDarkCurrent(double* red, double* green, double* blue) {
  uint32_t r = 0, g = 0, b = 0;
  if (!block_ || SigmaGetDarkCurrent_M(block_, &r, &g, &b) != 0) return false;
  *red = r;
  *green = g;
  *blue = b;
  return true;
}

// The driver picks the integration time, so it is read back to keep integrationTime_ in step with
// the instrument.
int CColorimeter::MeasureRefreshAndSetIntegrationTime() {
  if (!block_) return kVxsFailed;
  vxsMeasMonFreqAndSetIntTime_M(block_, static_cast<uint16_t>(periods), &frequency_);
  return vxsGetIntegrationTime_M(block_, &integrationTime_);
}

bool CColorimeter::IsLCDType() {
  const int type = GetCalibratorType();
  return type == 6 || type == 9 || type == 11 || type == 20 || type == 21 || type == 22;
}

// Types 13 to 17 on USB open as the Gamma family; everything else opens as Chroma, on USB or on
// serial port 1. Type 14 with kind 1 is thus Gamma, but with another kind it is Chroma on the
// serial port.
bool CColorimeter::Configure(const CalibratorConnection& connection) {
  CaldataBlock* block = nullptr;
  vxsGetCaldataBlockAddress(&block);
  // The connection goes into the block's header before Open hands that block to the driver.
  block->header.connection = connection.kind;
  block->header.usbDeviceNumber = connection.deviceNumber;
  const bool usb = connection.kind == 1;
  const bool gamma = usb && connection.calibratorType >= 13 && connection.calibratorType <= 17;
  status = kStatusNotFound;
  family = gamma ? kFamilyGamma : kFamilyChroma;
  gammaConnection = gamma ? kDeviceConnectionUsb : kDeviceConnectionNone;
  chromaConnection = gamma ? kDeviceConnectionNone : usb ? kDeviceConnectionUsb : kDeviceConnectionSerial;
  port = 1;
  Open(block);
  if (status == kStatusOpen) {
    if (usb) LEDOn();
    found = 1;
  }
  return true;
}

long CColorimeter::MeasureDarkOffset() {
  // MeasureRawCounts subtracts the offset, so it must be 0 during this reading: with an old offset
  // of 40, 100 counts would come back as 60.
  darkOffset_ = 0;
  const long counts = MeasureRawCounts();
  if (counts != kNoRawCounts) darkOffset_ = static_cast<int32_t>(counts);
  return counts;
}

CCalibratorList::~CCalibratorList() { Clear(); }

// Deletes the devices, including those passed to Add, so they must come from new, and pointers
// taken from First are invalid afterwards.
void CCalibratorList::Clear() {
  for (CCalibrator* device : devices_) delete device;
  devices_.clear();
}

// Adds at most one device per call, since the search stops at its first hit.
bool CCalibratorList::FindDevices() {
  auto* device = new CColorimeter;
  if (!device->FindDevice()) {
    delete device;
    return false;
  }
  devices_.push_back(device);
  return true;
}

bool CCalibratorList::AttachDefault() {
  auto* device = new CColorimeter;
  if (!device->AttachOpened(nullptr)) {
    delete device;
    return false;
  }
  devices_.push_back(device);
  return true;
}
