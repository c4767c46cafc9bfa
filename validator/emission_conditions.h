#pragma once
// The conditions of a colour seen on a display: emission, two-degree
// observer, no filter.
#include "metrics/ochra/measure_conditions.h"

Norvane::Ochra::KvMeasureConditions EmissionConditions(const char* colorSpace);
