#pragma once
// The test-image step's portable rules: the preview size in its box, the
// colour spaces each role accepts, and quarter turns of an image.
#include <cstdint>

#include "imaging/formats/pixmap.h"

// Roles of the test-image page.
enum class VxTestImageRole { kChart, kCameraImage, kEditor };

// The preview box of the page (design coordinates).
constexpr int32_t kVxPreviewBoxLeft = 126, kVxPreviewBoxTop = 74, kVxPreviewBoxWidth = 403, kVxPreviewBoxHeight = 284;

struct VxPreviewSize {
  int32_t width, height;
};
// The image fitted into the box with its aspect kept (sizes truncated).
VxPreviewSize VxFitPreview(int32_t boxWidth, int32_t boxHeight, int32_t imageWidth, int32_t imageHeight);
// The message string for an image of the space in the role: 0 when it is
// accepted; the chart and camera roles take RGB only (20704 and 700114),
// the editor an image in the profile's space (90817).
int32_t VxTestImageSpaceMessage(VxTestImageRole role, uint32_t imageSpace, uint32_t profileSpace);
// A new pixmap turned by a quarter (clockwise or not); null without memory.
QsaPixmap* VxRotatePixmap(const QsaPixmap* image, bool clockwise);
