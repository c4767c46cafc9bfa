/*
 * Plans when something covers the Measuring window in a run, and brings the cover at its moment.
 * CoveredReadings and CoversAtRandom list covers, the one by crossing every choice, the other from
 * a seed. CoverTiming then waits for a single cover: the broker's messages number the patches, and
 * the instrument's looks place the moment within a reading. These paths meet in Begin, which lets
 * through the moment asked for. The look hook holds the CoverTiming's address, so the object has
 * to stay in place while it lives.
 */
#include "validator/tests/covered_reading.h"

#include <cmath>
#include <random>

#include "outside/orvix/orvix_simulation.h"
#include "validator/measure_area.h"
#include "validator/measure_window.h"

std::string Describe(const CoveredReading& cover) {
  // Indexed by the kind's number, so the entries keep the order of ManagedScreen::CoverKind.
  static const char* const kinds[] = {"a popup",
                                       "a window kept on top",
                                       "the window rolled up",
                                       "a popup elsewhere",
                                       "a drawing on the root window",
                                       "an overlay's paint",
                                       "a window mapped and gone at once",
                                       "a window far away mapped and gone at once, again and again,",
                                       "an input-only window",
                                       "a window of an empty shape",
                                       "a window of its own under it",
                                       "another program's window under it",
                                       "an input-only window mapped and gone at once, again and again,",
                                       "a window of an empty shape mapped and gone at once, again and again,",
                                       "a window under all mapped and gone at once, again and again,",
                                       "a desktop's window repainting itself, again and again,",
                                       "a framed window far away moved every 10 ms",
                                       "a window under all mapped and gone at once every 40 ms",
                                       "a desktop's window repainting itself every 5 ms",
                                       "a window shaped as a ring round the Measuring window, mapped 300 ms each "
                                       "second,",
                                       "a window shaped as a ring round the sensor, mapped 300 ms each second,",
                                       "an input-only window mapped and gone at once every 100 ms while the desktop "
                                       "repaints itself every 5 ms,",
                                       "a window of an empty shape mapped and gone at once every 100 ms while the "
                                       "desktop repaints itself every 5 ms,",
                                       "a desktop's window repainting itself in two steps every 100 ms",
                                       "a desktop's window repainting itself in two steps every 300 ms",
                                       "another program copying the patch's pixels onto it twice in a row, again and "
                                       "again,"};
  // In the order of CoverStart. The third is empty because the share describes a cover during the
  // reading: 0.5 gives "50 % through".
  static const char* const starts[] = {"before", "as it begins", "", "after"};
  const std::string during =
      cover.start == CoverStart::DuringReading ? std::to_string(std::lround(100 * cover.share)) + " % through" : "";
  return std::string(kinds[int(cover.kind)]) + " for " + std::to_string(cover.length.count()) + " ms " +
         starts[int(cover.start)] + during + " the reading of patch " + std::to_string(cover.patch);
}

namespace {

// The last of a reading's looks comes this far through it, or later: the
// white's readings in the tests take five looks.
constexpr double kLastShare = 0.8;

// From the shortest to the longest, evenly spread on a logarithmic scale.
std::vector<std::chrono::milliseconds> Lengths(int lengths, std::chrono::milliseconds shortest,
                                               std::chrono::milliseconds longest) {
  // Each length is the one before times the same factor: 3 lengths from 50 to 1500 ms give 50, 274
  // and 1500. Dividing by lengths - 1 puts the last on the longest, which takes at least two
  // lengths.
  const double from = double(shortest.count()), to = double(longest.count());
  std::vector<std::chrono::milliseconds> spread;
  for (int i = 0; i < lengths; ++i)
    spread.push_back(std::chrono::milliseconds(std::lround(from * std::pow(to / from, double(i) / (lengths - 1)))));
  return spread;
}

}  // namespace

std::vector<CoveredReading> CoveredReadings(ManagedScreen::CoverKind kind, const std::vector<int>& patches,
                                            int lengths, std::chrono::milliseconds shortest,
                                            std::chrono::milliseconds longest) {
  // Two patches and 3 lengths make 2 * 4 * 3 = 24 covers. The share keeps its default, so covers
  // during a reading begin half-way.
  std::vector<CoveredReading> covers;
  for (int patch : patches)
    for (CoverStart start :
         {CoverStart::BeforeReading, CoverStart::AtReading, CoverStart::DuringReading, CoverStart::AfterReading})
      for (const std::chrono::milliseconds length : Lengths(lengths, shortest, longest))
        covers.push_back({kind, patch, start, length});
  return covers;
}

std::vector<CoveredReading> CoversAtRandom(ManagedScreen::CoverKind kind, int patches, int lengths, int moments,
                                           std::chrono::milliseconds shortest, std::chrono::milliseconds longest,
                                           unsigned seed) {
  // A braced list is evaluated from left to right, so patch, start and share are drawn in a fixed
  // order and a seed gives the same covers again. The share stays below kLastShare so that a look
  // is still to come that can begin the cover.
  std::mt19937 draw(seed);
  std::vector<CoveredReading> covers;
  for (const std::chrono::milliseconds length : Lengths(lengths, shortest, longest))
    for (int moment = 0; moment < moments; ++moment)
      covers.push_back({kind, std::uniform_int_distribution<int>(0, patches - 1)(draw),
                        CoverStart(std::uniform_int_distribution<int>(0, 3)(draw)), length,
                        std::uniform_real_distribution<double>(0.0, kLastShare)(draw)});
  return covers;
}

CoverTiming::CoverTiming(const CoveredReading& cover, std::function<QWidget*()> measuring)
    : reading_(cover), measuring_(std::move(measuring)), cover_(cover.kind) {
  OrvixSimulationSetLookHook(&CoverTiming::OnLook, this);
  // Asks every millisecond whether the window has acknowledged the colour. AfterWindow starts the
  // timer and the first yes stops it. A missing window counts as a yes here, but Begin looks for
  // it again.
  acknowledged_.setInterval(1);
  QObject::connect(&acknowledged_, &QTimer::timeout, [this] {
    const auto* window = qobject_cast<MeasureWindow*>(measuring_());
    if (window && !window->colourWatched()) return;
    acknowledged_.stop();
    Begin(CoverStart::BeforeReading);
  });
}

// Without this the next look would call OnLook with a destroyed object.
CoverTiming::~CoverTiming() { OrvixSimulationSetLookHook(nullptr, nullptr); }

// Its reading is over: the window has not looked yet.
void CoverTiming::BeforeWindow(Messages::Type message) {
  // The window's own handling may bring the next colour; until then patch_ still names the patch
  // just read.
  if (message == Messages::ColorMeasured) Begin(CoverStart::AfterReading);
}

// The window shows the patch; once it has seen it on the screen and
// acknowledged it (on a desktop that composes, a refresh or so later),
// the instrument reads it when the display has settled.  A colour shown
// again (its reading taken again, on a computer too busy to watch it) is
// the same patch, read anew.
void CoverTiming::AfterWindow(Messages::Type message) {
  if (message != Messages::ShowColor) return;
  const auto* window = qobject_cast<MeasureWindow*>(measuring_());
  const QColor shown = window ? window->area()->color() : QColor();
  // Patches are counted by change of colour: white, red, red gives 0, 1, 1.
  if (patch_ < 0 || shown != shown_) ++patch_;
  shown_ = shown;
  // The next reading counts as the first again, also when the same colour is shown anew.
  readings_ = 0;
  acknowledged_.start();
}

// On the program's GUI thread, before the instrument's look: the first
// reading of a patch (the white is read several times) is the one covered.
void CoverTiming::OnLook(int look, double share, void* context) {
  auto& timing = *static_cast<CoverTiming*>(context);
  if (look == 0) ++timing.readings_;
  if (timing.readings_ != 1) return;
  // Look 0 stands for AtReading alone. A cover during the reading begins at the first later look
  // that has reached its share: with 0.5 and looks at 0, 0.2, 0.4, 0.6 and 0.8, at 0.6.
  if (look == 0) timing.Begin(CoverStart::AtReading);
  else if (share >= timing.reading_.share) timing.Begin(CoverStart::DuringReading);
}

void CoverTiming::Begin(CoverStart start) {
  // Callers offer each moment as it passes, some repeatedly. This picks the one wanted, and once
  // begun, a patch shown again brings no second cover.
  if (cover_.Begun() || start != reading_.start || patch_ != reading_.patch) return;
  if (QWidget* measuring = measuring_()) cover_.Begin(*measuring, reading_.length);
}
