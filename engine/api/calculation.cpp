#include "engine/api/calculation.h"

QsaStatus TsmCalculate(TsmHandle*) { return kQsaNotImplemented; }
