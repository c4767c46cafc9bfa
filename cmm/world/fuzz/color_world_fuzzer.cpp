// Feeds arbitrary bytes to the colour-world build as a profile: every
// direction and intent the profile may offer, a few colours through each,
// the black point and the tone-curve base.  The step models must refuse
// whatever their tags do not hold, and a run of colours converted at once
// must give what each gives alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cmm/world/black_point.h"
#include "cmm/world/color_world.h"
#include "cmm/world/tone_curve_base.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/color_space_codes.h"

namespace {

constexpr int kColors = 4;

// How a run goes: the whole chain, its inner part, the first step's input
// stage, the last step's output stage.
enum Run { kChain, kInner, kInputStage, kOutputStage };

QsaStatus ConvertRun(const QsaColorWorld* world, Run run, uint16_t* words) {
  if (run == kChain || run == kInner) return QsaICCMatchColors(world, words, kColors, run == kInner);
  return QsaICCMatchStageColors(world, words, kColors, run == kInputStage);
}

QsaStatus ConvertAlone(const QsaColorWorld* world, Run run, const uint16_t* source, uint16_t* destination) {
  switch (run) {
    case kChain: return QsaICCSingleMatchProc(source, destination, world, 2);
    case kInner: return QsaICCMatchInnerProc(source, destination, world, 2);
    case kInputStage: return QsaICCMatchInputStageProc(source, destination, world, 2, 2);
    default: return QsaICCMatchOutputStageProc(source, destination, world, 2, 2);
  }
}

// The colours as a run and one by one: the same words, or the status of
// the first colour that fails alone.
void CompareRun(const QsaColorWorld* world, const uint16_t (&given)[kColors][10], Run how) {
  uint16_t run[kColors][10] = {};
  const int channels = int(QsaColorSpaceChannels(how == kOutputStage ? world->outputSpace : world->inputSpace));
  for (int n = 0; n < kColors; ++n)
    for (int i = 0; i < channels && i < 10; ++i) run[n][i] = given[n][i];
  const QsaStatus runStatus = ConvertRun(world, how, &run[0][0]);
  for (int n = 0; n < kColors; ++n) {
    uint16_t alone[10];
    std::memcpy(alone, run[n], sizeof alone);  // words a pixel does not carry stay
    if (const QsaStatus status = ConvertAlone(world, how, given[n], alone)) {
      if (status != runStatus) std::abort();
      return;
    }
    if (std::memcmp(alone, run[n], sizeof alone) != 0) std::abort();
  }
  if (runStatus) std::abort();
}

void Convert(QsaProfileRec* p, uint32_t in, uint32_t out, int count, const int16_t* intents, const uint8_t* seed) {
  QsaColorWorld* world = QsaICCNewColorWorld();
  QsaProfileRec* list[2] = {p, p};
  if (QsaICCInitColorWorld(world, in, out, int16_t(count), list, intents) == kQsaOk) {
    uint16_t colors[kColors][10];
    for (int n = 0; n < kColors; ++n)
      for (int i = 0; i < 10; ++i) colors[n][i] = uint16_t(seed[(n * 10 + i) % 16] * 257 + n * 4099);
    for (Run how : {kChain, kInner, kInputStage, kOutputStage}) CompareRun(world, colors, how);
    for (uint16_t(&words)[10] : colors) QsaICCMatchInnerProc(words, words, world, 1);
  }
  QsaICCDisposeColorWorld(world);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || size < 16) return 0;
  std::vector<uint8_t> input(data, data + size);
  QsaProfileLocation location{};
  QsaInitMemoryLocation(input.data(), uint32_t(input.size()), &location);
  QsaProfileRec* p = nullptr;
  if (QsaICCOpenProfile(&p, &location) != kQsaOk) return 0;
  for (int16_t intent : {0, 1, 2, 3, 4, 1028}) {
    const int16_t intents[2] = {intent, intent};
    Convert(p, 0, kQsaSigLab, 1, intents, data);
    Convert(p, kQsaSigLab, 0, 1, intents, data);
    Convert(p, 0, 0, 2, intents, data);
  }
  double black[3];
  QsaICCProfileBlackPoint(p, black);
  toneCurveSet set{};
  QsaToneCurveBaseFromProfile(p, &set, -1);
  QsaICCFreeProfile(p);
  return 0;
}
