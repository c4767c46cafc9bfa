#pragma once
// The preview of the test-image steps: a copy of the image fitted into the
// preview box with its aspect kept, brought to the screen through the
// screen's profile and centred in the box.
#include <cstdint>
#include <functional>

#include "framework/dialogs/picture_control_win32.h"
#include "imaging/formats/pixmap.h"
#include "wizard/core/vx_wizard_page_win32.h"
#include "wizard/print/vx_test_image.h"

struct QsaProfileRec;

// Turns the scaled copy into the space the screen transform starts from
// (it may replace the copy); a status ends the preview.
using VxPreviewPreparation = std::function<QsaStatus(QsaPixmap** copy)>;

// The copy goes to the screen through (imageProfile, screen profile), or
// through the screen profile alone for a Lab copy or without an image
// profile; a screen without a profile shows it as the colour library's
// sRGB.  The preview item is moved to the centred copy and given its
// bitmap; shown receives its size.  The image is not changed.
QsaStatus VxShowPreview(TVxWizardPage& page, TDisplayDataPictureCntrl& preview, int16_t item, QsaPixmap* image,
                        const VxPreviewPreparation& prepare, QsaProfileRec* imageProfile, VxPreviewSize* shown);
