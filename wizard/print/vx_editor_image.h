#pragma once
// The editor's test image: brought into the edited profile's colour space
// (to show it through that profile) or into Lab (the printer direction's
// zoom image), through the profile embedded in the picture file.
#include <cstdint>
#include <string>

#include "cmm/transform/color_transform.h"
#include "colorlib/icc/profile.h"
#include "imaging/formats/pixmap.h"

class TVxConfigFile;

// The same profile: equal size, class, data and connection spaces and
// equal descriptions.
bool VxSameProfiles(QsaProfileRec* a, QsaProfileRec* b);
// The intent for an imported picture: "RenderingIntend4ImportEProfile"
// (direction "Proof") or "...Printer" ("Printer") of the "Config" file
// when it is a number from 0 to 4; else, and for "Both", 0.  Only a line
// whose key is exactly the wanted one counts.
int16_t VxImportIntent(const TVxConfigFile& config, const std::string& direction);

// What a conversion needs: the edited profile, the picture's own profile
// (null when it has none) and the intent for it.
struct VxImageProfiles {
  QsaProfileRec* edited = nullptr;
  QsaProfileRec* embedded = nullptr;
  int16_t importIntent = 0;
};
// A new 8-bit picture in the edited profile's space: a Lab picture through
// the edited profile (intent 0); else through the embedded profile and the
// edited one, or copied when they are the same profile.  20706 without an
// embedded profile, the transform's status otherwise.
QsaStatus VxConvertToProfileSpace(const QsaPixmap* image, const VxImageProfiles& profiles, QsaPixmap** out);
// A new Lab picture through the embedded profile (or the edited one with
// intent 4 when they are the same); 20706 without an embedded profile.
QsaStatus VxConvertToLab(const QsaPixmap* image, const VxImageProfiles& profiles, QsaPixmap** out);
// The transform that shows pictures of the edited profile's space in the
// printer direction: through the edited profile (intent 4) and the screen
// profile into RGB; without a screen profile into the edited profile's
// Lab, which the colour library shows in its own RGB.
QsaStatus VxPrinterDisplayTransform(QsaProfileRec* edited, QsaProfileRec* screen, QsaTransform** out);
