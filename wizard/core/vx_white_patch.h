#pragma once
// The patch a device profile takes as its media white: the lightest
// near-neutral patch of the device data, as the engine chooses it, named
// by its label in the chart and given in the chart's reference colour.
#include <string>

class TVxProfilingData;

struct VxWhitePatch {
  std::string label;     // "A1", "GS0", ...
  double lab[3] = {};    // its reference colour, L* a* b* (D50)
};

// False unless the data holds a device set and a colour set of the same
// patches (the scanned chart and its reference).  With halfTurn, the patch
// of the reference that lies where the device set shows its white when
// the chart is turned by half a turn (a grid read turned round reads its
// patches in the reverse order).
bool VxFindWhitePatch(const TVxProfilingData& data, VxWhitePatch* out, bool halfTurn = false);
// The sentence that tells the user which patch was taken.
std::string VxDescribeWhitePatch(const VxWhitePatch& white);
// Whether its reference colour is one a chart's white can have: light (L*
// at least 75) and near-neutral (C*ab at most 15, room for the blue of a
// paper with brighteners).  A patch of another colour means that the scan
// and the reference are not of one chart, or the corners are misplaced.
bool VxWhiteIsLightAndNeutral(const VxWhitePatch& white);
