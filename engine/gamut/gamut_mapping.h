#pragma once
// The gamut-mapping interface.  A caller creates a mapping by component
// name, hands it the device's colour data, media black and white and named
// text parameters, calls Prepare once, maps colours with MapColor (or
// MapColorFull) and releases it with Release.  TQsaGamutMapping is the
// common base of the concrete methods: parameter store, data-set
// references and copies, media colours and the six primaries (red,
// yellow, green, cyan, blue, magenta).  An operation a method does not
// offer answers kQsaUnsupportedOperation (2002).
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "framework/core/property_tree.h"

constexpr int kTsmPrimaryCount = 6;

// A colour record of the space with the first three values given, the
// others 0.
QsaColorRec TsmColourRecord(icColorSpaceSignature space, double a = 0, double b = 0, double c = 0);

class TGamutMapping {
 public:
  virtual ~TGamutMapping() = default;
  virtual void Release() {}
  virtual QsaStatus SetColorimetricData(QsaMeasData* data);
  virtual QsaStatus SetPrimaryData(const QsaMeasData* colors, const QsaMeasData* device);
  virtual QsaStatus SetSecondaryData(QsaMeasData* data);
  virtual QsaStatus SetMeasuredData(QsaMeasData* data);
  virtual QsaStatus SetDeviceBlack(const QsaColorRec& black) { return kQsaOk; }
  virtual QsaStatus SetMediaBlackWhite(const QsaColorRec& black, const QsaColorRec& white);
  virtual QsaStatus SetDeviceData(QsaMeasData* data);
  virtual QsaStatus SetParameter(const char* name, const char* value);
  virtual const char* GetParameter(const char* name, const char* fallback) const { return fallback; }
  virtual double GetParameterDouble(const char* name, double fallback) const { return fallback; }
  virtual QsaStatus Prepare() = 0;
  virtual QsaStatus MapColor(const QsaColorRec& in, QsaColorRec* out, QsaColorRec* inputCopy);
  virtual QsaStatus MapColorFull(const QsaColorRec& in, QsaColorRec* out, double* distance,
                                 QsaMeasData* deviceSet, double* deviceValues, QsaColorRec* inputCopy);
  virtual QsaStatus UnmapColor(const QsaColorRec& in, QsaColorRec* out);
  virtual QsaStatus ReservedA(void* a, void* b, void* c);
  virtual QsaStatus ReservedB() { return kQsaOk; }
  virtual QsaStatus SetProfileTransform(void* transform);
  virtual QsaStatus TransformThroughProfile(const QsaColorRec& in, QsaColorRec* out);
  virtual QsaStatus FindDeviceValues(const QsaColorRec& colour, double* deviceValues);
  virtual double GetMethodVersion() const = 0;
  virtual bool MapsToDeviceValues() const { return false; }
  virtual bool CanMapColors() const { return false; }
  virtual bool ReservedC() const { return false; }
  virtual bool HasPrimaryColors() const { return false; }
  virtual QsaMeasData* GetPrimaryColors() { return nullptr; }
  virtual bool HasProfileTransform() const { return false; }
  virtual bool NeedsProfileTransform() const { return false; }
  virtual bool CanUnmapColor() const { return false; }
};

class TQsaGamutMapping : public TGamutMapping {
 public:
  TQsaGamutMapping();
  ~TQsaGamutMapping() override;
  TQsaGamutMapping(const TQsaGamutMapping&) = delete;
  TQsaGamutMapping& operator=(const TQsaGamutMapping&) = delete;

  void Release() override { delete this; }
  QsaStatus SetColorimetricData(QsaMeasData* data) override;
  QsaStatus SetPrimaryData(const QsaMeasData* colors, const QsaMeasData* device) override;
  QsaStatus SetSecondaryData(QsaMeasData* data) override;
  QsaStatus SetMeasuredData(QsaMeasData* data) override;
  QsaStatus SetMediaBlackWhite(const QsaColorRec& black, const QsaColorRec& white) override;
  QsaStatus SetDeviceData(QsaMeasData* data) override;
  QsaStatus SetParameter(const char* name, const char* value) override;
  const char* GetParameter(const char* name, const char* fallback) const override;
  double GetParameterDouble(const char* name, double fallback) const override;

  virtual QsaStatus SetPrimaries(const QsaColorRec* primaries);
  virtual QsaStatus SetPrimariesXYZ(const double* first, const double* second, const double* third,
                            icColorSpaceSignature space);
  virtual QsaStatus SetPrimariesFromSet(const QsaMeasData* set);
  virtual QsaStatus ReservedD(void* a, void* b);
  // Null sets stand for the mapping's device and colorimetric data, a null
  // output for the computed primaries.
  virtual QsaStatus ComputePrimaries(icColorSpaceSignature target, QsaMeasData* device, QsaMeasData* colors,
                             QsaColorRec* output);
  virtual QsaStatus UpdatePrimaries(icColorSpaceSignature target);

 protected:
  QsaPropertyTree* parameters_;
  QsaMeasData* colorimetricData_ = nullptr;
  QsaMeasData* secondaryData_ = nullptr;
  QsaMeasData* measuredData_ = nullptr;
  QsaMeasData* deviceData_ = nullptr;
  QsaMeasData* primaryColorData_ = nullptr;   // owned copy
  QsaMeasData* primaryDeviceData_ = nullptr;  // owned copy
  QsaMeasData* deviceCornerSet_ = nullptr;    // owned
  QsaColorRec mediaWhite_;
  QsaColorRec mediaBlack_;
  QsaColorRec computedPrimaries_[kTsmPrimaryCount];
  QsaColorRec referencePrimaries_[kTsmPrimaryCount];
  uint8_t deviceHasPrimaries_ = 0;
  uint8_t computedPrimariesValid_ = 0;
  icColorSpaceSignature deviceColorSpace_ = 0;

 private:
  void FreePrimaryCopies();
};

// The corner codes of the six primaries in their order.
extern const int kTsmPrimaryCorners[kTsmPrimaryCount];
