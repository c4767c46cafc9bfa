#pragma once
// One validation run of a display: the monitor profile, the instrument,
// the measured white and black of the screen, and one sample per displayed
// colour with the profile's promised Lab, the measurement in the profile
// connection space and the two colour differences.
#include <memory>
#include <string>
#include <vector>

#include "metrics/ochra/color_vector.h"
#include "metrics/utilities/file_system.h"
#include "validator/rgb_to_lab_converter.h"
#include "validator/rgb_triple.h"

struct MeasureSample {
  RGBTriple displayed;
  Norvane::Ochra::KvColorVector targetLab;
  Norvane::Ochra::KvColorVector measuredXYZ;
  Norvane::Ochra::KvColorVector relativeXYZ;
  Norvane::Ochra::KvColorVector measuredLab;
  float deltaE = 0;
  float deltaE2000 = 0;
};

struct ResultRow {
  RGBTriple displayed;
  Norvane::Ochra::KvColorVector targetLab;
  Norvane::Ochra::KvColorVector measuredLab;
  float deltaE = 0;
  float deltaE2000 = 0;
};

struct ProfileData {
  std::string name;
  std::string bytes;
};

class MeasureSequence {
 public:
  using VectorPointer = std::shared_ptr<Norvane::Ochra::KvColorVector>;

  // A run against the monitor profile file.
  MeasureSequence(const Norvane::Utilities::FileSystem::File& profile, const std::string& instrument);
  // A stored run, from the profile's name and bytes.
  MeasureSequence(const std::string& profileName, std::string profileBytes, const std::string& instrument);

  void SetWhitePoint(const Norvane::Ochra::KvColorVector& white);
  void SetBlackPoint(const Norvane::Ochra::KvColorVector& black);
  VectorPointer GetWhitePoint() const { return whitePoint_; }
  VectorPointer GetBlackPoint() const { return blackPoint_; }

  // Appends one sample; a measurement that gives no finite colour
  // difference is refused ("Invalid measurement") and nothing is added.
  void AddSample(const RGBTriple& displayed, const Norvane::Ochra::KvColorVector& measured);
  const std::vector<MeasureSample>& GetSamples() const { return samples_; }
  bool HasSamples() const { return !samples_.empty(); }
  // Means over the samples; not a number without samples.
  double GetAverageDeltaE() const;
  double GetAverageDeltaE2000() const;
  std::vector<ResultRow> GetResults() const;

  int GetId() const { return id_; }
  void SetId(int id) { id_ = id; }
  std::string GetCreationDateTime() const { return creationDateTime_; }
  void SetCreationDateTime(const std::string& text) { creationDateTime_ = text; }
  std::string GetInstrument() const { return instrument_; }
  const ProfileData& GetProfile() const { return profile_; }

 private:
  void LoadChromaticAdaptation();
  void LoadProfileBlack();
  void Adapt(const double in[3], double out[3]) const;

  std::unique_ptr<RGB2LabConverter> converter_;
  VectorPointer whitePoint_;
  VectorPointer blackPoint_;
  ProfileData profile_;
  std::string instrument_;
  std::vector<MeasureSample> samples_;
  double adaptation_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // the profile's 'chad', row by row
  double profileBlack_[3] = {};                          // the profile's black in the connection space
  std::string creationDateTime_;
  int id_ = -1;
};
