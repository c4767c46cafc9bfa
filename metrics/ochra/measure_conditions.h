// One set of measure conditions: illumination, observer, white base,
// density standard and filter mode, physical filter, spectrum type, colour
// space, absolute or delta values and delta E formula.  Callers read and
// write it through the vocabulary's keys and values.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "metrics/ochra/illumination.h"
#include "metrics/utilities/smart_pointer.h"

namespace Norvane {
namespace Ochra {

class KvSpectrum;

// Makes sure the process-wide registry of condition keys exists before the
// first condition set does.
class GlobalStringInitialisator {
 protected:
  GlobalStringInitialisator();
};

class KvMeasureConditions : public GlobalStringInitialisator {
 public:
  // The registry of condition keys and their permitted values, built once
  // per process (thread-safe) with the vocabulary's lists and the channel
  // names of every colour space.
  class Initialisator {
   public:
    static const Initialisator& Instance();
    // The permitted values of a key; null for an unregistered key.
    const std::vector<std::string>* GetTypes(const std::string& key) const;

   private:
    Initialisator();
    void Register(const std::string& key, const char* const* list);

    std::map<std::string, std::vector<std::string>> types;
  };

  KvMeasureConditions();
  KvMeasureConditions(const KvMeasureConditions& other);
  KvMeasureConditions& operator=(const KvMeasureConditions& other);
  virtual ~KvMeasureConditions();

  void SetMeasureCondition(const std::string& key, const std::string& value);
  std::string GetMeasureCondition(const std::string& key) const;

  // Releases the user-defined spectrum unless the new illumination is
  // the plain Userdefined one.
  void SetIllumination(const Internals::KvIllumination& value);
  const Internals::KvIllumination& GetIllumination() const { return *illumination; }
  ObserverType GetObserver() const { return observer; }
  WhiteBaseType GetWhiteBase() const { return whiteBase; }
  PhysicalFilterType GetPhysicalFilter() const { return physicalFilter; }

  // The spectrum of a user-defined illumination; NullPointerException when
  // there is none.
  KvSpectrum& GetUserdefinedIllumination() const;
  void SetUserdefinedIllumination(const Utilities::Tools::SmartPointer<KvSpectrum>& spectrum);
  const Utilities::Tools::SmartPointer<KvSpectrum>& GetUserdefinedIlluminationPointer() const {
    return userdefinedIllumination;
  }

  void CopyPhysicalFilter(const KvMeasureConditions& other);

  bool operator==(const KvMeasureConditions& other) const;
  bool operator!=(const KvMeasureConditions& other) const { return !(*this == other); }

 private:
  std::unique_ptr<Internals::KvIllumination> illumination;
  PhysicalFilterType physicalFilter = PhysicalFilterNo;
  ObserverType observer = TwoDegree;
  WhiteBaseType whiteBase = Automatic;
  DensityStandardType densityStandard = DIN;
  DensityFilterMode densityFilterMode = FilterAuto;
  std::string colorSpace = "CIELab";
  std::string deltaEFormula = "CIELab";
  std::string absoluteOrDeltaVector = "AbsoluteVector";
  std::map<std::string, std::string> customConditions;
  std::string spectrumType = "Remission";
  Utilities::Tools::SmartPointer<KvSpectrum> userdefinedIllumination;
};

}  // namespace Ochra
}  // namespace Norvane
