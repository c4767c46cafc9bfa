#pragma once
// One stored run as the history lists it.
#include <QString>

struct HistoryDataPoint {
  int id = -1;
  QString creationDateTime;  // "yyyy-MM-dd hh:mm:ss"
  QString profileName;
  double averageDeltaE = -1.0;      // -1: the run has no measured colour
  double averageDeltaE2000 = -1.0;
};
