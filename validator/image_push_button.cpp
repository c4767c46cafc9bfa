/*
 * Paints the whole button itself, picking one of four pictures by the button's state at each
 * paint; the pictures are loaded once, in the constructor.
 */
#include "validator/image_push_button.h"

#include <QPainter>

#include "validator/path_handler.h"

ImagePushButton::ImagePushButton(QWidget* parent)
    : QPushButton(parent),
      up_(PathHandler::GetImagePath("StartButtonUp.png")),
      down_(PathHandler::GetImagePath("StartButtonDown.png")),
      over_(PathHandler::GetImagePath("StartButtonOver.png")),
      disabled_(PathHandler::GetImagePath("StartButtonDisabled.png")) {
  setAttribute(Qt::WA_Hover, true);  // hover changes the picture
}

// A disabled button shows its disabled picture whatever the mouse does.
const QImage& ImagePushButton::StatePicture() const {
  if (!isEnabled()) return disabled_;
  // Tested before the hover, since a pressed button normally lies under the mouse as well.
  if (isDown()) return down_;
  if (underMouse()) return over_;
  return up_;
}

void ImagePushButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The picture is drawn from the top left corner at its own size, not scaled to the button.
  painter.drawImage(0, 0, StatePicture());
  const QFontMetrics metrics = painter.fontMetrics();
  const QRect bounds = metrics.boundingRect(text());
  // drawText wants the baseline, hence the ascent: with height 33, text height 15 and ascent 12 it
  // is 12 + (33 - 15) / 2 = 21.
  painter.drawText((width() - bounds.width()) / 2, metrics.ascent() + (height() - bounds.height()) / 2, text());
}
