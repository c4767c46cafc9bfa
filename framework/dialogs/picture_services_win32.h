#pragma once
// What the dialogs need of the imaging library for their background
// pictures: loading a picture by number or name, and drawing a bitmap.
// The imaging library sits above the framework: a program hands the
// functions in at start-up (QsaInstallPictureServices of the image views),
// and until then a dialog's background picture cannot be loaded (20005).
#include <windows.h>

#include <cstdint>

#include "framework/core/status.h"
#include "framework/platform/geometry.h"

struct QsaPictureServices {
  QsaStatus (*loadBitmap)(int32_t number, const char* name, HWND window, HBITMAP* out, HMODULE module);
  // The whole bitmap stretched into the destination of the drawing port.
  QsaStatus (*drawBitmapAt)(HBITMAP bitmap, QsaRect destination);
  QsaStatus (*drawBitmapInWindow)(HBITMAP bitmap, HWND window, QsaRect destination, QsaRect clip, QsaRect source,
                                  bool useUpdateRegion);
};

// Null withdraws the services; the table is kept by address.
void QsaSetPictureServices(const QsaPictureServices* services);
const QsaPictureServices* QsaGetPictureServices();
