#include "validator/profile_fitness.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "colorlib/icc/profile_file.h"
#include "validator/profile_location.h"

ProfileFitness CheckDisplayProfile(const std::string& path) {
  if (path.empty()) return ProfileFitness::NoProfile;
  QsaProfileLocation location;
  if (!ProfileLocationOfPath(path, &location)) return ProfileFitness::PathTooLong;
  QsaICCHeader header;
  if (QsaICCReadHeaderFromFile(&location, &header) != 0) return ProfileFitness::NotSuite;
  if (header.deviceClass == QsaFourCC("scnr")) return ProfileFitness::InputDevice;
  if (header.deviceClass == QsaFourCC("prtr")) return ProfileFitness::OutputDevice;
  if (header.deviceClass != QsaFourCC("mntr")) return ProfileFitness::OtherClass;
  return header.creator == QsaFourCC("KESA") ? ProfileFitness::Display : ProfileFitness::NotSuite;
}

bool IsOtherDevicesProfile(ProfileFitness fitness) {
  return fitness == ProfileFitness::InputDevice || fitness == ProfileFitness::OutputDevice ||
         fitness == ProfileFitness::OtherClass;
}

QString ProfileFitnessText(ProfileFitness fitness, const QString& path) {
  auto tr = [](const char* text) { return QCoreApplication::translate("MainWindow", text); };
  const QString name = QFileInfo(path).fileName();
  switch (fitness) {
    case ProfileFitness::Display:
      return name;
    case ProfileFitness::NoProfile:
      return tr("No profile set");
    case ProfileFitness::NotSuite:
      return tr("Not a Norvane profile");
    case ProfileFitness::PathTooLong:
      return tr("The profile's path is too long");
    case ProfileFitness::InputDevice:
      return tr("%1 is a scanner or camera profile").arg(name);
    case ProfileFitness::OutputDevice:
      return tr("%1 is a printer profile").arg(name);
    case ProfileFitness::OtherClass:
      break;
  }
  return tr("%1 is no display profile").arg(name);
}
