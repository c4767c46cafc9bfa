#pragma once
// Locks a pixmap's data for one operation and releases it completely
// afterwards, unless the caller holds the pixmap locked already.
#include <cstdint>

#include "imaging/formats/pixmap.h"

class QsaPixmapDataLock {
 public:
  explicit QsaPixmapDataLock(const QsaPixmap* pixmap) : pixmap_(pixmap) {
    if (pixmap->lockedData) {
      address_ = static_cast<uint8_t*>(pixmap->lockedData);
    } else {
      address_ = static_cast<uint8_t*>(QsaLockHandle(pixmap->data));
      own_ = true;
    }
  }
  ~QsaPixmapDataLock() { Release(); }
  QsaPixmapDataLock(const QsaPixmapDataLock&) = delete;
  QsaPixmapDataLock& operator=(const QsaPixmapDataLock&) = delete;

  uint8_t* get() const { return address_; }
  void Release() {
    if (own_) QsaUnlockHandle(pixmap_->data);
    own_ = false;
  }

 private:
  const QsaPixmap* pixmap_;
  uint8_t* address_ = nullptr;
  bool own_ = false;
};
