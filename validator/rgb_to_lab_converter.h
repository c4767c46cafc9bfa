#pragma once
// The Lab colour a display profile promises for a displayed RGB colour,
// through the profile's RGB-to-Lab conversion with the relative
// colorimetric intent.  A converter built from stored profile bytes keeps
// them in a temporary file of its own, created exclusively under a unique
// name and deleted with the converter.
#include <QTemporaryFile>
#include <memory>
#include <string>

#include "metrics/ochra/color_vector.h"
#include "metrics/utilities/file_system.h"
#include "cmm/world/color_world.h"
#include "validator/rgb_triple.h"

class RGB2LabConverter {
 public:
  explicit RGB2LabConverter(const Norvane::Utilities::FileSystem::File& profile);
  // A temporary copy that cannot be written raises a
  // ResourceNotAvailableException; bytes that are no fit profile, as the
  // file does, a RuntimeException.
  explicit RGB2LabConverter(const std::string& profileBytes);
  RGB2LabConverter(const RGB2LabConverter&) = delete;
  RGB2LabConverter& operator=(const RGB2LabConverter&) = delete;

  Norvane::Utilities::FileSystem::File GetFile() const { return file_; }
  Norvane::Ochra::KvColorVector Convert(const RGBTriple& displayed) const;

 private:
  void Init();
  static void ValidateProfile(const QsaProfileLocation& location);

  struct WorldDisposer {
    void operator()(QsaColorWorld* world) const { QsaICCDisposeColorWorld(world); }
  };

  std::unique_ptr<QTemporaryFile> temporary_;
  Norvane::Utilities::FileSystem::File file_;
  // The profile from its device side to Lab, relative colorimetric.
  std::unique_ptr<QsaColorWorld, WorldDisposer> mTransformator;
};
