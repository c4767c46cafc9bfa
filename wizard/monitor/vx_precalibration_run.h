#pragma once
// The measuring page's side of a pre-calibration run.  Vxtune's worker
// posts one request at a time; the page's timer serves it on the
// user-interface thread (VxtuneExecuteNextStep), which calls the callbacks
// here.  They reach the measuring page through the current host, the one
// page that runs a pre-calibration; every patch shown and every value
// measured is recorded, and "DDCMeasurements.txt" in Vxtune's output
// folder receives them when the run ends.
#include <cstdint>
#include <string>

#include "framework/core/status.h"
#include "framework/platform/geometry.h"

struct QsaMeasData;
class TVxMonitorWizardData;

// What the callbacks reach of the measuring page.
class TVxPrecalibrationHost {
 public:
  virtual ~TVxPrecalibrationHost() = default;
  // Shows the patch in the colour field; false when no field is open.
  virtual bool ShowPrecalibrationPatch(QsaRGB colour) = 0;
  // Before a measurement for Vxtune (keeps the screen saver away).
  virtual void PrepareMeasurement() = 0;
  // One measurement was taken for Vxtune.
  virtual void PrecalibrationMeasured() = 0;
  // The run ended with Vxtune's result (1 completed, 0 stopped, 9 stopped
  // after a failed measurement, 10 stopped as the monitor did not take what
  // it was sent).
  virtual void PrecalibrationFinished(int32_t result) = 0;
};

// The page the callbacks reach; null detaches them (they then only record).
void VxSetPrecalibrationHost(TVxPrecalibrationHost* host);
TVxPrecalibrationHost* VxPrecalibrationHost();

// Registers the callbacks (patch, finished, measure) and the data's targets
// with Vxtune (loaded when nothing is bound yet); with the display's own
// white chosen, Vxtune is told to keep the monitor's white.
void VxRegisterPrecalibration(const TVxMonitorWizardData& data);
// Starts a run (false when Vxtune refused) and forgets an earlier ending.
bool VxStartPrecalibration();
// Ends a run that may still be going: detaches the host, asks Vxtune to
// stop and serves the worker's requests until its finished request has
// been run, for at most timeoutMs (a run that never started ends at once).
// True when no worker is left waiting.
bool VxEndPrecalibration(uint32_t timeoutMs);
// True once the finished callback of the last started run has been run.
bool VxPrecalibrationEnded();
// A measurement of the last started run found the instrument's sensor
// saturated (the run starts at the monitor's brightest).
bool VxPrecalibrationSaturated();
// Gives the monitor back what the last run that ended well found of it
// (Vxtune sets back its controls, colour preset, table and saved state):
// that run is left before its profile was saved.
void VxGivePrecalibrationBack();
// What leaving the run that ended well, which the monitor holds, sets back
// and what it will not, as far as Vxtune knows before (over USB a factory
// preset; a table it could not read, the identity in its place), with
// what its user can do about it: the lead of the question asked before
// leaving.
std::string VxLeavingNote();
// The answer to the question VxLeavingNote led: Yes (agreed), and the
// give-back that follows at once leaves out of its note what the question
// said; No, and the question foretold nothing: the next give-back (a stop,
// a failed measurement) tells all it could not set back.
void VxLeavingAnswered(bool agreed);
// What the last give-back of the monitor (a run stopped, or one that ended
// left) could not set back, and what its user can do about it in the
// monitor's menu; empty when it set everything back or was told already.
// What the leaving question answered just before it foretold is not told
// again (VxLeavingAnswered).
std::string VxNotGivenBackNote();
// Tells the note, when there is one, in a box over the owner window.
void VxTellNotGivenBack(void* owner);

// The callbacks as Vxtune calls them.  Without a host no patch is shown and
// no measurement is taken (the measure callback answers 0).
void VxPrecalibrationShowPatch(int red, int green, int blue);
void VxPrecalibrationFinished(int result);
int VxPrecalibrationMeasure(double* Y, double* x, double* y);

// The patches shown and the values measured so far (null before the first).
const QsaMeasData* VxPrecalibrationPatches();
const QsaMeasData* VxPrecalibrationReadings();
