#pragma once
// The printing chart of Debian's free ICC profile data as the file states
// it, read line by line here so that the simulation's answers are checked
// against the file and not against the colour library's reader.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "outside/orvixio/printed_chart.h"

struct FograPatch {
  double cmyk[4];
  double lab[3];
};

inline std::vector<FograPatch> ReadFogra() {
  std::vector<FograPatch> patches;
  FILE* file = std::fopen(OrvixIODefaultChartFile(), "r");
  if (!file) return patches;
  char line[512];
  bool data = false;
  while (std::fgets(line, sizeof line, file)) {
    if (std::strncmp(line, "BEGIN_DATA", 10) == 0 && line[10] != '_') data = true;
    else if (std::strncmp(line, "END_DATA", 8) == 0 && line[8] != '_') data = false;
    FograPatch p;
    double id, xyz[3];
    if (data && std::sscanf(line, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &id, &p.cmyk[0], &p.cmyk[1],
                            &p.cmyk[2], &p.cmyk[3], &xyz[0], &xyz[1], &xyz[2], &p.lab[0], &p.lab[1], &p.lab[2]) == 11)
      patches.push_back(p);
  }
  std::fclose(file);
  return patches;
}

inline double DeltaE76(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
