#pragma once
// Colour documents: a grid of colours with a file behind it.  THandleColor
// is the abstract document (path, modified flag, neutral operations);
// THandlePict is the document of an image file, holding its pixmap and
// its embedded ICC profile.
#include <cstdint>
#include <vector>

#include "colorlib/spaces/color_convert.h"
#include "framework/platform/paths.h"
#include "imaging/formats/pixmap.h"

struct QsaMeasData;

// A grid position: column x, row y; index = y x width + x.
struct QsaColorPosition {
  int16_t x;
  int16_t y;
};

class THandleColor {
 public:
  THandleColor();
  virtual ~THandleColor() = default;
  THandleColor(const THandleColor&) = delete;
  THandleColor& operator=(const THandleColor&) = delete;

  virtual THandleColor* NewInstance();
  virtual THandleColor* Clone() { return nullptr; }
  virtual QsaStatus Create(int32_t width, int32_t height, int32_t ignored, icColorSpaceSignature space);
  void* GetData() const { return data_; }
  void SetModified(bool flag) { modified_ = flag; }
  bool IsModified() const { return modified_; }
  virtual icColorSpaceSignature GetColorSpace() { return 0; }
  // 0 when the code is the current one, else 20704.
  virtual QsaStatus SetColorSpace(icColorSpaceSignature space);
  int32_t GetColorCount() { return GetHeight() * GetWidth(); }
  virtual int32_t GetWidth() { return 0; }
  virtual int32_t GetHeight() { return 0; }
  // The channel values (kQsaColorValues) in the units of the colour space.
  virtual QsaStatus GetColor(int32_t index, double* values);
  virtual QsaStatus SetColor(int32_t index, const double* values);
  // "(x/y)" of the index.
  void FormatPosition(int32_t index, char* text);
  virtual int32_t IndexFromPosition(QsaColorPosition position);
  virtual QsaColorPosition PositionFromIndex(int32_t index);
  void GetPath(char* buffer) const;
  void SetPath(const char* path);
  QsaStatus Open(const char* path);
  virtual QsaStatus Load();
  virtual QsaStatus LoadWithDialog();
  QsaStatus Reload() { return Load(); }
  virtual QsaStatus Save();
  virtual QsaStatus SaveAs(const char* path);
  // The file format of image files (kQsaWriteTiff, kQsaWriteJpeg) and the path or null.
  virtual QsaStatus SaveAsKind(int32_t format, const char* path);
  virtual QsaPixmap* GetPixmap() { return nullptr; }
  virtual QsaStatus SetPixmap(QsaPixmap* pixmap);
  // The measurement data set behind the colours (the spectra of a 'spkt'
  // document, the ink amounts of a multi-ink one with its colorant list);
  // null when there is none.  It stays the document's.
  virtual QsaMeasData* GetMeasData() { return nullptr; }
  // Resamples this document's colours into the target's grid.
  QsaStatus CopyColorsTo(THandleColor* target);

 protected:
  void* data_ = nullptr;
  char path_[kQsaPathSize];
  bool modified_ = false;
};

class THandlePict : public THandleColor {
 public:
  THandlePict() = default;
  ~THandlePict() override;

  THandleColor* NewInstance() override;
  THandleColor* Clone() override;
  QsaStatus Create(int32_t width, int32_t height, int32_t ignored, icColorSpaceSignature space) override;
  icColorSpaceSignature GetColorSpace() override;
  QsaStatus SetColorSpace(icColorSpaceSignature space) override;
  int32_t GetWidth() override;
  int32_t GetHeight() override;
  QsaStatus GetColor(int32_t index, double* values) override;
  QsaStatus SetColor(int32_t index, const double* values) override;
  int32_t IndexFromPosition(QsaColorPosition position) override;
  QsaColorPosition PositionFromIndex(int32_t index) override;
  QsaStatus Load() override;
  QsaStatus LoadWithDialog() override;
  QsaStatus Save() override;
  QsaStatus SaveAs(const char* path) override;
  QsaStatus SaveAsKind(int32_t format, const char* path) override;
  QsaPixmap* GetPixmap() override { return pixmap_; }
  QsaStatus SetPixmap(QsaPixmap* pixmap) override;
  void SetMaxSize(int32_t width, int32_t height);
  // The ICC profile embedded in the file loaded (empty without one).
  const std::vector<uint8_t>& GetProfile() const { return profile_; }

 private:
  QsaStatus Write(int32_t format);

  QsaPixmap* pixmap_ = nullptr;
  int32_t maxWidth_ = 0;
  int32_t maxHeight_ = 0;
  std::vector<uint8_t> profile_;
};

// A picture document read from the path (reduced to the maximum size when
// both are at least 1); null for a null path or when loading fails, with
// the reason in status when one is given.
THandlePict* QsaOpenPictureHandle(const char* path, int32_t maxWidth, int32_t maxHeight,
                                  QsaStatus* status = nullptr);
