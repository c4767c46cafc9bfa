// Writes a display profile of the virtual monitor's panel, marked as one of
// the suite's own, to the path given: the profile that the Vxcheck start
// script associates with the virtual display.
#include <cstdio>

#include "validator/tests/test_profiles.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PROFILE.icc\n", argv[0]);
    return 2;
  }
  WriteDisplayProfile(argv[1], 2.1);
  StampSuiteCreator(argv[1]);
  return 0;
}
