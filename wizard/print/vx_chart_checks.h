#pragma once
// The checks of a photographed chart before a camera profile is made: the
// white patch neither clipped nor too dark (nor tinted by coloured light,
// which is told first and for what it is), the black patch not clipped,
// the chart evenly lit (its neutral border patches alike, also against the
// neutral patches inside) and the camera's grey balance.  Each failed check
// adds one message to the report; a good grey balance suggests neutral grey.
#include <cstdint>

#include "framework/core/status.h"

struct QsaMeasData;
struct QsaPropertyTree;
struct DCOptions;

constexpr int kVxCheckReportEntries = 4;

struct DCCheckReport {
  struct Entry {
    char title[255];
    char text[512];
  };
  int32_t count;  // entries 0 .. count-1 are valid
  Entry entries[kVxCheckReportEntries];
};

// The thresholds, kept for the life of the program and mirrored in the
// preference subtree "DCMeasureDataCheckPrefs".
struct VxChartCheckThresholds {
  double whiteRGBmin = 210, whiteRGBmax = 245;  // each channel of the white patch
  double grayAbMax = 3;                        // largest |a*| and |b*| of a neutral patch
  double whiteLmin = 90, blackLmax = 23;       // white and black border patches
  double relativeLightMax = 7, absoluteLightMax = 15;
  double whiteLminGrayBalance = 85, grayBalanceMaxDiff = 7;
  double maxDiffOuterToInner = 12, maxDeltaEOuterToInner = 2;
};
// The values the next run starts from.
VxChartCheckThresholds& VxCurrentChartCheckThresholds();

// Message pairs (title, text) of the string tables.
enum : int32_t {
  kVxCheckCountsDiffer = 22220,
  kVxCheckWhiteTooBright = 22222,
  kVxCheckWhiteTooDark = 22224,
  kVxCheckBlackClipped = 22226,
  kVxCheckWhiteOrGreyUneven = 22228,
  kVxCheckBlackUneven = 22230,
  kVxCheckInnerDiffers = 22232,
  kVxCheckGreyBalance = 22234,
  kVxCheckLightColourUneven = 22236,
  // The white too dark in a channel because of the light's colour, the
  // exposure right; its text names the white's channels as shares of the
  // brightest.
  kVxCheckColourCast = 93750,
};

// Checks the camera's RGB values of the chart against its reference (Lab,
// or spectral taken under D50).  0: every check passed; 20002: a check
// failed, the report (when given) holds the messages; 20003: a set is
// missing; 20704: the camera data are not RGB, the reference neither
// spectral nor Lab, or the patch counts differ.  The thresholds are read
// from the preferences (when given) before the checks and written back
// after them.  With options, the grey-balance result sets both neutral-grey
// flags.
QsaStatus CheckChartData(const QsaMeasData* reference, QsaMeasData* camera, DCCheckReport* report,
                         DCOptions* options, QsaPropertyTree* preferences);
