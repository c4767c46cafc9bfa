#pragma once
// Display profiles made by an independent colour-management library for
// the tests, and its own RGB-to-Lab answer to compare against.
#include <array>
#include <cstdint>
#include <string>

// A matrix/TRC display profile with the virtual panel's primaries, a D65
// white (so it carries a chromatic adaptation tag) and gamma 2.2; version
// 2 ('curv' curves) or 4 ('para' curves).  With a black share above 0 the
// curves start there: the profile's colours keep the display's black.
void WriteDisplayProfile(const std::string& path, double version, double black = 0);
// The matrix/TRC profile (version 4) that an additive display with one
// power per channel shows exactly: light XYZ(r, g, b) = K + sum of
// (P_c - K) v_c^gamma, from its black K and its full red, green and blue
// P_c (XYZ, any unit).  Its curves start above zero so that together they
// give the black.
void WriteAdditiveDisplayProfile(const std::string& path, const std::array<std::array<double, 3>, 4>& blackRedGreenBlue,
                                 double gamma);
// D50 Lab of the RGB colour through the profile, relative colorimetric.
std::array<double, 3> ReferenceLab(const std::string& profilePath, int r, int g, int b);
// The light a display that shows the profile's colours exactly gives off
// for the RGB colour: the profile's XYZ (relative colorimetric) taken back
// through its chromatic adaptation tag, at a white of luminance Y.
std::array<double, 3> DisplayedXYZ(const std::string& profilePath, int r, int g, int b, double luminance);
// Marks the profile as one of the suite's own (creator "KESA").
void StampSuiteCreator(const std::string& path);
// Grows the profile to the size (bytes) with a private tag of binary data
// (zeros) at its end; the file is written sparse, so that a valid profile
// of any size takes hardly any room on the disk.
void PadProfile(const std::string& path, long long size);
// Gives the profile another device class ("scnr", "prtr" ...) in its header.
void StampDeviceClass(const std::string& path, const char* deviceClass);
// Its colour space, as the header names it.
void StampColorSpace(const std::string& path, const char* colorSpace);
// The ways a profile file is found damaged: cut off after 200 bytes, a
// header whose size field reaches beyond the file, or falls short of it
// (200) or is 0, a tag table whose first entry points beyond the file, a
// red curve (which the green and blue share) of a type that no reader
// knows.
enum class ProfileDamage { CutOff, SizeBeyondFile, SizeShortOfFile, NoSize, TagBeyondFile, CurveOfNoType };
void DamageProfile(const std::string& path, ProfileDamage damage);
