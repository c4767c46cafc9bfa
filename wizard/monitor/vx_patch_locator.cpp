/*
 * Finds where the instrument sits on the screen by lighting parts of the colour field and reading
 * what the sensor sees. LocateInstrument first tests the remembered area with QuickCheck; unless
 * that confirms it, Search reads white and grey references over the whole field and halves the
 * area six times towards the sensor. The result is kept in the wizard's data for the next quick
 * check. Stop requests are looked for around the patches and readings.
 */
#include "wizard/monitor/vx_patch_locator.h"

#include "colorlib/spaces/color_difference.h"
#include "wizard/core/vx_clock.h"
#include "wizard/monitor/vx_monitor_wizard_data.h"

namespace {

constexpr int32_t kLocateWait = 100;  // ms each locating patch is shown before its reading

double DeltaE(const double* a, const double* b) { return QsaColorDistance(kQsaSigLab, a, b, kQsaSigLab); }

}  // namespace

// Halves the range whichever part saw white. From 0 to 800, both parts give the middle, 200 to
// 600; the first alone gives 0 to 400, the second alone 400 to 800. With neither, the range stays
// untouched.
QsaStatus VxHalveRange(bool inFirst, bool inSecond, int32_t* start, int32_t* end) {
  const int32_t s = *start, e = *end, n = e - s;
  if (inFirst && inSecond) {
    *start = s + n / 4;
    *end = e - n / 4;
  } else if (inFirst) {
    *end = s + n / 2;
  } else if (inSecond) {
    *start = e - n / 2;
  } else {
    return kVxSensorNotFound;
  }
  return kQsaOk;
}

// Adds two thirds of the size on each side: a width of 90 grows by 60 left and right to 210.
QsaRect VxEnlargeLocatedArea(const QsaRect& r) {
  const int32_t dh = (r.right - r.left) * 2 / 3, dv = (r.bottom - r.top) * 2 / 3;
  return QsaRect{int16_t(r.top - dv), int16_t(r.left - dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
}

// Takes a sixth off each side, leaving the middle two thirds: a width of 210 loses 35 left and
// right and becomes 140.
QsaRect VxQuickCheckArea(const QsaRect& r) {
  const int32_t dh = (r.right - r.left) / 6, dv = (r.bottom - r.top) / 6;
  return QsaRect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom - dv), int16_t(r.right - dh)};
}

TVxPatchLocator::TVxPatchLocator(TVxMonitorWizardData* data, TVxPatchScreen* screen) : data_(data), screen_(screen) {}

int32_t TVxPatchLocator::LocateInstrument() {
  if (data_->kind == kVxProjectorKind) return kVxLocateGoOn;
  const bool confirmed = QuickCheck();
  // The stop is tested before the result, since a stopped check also comes back as unconfirmed and
  // would otherwise start the search.
  if (screen_->StopAsked()) return kVxLocateStopped;
  if (confirmed) return kVxLocateGoOn;
  data_->patchAreaKnown = 0;
  return Search();
}

QsaStatus TVxPatchLocator::ShowAndRead(QsaRGB colour, const QsaRect& rect, double lab[3]) {
  if (screen_->StopAsked()) return kQsaCancelled;
  screen_->ShowPatch(colour, kLocateWait, rect);
  return screen_->StopAsked() ? kQsaCancelled : screen_->MeasureLab(lab);
}

QsaRect TVxPatchLocator::KnownArea() const {
  const QsaPoint topLeft = screen_->ScreenToClient(data_->patchCorner1);
  const QsaPoint bottomRight = screen_->ScreenToClient(data_->patchCorner2);
  return QsaRect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

bool TVxPatchLocator::QuickCheck() {
  if (!data_->patchAreaKnown) return false;
  restoreColour_ = screen_->ShownColour();
  const QsaRect known = KnownArea(), area = VxQuickCheckArea(known);
  screen_->HidePointer();
  double grey[3], white[3];
  QsaStatus status = ShowAndRead(greyColour_, area, grey);
  if (status == kQsaOk) status = ShowAndRead(kQsaWhite, area, white);
  screen_->ShowPointer();
  const bool confirmed = status == kQsaOk && DeltaE(grey, white) > kVxQuickCheckContrast;
  if (confirmed || status != kQsaOk) screen_->ShowPatch(restoreColour_, 0, known);
  return confirmed;
}

int32_t TVxPatchLocator::Search() {
  QsaRect area = screen_->FieldRect();
  restoreColour_ = screen_->ShownColour();
  screen_->SetFieldBackground(greyColour_);
  screen_->HidePointer();
  bool cancelled = false;
  QsaStatus status = MeasureReferences(&cancelled);
  // When the sensor hardly tells white from grey, halving would decide on noise, so it is skipped;
  // the status stays kQsaOk and the wizard goes on without a known area.
  if (status == kQsaOk && DeltaE(whiteRef_, greyRef_) >= kVxLocateMinContrast) status = HalveArea(&area);
  if (status != kQsaOk) data_->patchAreaKnown = 0;
  screen_->SetFieldBackground(kQsaBlack);
  screen_->ShowPatch(restoreColour_, 0, area);
  // Returns before ShowPointer because MeasureReferences has already shown the pointer for its
  // question; this keeps hiding and showing paired.
  if (cancelled) return kVxLocateGaveUp;
  screen_->ShowPointer();
  if (screen_->StopAsked()) return kVxLocateStopped;
  return status == kQsaSensorSaturated ? kVxLocateSaturated : kVxLocateGoOn;
}

// The white and grey readings of the whole field; a slow white reading
// asks whether to go on (the cursor stays shown when not).
QsaStatus TVxPatchLocator::MeasureReferences(bool* cancelled) {
  const QsaRect field = screen_->FieldRect();
  if (screen_->StopAsked()) return kQsaCancelled;
  screen_->ShowPatch(kQsaWhite, kLocateWait, field);
  screen_->PrepareInstrument();
  // The clock starts after PrepareInstrument, so only the reading itself counts as slow.
  const uint32_t start = VxTickCount();
  QsaStatus status = screen_->StopAsked() ? kQsaCancelled : screen_->MeasureLab(whiteRef_);
  if (status != kQsaOk) return status;
  if (VxTickCount() - start >= kVxSlowMeasurement) {
    screen_->ShowPointer();
    if (!screen_->ContinueAfterSlowReading()) {
      *cancelled = true;
      return kQsaCancelled;
    }
    screen_->HidePointer();
  }
  return ShowAndRead(greyColour_, field, greyRef_);
}

QsaStatus TVxPatchLocator::HalveArea(QsaRect* area) {
  // Even steps halve the height, odd ones the width, three times each. A field of 1280 by 1024
  // shrinks to 160 by 128, before StoreArea gets it enlarged.
  for (int step = 0; step < 6; ++step) {
    const QsaStatus status = Halve(area, step % 2 == 0);
    if (status != kQsaOk) return status;
  }
  StoreArea(VxEnlargeLocatedArea(*area));
  return kQsaOk;
}

QsaStatus TVxPatchLocator::Halve(QsaRect* area, bool vertical) {
  int16_t& startEdge = vertical ? area->top : area->left;
  int16_t& endEdge = vertical ? area->bottom : area->right;
  // Each part covers 9/16 of the range, so they overlap in the middle: 0 to 800 gives 0 to 450 and
  // 350 to 800. A sensor on the dividing line can thus be seen by both parts.
  const int32_t s = startEdge, e = endEdge, overlap = int32_t((e - s) * 0.5625);
  QsaRect first = *area, second = *area;
  (vertical ? first.bottom : first.right) = int16_t(s + overlap);
  (vertical ? second.top : second.left) = int16_t(e - overlap);
  bool inFirst = false, inSecond = false;
  QsaStatus status = SeesWhite(first, &inFirst);
  if (status == kQsaOk) status = SeesWhite(second, &inSecond);
  int32_t start = s, end = e;
  if (status == kQsaOk) status = VxHalveRange(inFirst, inSecond, &start, &end);
  if (status != kQsaOk) return status;
  // The edges refer into *area and are written only after both readings succeeded, so a failure
  // leaves the area of the previous step.
  startEdge = int16_t(start);
  endEdge = int16_t(end);
  return kQsaOk;
}

// Whether the sensor sees white when only the part is lit.
QsaStatus TVxPatchLocator::SeesWhite(const QsaRect& part, bool* white) {
  double m[3];
  const QsaStatus status = ShowAndRead(kQsaWhite, part, m);
  // White means closer to the white reference than to the grey one; a tie counts as white.
  if (status == kQsaOk) *white = DeltaE(m, whiteRef_) <= DeltaE(m, greyRef_);
  return status;
}

void TVxPatchLocator::StoreArea(const QsaRect& area) {
  // Corners are kept in screen coordinates, and KnownArea converts them back for the window of
  // that moment.
  data_->patchCorner1 = screen_->ClientToScreen(QsaPoint{area.top, area.left});
  data_->patchCorner2 = screen_->ClientToScreen(QsaPoint{area.bottom, area.right});
  data_->patchAreaKnown = 1;
}
