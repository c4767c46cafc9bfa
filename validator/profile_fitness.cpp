#include "validator/profile_fitness.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <filesystem>
#include <map>
#include <mutex>

#include "colorlib/icc/profile_file.h"
#include "metrics/utilities/exceptions.h"
#include "validator/database_thread.h"
#include "validator/profile_location.h"
#include "validator/rgb_to_lab_converter.h"

namespace {

// The tag table and every tag's data read.
bool TagsRead(const QsaProfileLocation& location) {
  QsaProfileRec* profile = nullptr;
  if (QsaICCOpenProfile(&profile, &location) != kQsaOk) return false;
  const bool read = QsaICCLoadAllTags(profile) == kQsaOk;
  QsaICCFreeProfile(profile);
  return read;
}

// The profile gives the Lab colours of RGB ones, as a run asks it to (its
// sides, curves and colorants read as they must).
bool ConvertsToLab(const std::string& path) {
  try {
    RGB2LabConverter(Norvane::Utilities::FileSystem::File(path)).Convert(RGBTriple{0, 0, 0});
    return true;
  } catch (const Norvane::Utilities::Exceptions::RuntimeException&) {
    return false;
  }
}

// A file as it was checked: while its size and time stay, it is what it
// was found to be.
struct Checked {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written;
  ProfileFitness fitness = ProfileFitness::NoProfile;
};

std::mutex checkedLock;
std::map<std::string, Checked> checkedFiles;

}  // namespace

// The windows look at the display's profile at every move and refresh; a
// profile is read once, and again only when its file changes.
ProfileFitness CheckDisplayProfile(const std::string& path) {
  if (path.empty()) return ProfileFitness::NoProfile;
  std::error_code sizeError, timeError;
  const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
  const std::filesystem::file_time_type written = std::filesystem::last_write_time(path, timeError);
  const bool stamped = !sizeError && !timeError;
  if (stamped) {
    std::lock_guard<std::mutex> hold(checkedLock);
    const auto found = checkedFiles.find(path);
    if (found != checkedFiles.end() && found->second.size == size && found->second.written == written)
      return found->second.fitness;
  }
  const ProfileFitness fitness = ReadDisplayProfile(path);
  if (stamped) {
    std::lock_guard<std::mutex> hold(checkedLock);
    checkedFiles[path] = Checked{size, written, fitness};
  }
  return fitness;
}

// A header whose size is not the file's (beyond it: cut off; short of it,
// or none) is damaged.
ProfileFitness ReadDisplayProfile(const std::string& path) {
  if (path.empty()) return ProfileFitness::NoProfile;
  QsaProfileLocation location;
  if (!ProfileLocationOfPath(path, &location)) return ProfileFitness::PathTooLong;
  std::error_code error;
  const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
  QsaICCHeader header;
  const QsaStatus status = QsaICCReadHeaderFromFile(&location, &header);
  if (status == kQsaLocationNotOpened) return ProfileFitness::NotSuite;
  if (status != kQsaOk || (!error && header.size < fileSize)) return ProfileFitness::Damaged;
  if (header.deviceClass == QsaFourCC("scnr")) return ProfileFitness::InputDevice;
  if (header.deviceClass == QsaFourCC("prtr")) return ProfileFitness::OutputDevice;
  if (header.deviceClass != QsaFourCC("mntr")) return ProfileFitness::OtherClass;
  // One larger than the history keeps is refused by its size at Start; its
  // tags are not read into memory here.
  const bool ours = header.creator == QsaFourCC("KESA");
  // Another maker's grey or CMYK display profile is sound, only not one a
  // run measures against; ours, and any RGB one, must convert.
  const bool mustConvert = ours || header.colorSpace == QsaFourCC("RGB ");
  if (header.size <= kLargestStoredProfile && (!TagsRead(location) || (mustConvert && !ConvertsToLab(path))))
    return ProfileFitness::Damaged;
  return ours ? ProfileFitness::Display : ProfileFitness::NotSuite;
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
