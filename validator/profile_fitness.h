#pragma once
// What a profile is to a validation of the display: the windows validate
// only a display profile ('mntr') of the suite's own (creator "KESA") that
// reads whole; a scanner's, a printer's or another device's profile, and a
// damaged one, are refused before anything is measured, by name, whoever
// made them.
#include <QString>
#include <string>

enum class ProfileFitness { Display, NoProfile, NotSuite, PathTooLong, InputDevice, OutputDevice, OtherClass, Damaged };

// The profile at the path (empty: none): Damaged when its header does not
// read (too short, not a profile, a size beyond the file or short of it),
// else by its class; a display profile is Damaged when its tag table or a
// tag does not read, or when it is ours or an RGB one and does not give the
// Lab of RGB colours, else known by its maker.  A path longer than a profile location holds is
// PathTooLong, a file that does not open NotSuite.  The file is read once
// while it stays as it was.
ProfileFitness CheckDisplayProfile(const std::string& path);
// The same, the file read now.
ProfileFitness ReadDisplayProfile(const std::string& path);
// A profile no run is measured against: a scanner's, camera's, printer's
// or other device's (no display's), or a damaged one.
bool IsRefusedProfile(ProfileFitness fitness);
// The profile as the main window's strip names it: its file name when it
// is fit, else what it is ("No profile set", "Not a Norvane profile", "<name>
// is a printer profile", "<name> is damaged" ...).
QString ProfileFitnessText(ProfileFitness fitness, const QString& path);
