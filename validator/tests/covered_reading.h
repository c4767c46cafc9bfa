#pragma once
// Covers timed by a run's readings: a cover comes over the Measuring
// window's patch with respect to the instrument's reading of one of the
// run's patches (the n-th colour the window shows, from 0, the white),
// and stays for a while.  The simulated colorimeter integrates what the
// screen under it shows over its reading, so a cover while it reads
// changes the reading.
#include <QColor>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "validator/message_broker.h"
#include "validator/tests/managed_screen.h"

// Where the cover begins: once the patch is on the screen, before the
// reading (the display settles meanwhile); as the reading begins;
// half-way through it; as soon as it has been read, before the window
// looks again.
enum class CoverStart { BeforeReading, AtReading, DuringReading, AfterReading };

struct CoveredReading {
  ManagedScreen::CoverKind kind;
  int patch;
  CoverStart start;
  std::chrono::milliseconds length;
  double share = 0.5;  // how far through the reading a cover during it begins
};
std::string Describe(const CoveredReading& cover);

// Every start at each of the patches, crossed with lengths from the
// shortest to the longest, evenly spread on a logarithmic scale.
std::vector<CoveredReading> CoveredReadings(ManagedScreen::CoverKind kind, const std::vector<int>& patches,
                                            int lengths,
                                            std::chrono::milliseconds shortest = std::chrono::milliseconds(50),
                                            std::chrono::milliseconds longest = std::chrono::milliseconds(1500));
// Each of the lengths (as above) at moments drawn from the seed: a start,
// a patch of the run's and how far through its reading (before its last
// look).
std::vector<CoveredReading> CoversAtRandom(ManagedScreen::CoverKind kind, int patches, int lengths, int moments,
                                           std::chrono::milliseconds shortest, std::chrono::milliseconds longest,
                                           unsigned seed);

// Brings the cover at its moment of a run: it follows the broker's
// messages (those the Measuring window handles, told before and after
// the window's own handling) and the instrument's looks at the screen.
class CoverTiming {
 public:
  CoverTiming(const CoveredReading& cover, std::function<QWidget*()> measuring);
  ~CoverTiming();
  // The Measuring window is shown, its run not yet started.
  void Ready() { cover_.Ready(); }
  void BeforeWindow(Messages::Type message);
  void AfterWindow(Messages::Type message);
  bool Begun() const { return cover_.Begun(); }

 private:
  static void OnLook(int look, double share, void* context);
  void Begin(CoverStart start);

  CoveredReading reading_;
  std::function<QWidget*()> measuring_;
  ManagedScreen::Cover cover_;
  QTimer acknowledged_;  // waits for the window to acknowledge the patch
  int patch_ = -1;     // the patch on the screen
  QColor shown_;       // its colour
  int readings_ = 0;   // the instrument's readings of it so far
};
