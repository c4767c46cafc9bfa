#pragma once
// The printer wizard in the program: its page factories and its
// registration as wizard type 1 of the main wizard window.
#include "wizard/print/vx_printer_wizard.h"

TVxPrinterPageFactories VxPrinterPageFactories();
// Registers the printer wizard as wizard type 1.
void VxRegisterPrinterWizard();
