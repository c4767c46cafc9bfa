#pragma once
// A whole data set converted through a colour world.
#include "cmm/world/color_world.h"
#include "colorlib/measure/meas_data.h"

// Every patch of the set (in the world's input space) is converted through
// the world as one 16-bit pixel and stored back; the set is then relabelled
// with the world's output space.  20003 for null arguments, 20704 for a
// set in another space; the first failed conversion ends the run and is
// returned, leaving the set partly converted.
QsaStatus QsaConvertDataSetThroughWorld(QsaMeasData* set, const QsaColorWorld* world);
