/*
 * Maps colours along one straight line per channel of the working space. Prepare derives slope and
 * offset from the base class's black and white and the destination pair, and Transform applies
 * them and converts back to the input's space. The two ICC conversions fix all four points in
 * their own Prepare, replacing points set earlier.
 */
#include "colorlib/adapt/black_white_trans.h"

#include <algorithm>

#include "colorlib/spaces/tristimulus.h"

blackWhiteTrans::blackWhiteTrans()
    : destinationBlack_{{}, kQsaSigLab},
      destinationWhite_{{}, kQsaSigLab},
      offset_{},
      slope_{1, 1, 1},
      clampNegative_(false) {}

void blackWhiteTrans::SetDestination(const QsaColorRec& black, const QsaColorRec& white) {
  destinationBlack_ = black;
  destinationWhite_ = white;
  prepared_ = false;
}

void blackWhiteTrans::Prepare() {
  gamutTransformation::Prepare();
  QsaColorRec black, white, toBlack, toWhite;
  blackXYZ_.ConvertInto(workingSpace_, &black);
  whiteXYZ_.ConvertInto(workingSpace_, &white);
  destinationBlack_.ConvertInto(workingSpace_, &toBlack);
  destinationWhite_.ConvertInto(workingSpace_, &toWhite);
  for (int c = 0; c < 3; ++c) {
    // The source black and white must differ in each channel. With black Y 0.34731 going to 0 and
    // white Y 100 to 100, slope is about 1.003485 and offset -0.34852.
    slope_[c] = (toWhite.value[c] - toBlack.value[c]) / (white.value[c] - black.value[c]);
    offset_[c] = toBlack.value[c] - slope_[c] * black.value[c];
  }
}

void blackWhiteTrans::Transform(const QsaColorRec& in, QsaColorRec* out) {
  PrepareIfNeeded();
  const icColorSpaceSignature space = in.space;
  *out = in;
  if (out->ConvertTo(workingSpace_) != kQsaOk) return;
  for (int c = 0; c < 3; ++c) {
    out->value[c] = slope_[c] * out->value[c] + offset_[c];
    if (clampNegative_) out->value[c] = std::max(0.0, out->value[c]);
  }
  out->ConvertTo(space);
}

void blackWhiteTrans::PrepareBetweenBlacks(const double* sourceBlack, const double* destinationBlack) {
  blackXYZ_ = QsaXYZColor(sourceBlack);
  whiteXYZ_ = QsaXYZColor(QsaD50White);
  destinationBlack_ = QsaXYZColor(destinationBlack);
  destinationWhite_ = QsaXYZColor(QsaD50White);
  // The qualified name matters: a virtual call would re-enter the derived Prepare that called
  // this, without end.
  blackWhiteTrans::Prepare();
}

void ICCv4ToICCv2Trans::Prepare() {
  const double zero[3] = {};
  PrepareBetweenBlacks(QsaICCv4Black, zero);
}

void ICCv2ToICCv4Trans::Prepare() {
  const double zero[3] = {};
  PrepareBetweenBlacks(zero, QsaICCv4Black);
}
