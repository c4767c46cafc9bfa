#pragma once
// What a profile is to a validation of the display: the windows validate
// only a display profile ('mntr') of the suite's own (creator "KESA"); a
// scanner's, a printer's or another device's profile is refused before
// anything is measured, by name, whoever made it.
#include <QString>
#include <string>

enum class ProfileFitness { Display, NoProfile, NotSuite, PathTooLong, InputDevice, OutputDevice, OtherClass };

// The profile at the path (empty: none), by its class first, then by its
// maker; a path longer than a profile location holds is PathTooLong, a
// file that does not open NotSuite.
ProfileFitness CheckDisplayProfile(const std::string& path);
// A profile of a scanner, camera, printer or other device: no display's.
bool IsOtherDevicesProfile(ProfileFitness fitness);
// The profile as the main window's strip names it: its file name when it
// is fit, else what it is ("No profile set", "Not a Norvane profile", "<name>
// is a printer profile" ...).
QString ProfileFitnessText(ProfileFitness fitness, const QString& path);
