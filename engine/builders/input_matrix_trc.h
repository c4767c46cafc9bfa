#pragma once
// The matrix and tone-curve tags of RGB scanner and camera profiles
// ('rXYZ', 'gXYZ', 'bXYZ', 'wtpt', 'bkpt', 'rTRC', 'gTRC', 'bTRC') from a
// polynomial model fitted to the chart, and the model options the input
// builders share.
#include <memory>

#include "engine/api/tsm_session.h"
#include "engine/models/polynomial_model.h"

// The flags of an input model fit.
struct TsmInputModelFlags {
  bool camera;
  bool smoothTrc;
  bool betterBlack;
  bool neutralGrey;
};

// Whether the profile's white is the one a camera's model of the chart
// gives for full drive (a current camera with ".DCCalcWhitePoint" "Yes");
// otherwise the profile states the chart's white patch.
bool TsmWhiteIsModelled(const TsmSession* session);
// Whether a current camera's profile states the chart's white patch (its
// colours are relative to that patch).
bool TsmStatesWhitePatch(const TsmSession* session);
// The device values (0..255) of the white the profile states, which the
// tables and tags give the PCS white: full drive for a modelled white,
// else the chart's white patch (full drive when the chart has none: the
// lookup's status).
QsaStatus TsmStatedWhiteDrive(const TsmSession* session, double* drive);
// Where the camera clipped the white the profile states, from the session's
// working sets (the chart refitted without its highest levels); none where
// the profile states no white patch.  The builders read the session's
// statedWhiteClip, which the input pre-step finds with this.
TsmWhiteClip TsmFindStatedWhiteClip(const TsmSession* session);
// A camera's models are held at the D50 white where the profile's stated
// white is driven: full drive, or the chart's white patch; nowhere when
// the camera clipped that patch.
void TsmHoldAtStatedWhite(const TsmSession* session, QsaPolynomialModelOptions* options);

// The chart a camera's models are fitted to: the sets given, but where the
// profile states a white patch the camera clipped, copies without the
// patches the camera clipped, whose colours are lighter than their device
// values show (the white patch's, which the profile states all the same,
// among them).
class TsmModelChart {
 public:
  // 21002 out of memory.
  QsaStatus Take(const TsmSession* session, QsaMeasData* device, QsaMeasData* colours);
  QsaMeasData* device() const { return device_; }
  QsaMeasData* colours() const { return colours_; }

 private:
  QsaMeasData *device_ = nullptr, *colours_ = nullptr;
  QsaMeasDataPtr keptDevice_, keptColours_;
};

// The polynomial model options of the session's curve keys (".GrayAxisMethod",
// ".UseSpline", ".UseFunction", ".Normalize"): cameras take the smooth
// curve method, scanners the scatter method.
QsaPolynomialModelOptions TsmInputModelOptions(const TsmSession* session, bool camera);
// The curve method of the models the curve keys leave alone (the colour
// models of the multi-matrix method): the smooth method for cameras, the
// scatter method for scanners.
QsaCurveFitOptions TsmModelCurveMethod(bool camera);

// The channel curves of the chart's device models, by the curve method
// given.  The chart's matrix-and-curve fit (the curves of the matrix/TRC
// tags), whose levels keep only the departures from its shape that their
// neighbours foretell (a single patch's are its noise), stands in for the
// scatter method, whose chords through the chart's levels and down to no
// light misstate a device's response (twice its light at a tenth of full
// drive); the curves of the other methods follow that fit's response below
// the lowest level the chart measures each channel at, where they only
// guessed a straight toe, joined to them there in value and slope.  A
// chart the fit cannot take keeps the method's own curves.  *curves
// receives new curves (21002 out of memory).
QsaStatus TsmFitInputCurves(QsaMeasData* device, QsaMeasData* colours, const QsaCurveFitOptions& method,
                            std::unique_ptr<QsaChannelCurveRec>* curves);
// The curves of a session's models, on the chart the models are fitted to
// (a TsmModelChart's sets): TsmFitInputCurves on colours that, when a
// camera's profile states its chart's white patch, are taken back to the
// patch's measured colour, so that full drive, where the curves reach 1,
// stands near the D50 white as with a calculated white (relative to the
// patch, the curves would reach 1 at the patch and bend the levels below).
QsaStatus TsmFitModelCurves(const TsmSession* session, QsaMeasData* device, QsaMeasData* colours,
                            const QsaCurveFitOptions& method, std::unique_ptr<QsaChannelCurveRec>* out);

// A copy of the set with room for extra patches at its end; null when out
// of memory.
QsaMeasData* TsmCopyWithRoom(QsaMeasData* set, int extra);

// The device and colour working sets with the eight corners of the RGB
// cube appended (black by plain conversion, the others by a model of the
// chart with an offset term), the colour copy transformed perceptually by
// the transformation chosen for it (which becomes the session's).  On
// failure both are null.
QsaStatus TsmExtendInputSets(TsmSession* session, QsaMeasData** device, QsaMeasData** colours);

// Writes the eight tags; with ".Extent" the model sees the extended sets.  21002 out of memory; the first failing fit,
// evaluation or tag writer otherwise.
QsaStatus TsmInputMatrixTrc(TsmSession* session, const TsmInputModelFlags& flags);
