/*
 * Answers the OrvixIO calls from one global record instead of an instrument. A test installs the
 * table, sets results and plugged instruments in the record, runs the code under test, then reads
 * back the logged calls, moves and rows. Options written through SetOption decide later answers:
 * DeviceType selects the instrument that CheckDevice and the serial number depend on.
 */
#include "wizard/core/tests/fake_orvixio.h"

namespace {

FakeOrvixIO g_fake;
// Overwritten by the next GetOption that finds a value, so a returned pointer holds its text only
// until then.
std::string g_answer;  // the text GetOption hands out

void Log(const std::string& call) { g_fake.calls.push_back(call); }

int32_t Calibrate() {
  Log("calibrate");
  ++g_fake.calibrations;
  return g_fake.calibrateResult;
}

int32_t Trigger() {
  Log("trigger");
  ++g_fake.triggers;
  return 0;
}

int32_t SampleCount() {
  Log("sampleCount");
  return g_fake.sampleCount;
}

int32_t Spectrum(float* out, int32_t sample) {
  Log("spectrum");
  if (sample < 0 || sample >= g_fake.sampleCount) return -1;
  for (int b = 0; b < kOrvixIOSpectrumBands; ++b) out[b] = FakeOrvixIO::SampleBand(sample, b);
  return 0;
}

int32_t Tristimulus(float* out, int32_t sample) {
  Log("tristimulus");
  for (int i = 0; i < 3; ++i) out[i] = g_fake.tristimulus[i];
  return sample == 0 ? 0 : -1;
}

int32_t SetOption(const char* key, const char* value) {
  Log(std::string("set ") + key + "=" + value);
  if (g_fake.failingKeys.count(key)) return -1;
  // Reports success but stores nothing, so a caller learns of the refusal only by reading the mode
  // back.
  if (std::string(key) == "MeasurementMode" && g_fake.unsupportedModes.count(value)) return 0;
  g_fake.options[key] = value;
  return 0;
}

const char* GetOption(const char* key) {
  Log(std::string("get ") + key);
  const FakeInstrument* current = g_fake.Current();
  if (std::string(key) == "SerialNumber") {
    if (!current) return nullptr;
    g_answer = current->serial;
    return g_answer.c_str();
  }
  auto found = g_fake.options.find(key);
  if (found == g_fake.options.end()) return nullptr;
  g_answer = found->second;
  return g_answer.c_str();
}

int32_t CheckKey() { return g_fake.keyPressed ? 0 : 1; }

int32_t CheckDevice() {
  Log("checkDevice");
  return g_fake.Current() ? 0 : 1;
}

OrvixIOKeyCallback SetKeyCallback(OrvixIOKeyCallback callback) {
  OrvixIOKeyCallback previous = g_fake.keyCallback;
  g_fake.keyCallback = callback;
  return previous;
}

int32_t Position(float* x, float* y) {
  Log("position");
  *x = g_fake.position[0];
  *y = g_fake.position[1];
  return 0;
}

int32_t Move(float x, float y) {
  Log("move");
  g_fake.moves.push_back({x, y});
  g_fake.position[0] = x;
  g_fake.position[1] = y;
  return 0;
}

int32_t Park() { return 0; }

int32_t ScanRow(float x1, float y1, float x2, float y2) {
  Log("scanRow");
  g_fake.rows.push_back({x1, y1, x2, y2});
  g_fake.position[0] = x2;
  g_fake.position[1] = y2;
  return 0;
}

int32_t CheckTable() {
  Log("checkTable");
  return g_fake.table ? 0 : 7;
}

// Filled by position: several entries share a signature, so a swapped pair would still compile.
const OrvixIOEntryPoints kFake{Calibrate, Trigger,        SampleCount, Spectrum, Tristimulus,
                               SetOption, GetOption,      CheckKey,    CheckDevice, SetKeyCallback,
                               Position,  Move,           Park,        ScanRow,     CheckTable};

}  // namespace

const FakeInstrument* FakeOrvixIO::Current() const {
  auto type = options.find("DeviceType");
  if (type == options.end()) return nullptr;
  // Looked up afresh on each call, so unplugging shows at once; of two plugged instruments of one
  // type the first wins.
  for (const FakeInstrument& instrument : instruments)
    if (instrument.type == type->second && instrument.plugged) return &instrument;
  return nullptr;
}

size_t FakeOrvixIO::CountCalls(const std::string& prefix) const {
  size_t n = 0;
  // Matches at the start only: "set " counts every option write, "set DeviceType=" just that
  // key's.
  for (const std::string& call : calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

FakeOrvixIO& InstallFakeOrvixIO() {
  // Assigned in place, so references from an earlier install stay valid but see the cleared state.
  g_fake = FakeOrvixIO();
  VxBindOrvixIO(&kFake);
  return g_fake;
}

FakeOrvixIO& Fake() { return g_fake; }
