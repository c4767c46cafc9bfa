#pragma once
// The engine handle: one record per calculation, created by TSMInit for
// one device type and freed by TSMExit.  It owns the colour and device
// data sets, the separation record and the calculation session.
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "colorlib/separation/separation_param.h"
#include "engine/api/tsmcore.h"

struct TsmSession;
class GopEngine;

// The engine's progress entry: the handle's progress context and a value
// 0..65535 for the fraction of the calculation done; non-zero to stop.
using TsmProgressEntry = int16_t (*)(void* context, uint16_t value);

struct TsmHandle {
  uint32_t deviceClass;  // "prtr", "scnr" or "mntr"
  QsaMeasData* deviceView;    // the device set as the calculation sees it
  QsaMeasData* colorView;     // the colour set when not spectral
  QsaMeasData* spectralView;  // the colour set when spectral ("spkt")
  QsaMeasData* multicolorDevice;  // owned during a multicolour calculation: the measured device set
  QsaMeasData* savedSpectral;     // the spectral view while the view shows predicted spectra
  QsaMeasData* predictedSpectra;  // owned during a multicolour calculation
  int16_t profileSize;
  uint32_t manufacturer;
  uint32_t model;
  uint32_t attributes1;
  uint32_t attributes2;
  uint32_t version;
  char description[kTsmDescriptionSize];
  TsmProgressEntry progress;
  void* progressContext;
  int32_t perceptualMode;
  char viewingName[kTsmViewingNameSize];
  TsmIlluminantSpectrum viewingSpectrum;
  char creator[256];
  QsaSeparationParam* separation;
  GopEngine* multicolorEngine;
  int32_t ownsEngine;  // 1: made by the handle, freed with it
  int32_t gopMode;
  int16_t deviceType;
  QsaMeasData* colorSet;   // owned
  QsaMeasData* deviceSet;  // owned
  TsmSession* session;     // owned
};

constexpr uint32_t kTsmInitialVersion = 0x02400000u;

// Device class of a device type; 0 outside 1..4.
uint32_t TsmDeviceClassOf(int16_t deviceType);
// Refreshes the three set views after a data input.
void TsmRefreshViews(TsmHandle* handle);
// Replaces the owned colour or device set (the old one is freed).
void TsmReplaceColorSet(TsmHandle* handle, QsaMeasData* set);
void TsmReplaceDeviceSet(TsmHandle* handle, QsaMeasData* set);
// Copies text into a field of size bytes; 20003 (field unchanged) when it
// does not fit.
QsaStatus TsmCopyBounded(char* field, int size, const char* text);
