/*
 * Holds one non-owning pointer to the installed gamma ramps and falls back to the system's.
 */
#include "framework/platform/gamma_ramps.h"

namespace {
QsaGammaRamps* installed = nullptr;
}

QsaGammaRamps* QsaInstallGammaRamps(QsaGammaRamps* ramps) {
  QsaGammaRamps* previous = installed;
  installed = ramps;
  return previous;
}

QsaGammaRamps& QsaCurrentGammaRamps() { return installed ? *installed : QsaSystemGammaRamps(); }
