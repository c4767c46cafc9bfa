/*
 * Converts RGB triples to Lab through a colour world built once per converter. Both constructors
 * end in Init, which turns the file's path into a profile location, lets ValidateProfile check the
 * colour spaces and only then builds the world that Convert uses for each colour. A failure on the
 * way throws, so a constructed converter has an initialised world.
 */
#include "validator/rgb_to_lab_converter.h"

#include "colorlib/icc/profile_file.h"
#include "colorlib/spaces/color_space_codes.h"
#include "metrics/utilities/exceptions.h"
#include "validator/emission_conditions.h"
#include "validator/path_handler.h"
#include "validator/profile_location.h"

using Norvane::Ochra::KvColorVector;
using Norvane::Utilities::Exceptions::ResourceNotAvailableException;
using Norvane::Utilities::Exceptions::RuntimeException;
using Norvane::Utilities::FileSystem::File;

namespace {

// Writes the bytes to a new temporary file, created exclusively; a failure
// is the temporary folder's, not the bytes'.
std::unique_ptr<QTemporaryFile> TemporaryCopy(const std::string& bytes) {
  auto file = std::make_unique<QTemporaryFile>(PathHandler::GetTemporaryProfileTemplate());
  if (!file->open() || file->write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file->flush())
    throw ResourceNotAvailableException("Unable to write temporary profile", "");
  // Closing leaves the file on disk, since QTemporaryFile deletes it only on destruction; the
  // profile is then opened by its path.
  file->close();
  return file;
}

std::string TemporaryPath(const std::unique_ptr<QTemporaryFile>& file) {
  return file->fileName().toLocal8Bit().toStdString();
}

}  // namespace

RGB2LabConverter::RGB2LabConverter(const File& profile) : file_(profile) { Init(); }

// temporary_ is declared before file_ and so initialised first: the copy must exist before its
// path is taken.
RGB2LabConverter::RGB2LabConverter(const std::string& profileBytes)
    : temporary_(TemporaryCopy(profileBytes)), file_(TemporaryPath(temporary_)) {
  Init();
}

void RGB2LabConverter::Init() {
  const std::string path = file_.GetAbsoluteName();
  QsaProfileLocation location;
  if (!ProfileLocationOfPath(path, &location)) throw RuntimeException("Path to Profile is to long", "");
  ValidateProfile(location);
  mTransformator.reset(QsaICCNewColorWorld());
  const int16_t intent = kQsaIntentRelative;
  if (!mTransformator ||
      QsaICCInitColorWorldFromLocations(mTransformator.get(), kQsaSigRGB, kQsaSigLab, 1, &location, &intent) != 0)
    throw RuntimeException("Invalid Profile", "");
}

// The profile's own sides: one of them must be RGB.
void RGB2LabConverter::ValidateProfile(const QsaProfileLocation& location) {
  QsaProfileRec* profile = nullptr;
  if (QsaICCOpenProfile(&profile, &location) != 0 || !profile) {
    if (profile) QsaICCFreeProfile(profile);
    throw RuntimeException("Invalid Profile", "");
  }
  // Both signatures are read before the profile is freed; RGB on either side is enough.
  const uint32_t input = QsaICCGetColorSpace(profile), output = QsaICCGetPCS(profile);
  QsaICCFreeProfile(profile);
  if (input != kQsaSigRGB && output != kQsaSigRGB) throw RuntimeException("Invalid color spaces", "");
}

KvColorVector RGB2LabConverter::Convert(const RGBTriple& displayed) const {
  const uint8_t rgb[3] = {displayed.r, displayed.g, displayed.b};
  uint16_t words[3], lab[3];
  // 255 * 257 = 65535, so the scaling is exact: 128 becomes 32896.
  for (int c = 0; c < 3; ++c) words[c] = uint16_t(rgb[c] * 257);  // round(v x 65535 / 255)
  if (QsaICCSingleMatchProc(words, lab, mTransformator.get(), 2) != 0)
    throw RuntimeException("Error in QsaICCSingleMatchProc", "");
  // L spans 0 to 100, a and b span -128 to 127; a word of 32896 gives -128 + 128 = 0, the neutral
  // axis.
  return KvColorVector(float(100.0 * lab[0] / 65535.0), float(-128.0 + 255.0 * lab[1] / 65535.0),
                       float(-128.0 + 255.0 * lab[2] / 65535.0), EmissionConditions("CIELab"));
}
