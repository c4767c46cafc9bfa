#pragma once
// Display profiles made by an independent colour-management library for
// the tests, and its own RGB-to-Lab answer to compare against.
#include <array>
#include <string>

// A matrix/TRC display profile with the virtual panel's primaries, a D65
// white (so it carries a chromatic adaptation tag) and gamma 2.2; version
// 2 ('curv' curves) or 4 ('para' curves).
void WriteDisplayProfile(const std::string& path, double version);
// D50 Lab of the RGB colour through the profile, relative colorimetric.
std::array<double, 3> ReferenceLab(const std::string& profilePath, int r, int g, int b);
// Marks the profile as one of the suite's own (creator "KESA").
void StampSuiteCreator(const std::string& path);
