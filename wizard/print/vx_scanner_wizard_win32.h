#pragma once
// The scanner wizard in the program: its page factories and its
// registration as wizard type 2 of the main wizard window.
#include "wizard/print/vx_scanner_wizard.h"

// The factories of the scanner's pages (the instrument and measuring
// steps are the printer wizard's pages).
TVxScannerPageFactories VxScannerPageFactories();
// Registers the scanner as wizard type 2.
void VxRegisterScannerWizard();
