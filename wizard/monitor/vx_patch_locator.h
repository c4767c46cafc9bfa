#pragma once
// Finding where the display colorimeter hangs on the full-screen colour
// field: the screen is lit white and grey in parts and the area halved,
// vertically and horizontally by turns, until an eighth of the field in
// each direction is left; that area, enlarged by two thirds on every side,
// is where later patches are painted.  A known area is first confirmed by
// a quick grey-and-white check inside it.  The field itself (painting,
// cursor, instrument, question) is reached through TVxPatchScreen, so the
// search runs the same over a window or over a test's simulated sensor.
#include <cstdint>

#include "framework/core/status.h"
#include "framework/platform/geometry.h"

class TVxMonitorWizardData;

// Status of a halving step whose two halves both read grey.
constexpr QsaStatus kVxSensorNotFound = 21500;
// White and grey closer than this (ΔE*ab): too dim to locate anything.
constexpr double kVxLocateMinContrast = 8.0;
// A quick check confirms the known area when white and grey differ by more.
constexpr double kVxQuickCheckContrast = 10.0;
// A white reading this slow (ms) asks whether to go on.
constexpr uint32_t kVxSlowMeasurement = 9000;

// How locating the instrument ends.
enum : int32_t {
  kVxLocateGaveUp = 0,     // the user gave up after a slow reading
  kVxLocateGoOn = 1,       // located, confirmed, too dim to tell, or not found
  kVxLocateSaturated = 2,  // the light saturates the sensor: nothing can be measured
  kVxLocateNoField = 3,    // the colour field could not be opened: nothing was looked for
  kVxLocateStopped = 4,    // the user's close of the field came: nothing found is kept, no reading follows
};

// What the locator needs of the colour field.  Rectangles are in the
// field's client coordinates.
class TVxPatchScreen {
 public:
  virtual ~TVxPatchScreen() = default;
  virtual QsaRect FieldRect() const = 0;
  // The patch shown now (the default colour when none was).
  virtual QsaRGB ShownColour() const = 0;
  virtual void SetFieldBackground(QsaRGB colour) = 0;
  // Paints the colour into the rectangle (the rest shows the background)
  // and waits the milliseconds.
  virtual void ShowPatch(QsaRGB colour, int32_t milliseconds, const QsaRect& rect) = 0;
  // One reading of the current instrument in CIELAB; 20304 without one.
  virtual QsaStatus MeasureLab(double lab[3]) = 0;
  virtual void HidePointer() = 0;  // three hide calls
  virtual void ShowPointer() = 0;  // three show calls and the arrow
  // Before the first reading: the colorimeter set to the screen.
  virtual void PrepareInstrument() = 0;
  // Asked after a slow white reading; true to go on.
  virtual bool ContinueAfterSlowReading() = 0;
  virtual QsaPoint ClientToScreen(QsaPoint point) const = 0;
  virtual QsaPoint ScreenToClient(QsaPoint point) const = 0;
  // The user closed the field (it stops the work it was opened for): no
  // patch is shown and no reading taken from then on.
  virtual bool StopAsked() { return false; }
};

// The halving decision on one axis, [start, end): white seen in the first
// part only keeps the first half, in both (the sensor in the middle,
// where the parts overlap) the middle half, in the second only the second
// half; 21500 when in neither.  Halves and quarters truncate towards zero.
QsaStatus VxHalveRange(bool inFirst, bool inSecond, int32_t* start, int32_t* end);
// The final rectangle enlarged by two thirds of its width and height on
// every side.
QsaRect VxEnlargeLocatedArea(const QsaRect& rect);
// The known area shrunk by a sixth of its width and height on every side.
QsaRect VxQuickCheckArea(const QsaRect& rect);

// The locating record of one showing of the colour field.
class TVxPatchLocator {
 public:
  TVxPatchLocator(TVxMonitorWizardData* data, TVxPatchScreen* screen);

  // kVxLocateGoOn when the work may start (located, confirmed, too dim to
  // tell, or a failed search); kVxLocateGaveUp when the user gave up after
  // a slow reading; kVxLocateSaturated at the first saturated reading, so
  // that the user hears of it at once rather than of a place not found;
  // kVxLocateStopped once the screen's stop was asked, the area left
  // unknown.  A projector needs no locating.
  int32_t LocateInstrument();
  // Whether the known area still holds the instrument.
  bool QuickCheck();
  int32_t Search();

 private:
  QsaStatus MeasureReferences(bool* cancelled);
  // The colour shown in the rectangle and read there (20002, nothing shown
  // or read, once the screen's stop was asked).
  QsaStatus ShowAndRead(QsaRGB colour, const QsaRect& rect, double lab[3]);
  QsaStatus HalveArea(QsaRect* area);
  QsaStatus Halve(QsaRect* area, bool vertical);
  QsaStatus SeesWhite(const QsaRect& part, bool* white);
  void StoreArea(const QsaRect& area);
  QsaRect KnownArea() const;

  TVxMonitorWizardData* data_;
  TVxPatchScreen* screen_;
  double greyRef_[3] = {};
  double whiteRef_[3] = {};
  QsaRGB restoreColour_{};
  QsaRGB greyColour_{128, 128, 128};
};
