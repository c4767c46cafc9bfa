#include "validator/tests/covered_reading.h"

#include <cmath>

#include "outside/orvix/orvix_simulation.h"

std::string Describe(const CoveredReading& cover) {
  static const char* const kinds[] = {"a popup", "a window kept on top", "the window rolled up"};
  static const char* const starts[] = {"before", "as it begins", "half-way through", "after"};
  return std::string(kinds[int(cover.kind)]) + " for " + std::to_string(cover.length.count()) + " ms " +
         starts[int(cover.start)] + " the reading of patch " + std::to_string(cover.patch);
}

std::vector<CoveredReading> CoveredReadings(ManagedScreen::CoverKind kind, const std::vector<int>& patches,
                                            int lengths) {
  constexpr double kShortest = 50, kLongest = 1500;
  std::vector<CoveredReading> covers;
  for (int patch : patches)
    for (CoverStart start :
         {CoverStart::BeforeReading, CoverStart::AtReading, CoverStart::DuringReading, CoverStart::AfterReading})
      for (int i = 0; i < lengths; ++i) {
        const double length = kShortest * std::pow(kLongest / kShortest, double(i) / (lengths - 1));
        covers.push_back({kind, patch, start, std::chrono::milliseconds(std::lround(length))});
      }
  return covers;
}

CoverTiming::CoverTiming(const CoveredReading& cover, std::function<QWidget*()> measuring)
    : reading_(cover), measuring_(std::move(measuring)), cover_(cover.kind) {
  OrvixSimulationSetLookHook(&CoverTiming::OnLook, this);
}

CoverTiming::~CoverTiming() { OrvixSimulationSetLookHook(nullptr, nullptr); }

// Its reading is over: the window has not looked yet.
void CoverTiming::BeforeWindow(Messages::Type message) {
  if (message == Messages::ColorMeasured) Begin(CoverStart::AfterReading);
}

// The window shows the patch (it has looked at the screen and acknowledged
// it); the instrument reads it once the display has settled.
void CoverTiming::AfterWindow(Messages::Type message) {
  if (message != Messages::ShowColor) return;
  ++patch_;
  readings_ = 0;
  Begin(CoverStart::BeforeReading);
}

// On the program's GUI thread, before the instrument's look: the first
// reading of a patch (the white is read several times) is the one covered.
void CoverTiming::OnLook(int look, double share, void* context) {
  auto& timing = *static_cast<CoverTiming*>(context);
  if (look == 0) ++timing.readings_;
  if (timing.readings_ != 1) return;
  if (look == 0) timing.Begin(CoverStart::AtReading);
  else if (share >= 0.5) timing.Begin(CoverStart::DuringReading);
}

void CoverTiming::Begin(CoverStart start) {
  if (cover_.Begun() || start != reading_.start || patch_ != reading_.patch) return;
  if (QWidget* measuring = measuring_()) cover_.Begin(*measuring, reading_.length);
}
