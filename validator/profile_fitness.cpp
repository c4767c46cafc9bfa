#include "validator/profile_fitness.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "colorlib/icc/profile_file.h"
#include "validator/database_thread.h"
#include "validator/profile_location.h"

namespace {

// The tag table and every tag's data read.
bool TagsRead(const QsaProfileLocation& location) {
  QsaProfileRec* profile = nullptr;
  if (QsaICCOpenProfile(&profile, &location) != kQsaOk) return false;
  const bool read = QsaICCLoadAllTags(profile) == kQsaOk;
  QsaICCFreeProfile(profile);
  return read;
}

}  // namespace

ProfileFitness CheckDisplayProfile(const std::string& path) {
  if (path.empty()) return ProfileFitness::NoProfile;
  QsaProfileLocation location;
  if (!ProfileLocationOfPath(path, &location)) return ProfileFitness::PathTooLong;
  QsaICCHeader header;
  const QsaStatus status = QsaICCReadHeaderFromFile(&location, &header);
  if (status == kQsaLocationNotOpened) return ProfileFitness::NotSuite;
  if (status != kQsaOk) return ProfileFitness::Damaged;
  if (header.deviceClass == QsaFourCC("scnr")) return ProfileFitness::InputDevice;
  if (header.deviceClass == QsaFourCC("prtr")) return ProfileFitness::OutputDevice;
  if (header.deviceClass != QsaFourCC("mntr")) return ProfileFitness::OtherClass;
  // One larger than the history keeps is refused by its size at Start; its
  // tags are not read into memory here.
  if (header.size <= kLargestStoredProfile && !TagsRead(location)) return ProfileFitness::Damaged;
  return header.creator == QsaFourCC("KESA") ? ProfileFitness::Display : ProfileFitness::NotSuite;
}

bool IsRefusedProfile(ProfileFitness fitness) {
  return fitness == ProfileFitness::InputDevice || fitness == ProfileFitness::OutputDevice ||
         fitness == ProfileFitness::OtherClass || fitness == ProfileFitness::Damaged;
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
    case ProfileFitness::Damaged:
      return tr("%1 is damaged").arg(name);
    case ProfileFitness::OtherClass:
      break;
  }
  return tr("%1 is no display profile").arg(name);
}
