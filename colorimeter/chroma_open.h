#pragma once
// The USB open by device number shared by the Chroma and Gamma families.
#include "colorimeter/caldata_block.h"

using VxsOpenSequence = int (*)(CaldataBlock* block, int16_t number, char* version, void* reserved);

// Runs `open` for device numbers 0..127 (scan) or the block's stored number
// until one succeeds; a number that failed after opening is closed again.
int VxsOpenUsbByScan(CaldataBlock* block, bool scan, VxsOpenSequence open, char* version, void* reserved);
