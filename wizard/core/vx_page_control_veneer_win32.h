#pragma once
// A layer over a wizard page class that creates the program's custom
// controls at rectangles of the page's design coordinates, so that a page's
// layout is a list of rectangles rather than a dialog template.  Each helper
// takes the next free item id, places that item and creates the control on
// it; it returns the item id.
#include <cstdint>

#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_quality_indicator_win32.h"
#include "wizard/core/vx_static_text_win32.h"
#include "wizard/core/vx_wizard_page_win32.h"

// A rectangle of the 655 x 517 design page.
struct TVxDesignRect {
  int16_t top, left, height, width;
};

template <typename T>
class TVxWizardPageInitControlVeneer : public T {
 public:
  using T::T;

  // Transparent text without background picture.
  int16_t AddControl(TVxStaticTextControl& control, const TVxDesignRect& r, const char* text, int32_t flags) {
    const int16_t item = Place(r);
    control.Create(this, item, text, flags, 1, "");
    return item;
  }
  int16_t AddRadioButton(TVxRadioButton3& button, const TVxDesignRect& r, const char* text) {
    const int16_t item = Place(r);
    button.CreateWithLayout(this, item, text, kLabelLayout, QsaRect{});
    return item;
  }
  int16_t AddPictureButton(TVxJpegTextButton& button, const TVxDesignRect& r, const char* picture, const char* text,
                           int toggle) {
    const int16_t item = Place(r);
    button.Create(this, item, picture, text, toggle, QsaRect{});
    return item;
  }
  // A toggle button of the three-part "ToggleButton" pictures.
  int16_t AddTextButton(TVxToggleButton& button, const TVxDesignRect& r, const char* text) {
    const int16_t item = Place(r);
    button.CreateToggleButton(this, item, text, kLabelLayout, QsaRect{});
    return item;
  }
  // A black marker; the status of the indicator's attach.
  QsaStatus AddQualityIndicator(TVxQualityIndicatorControl& indicator, const TVxDesignRect& r, int16_t* item) {
    *item = Place(r);
    return indicator.AttachWithColor(this, *item, QsaRGB{0, 0, 0});
  }
  int16_t AddPushButton(TVxJpegTextButton3& button, const TVxDesignRect& r, const char* text) {
    const int16_t item = Place(r);
    button.CreateButton3(this, item, text, kPushButtonInsets);
    return item;
  }

 private:
  static constexpr int32_t kLabelLayout = 33;  // left, vertically centred
  static constexpr QsaRect kPushButtonInsets{13, 18, 14, 18};  // top, left, bottom, right

  int16_t Place(const TVxDesignRect& r) {
    int16_t item = 0;
    this->AddItem(&item, r.left, r.top, r.width, r.height);
    return item;
  }
};
