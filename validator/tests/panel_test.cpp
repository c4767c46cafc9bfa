#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "validator/help_document.h"
#include "validator/image_push_button.h"
#include "validator/panel_border.h"
#include "validator/path_handler.h"

namespace {

QImage Picture(const char* name) { return QImage(PathHandler::GetImagePath(name)).convertToFormat(QImage::Format_ARGB32); }

QImage PaintBorder(const QString& prefix, const QSize& size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  PanelBorder(prefix, QColor(10, 20, 30)).Paint(painter, image.rect());
  return image;
}

// Corners keep their size whatever the panel's size; the fill is inside.
TEST(PanelBorderTest, CornersStayAndTheFillStretches) {
  const QImage corner = Picture("AreaBottomRight.png");
  ASSERT_FALSE(corner.isNull());
  for (const QSize size : {QSize(350, 50), QSize(453, 121)}) {
    const QImage panel = PaintBorder("Area", size);
    EXPECT_EQ(panel.pixelColor(size.width() / 2, size.height() / 2), QColor(10, 20, 30));
    const QPoint at(size.width() - corner.width() + 3, size.height() - corner.height() + 3);
    const QColor drawn = panel.pixelColor(at), own = corner.pixelColor(3, 3);
    if (own.alpha() == 255) EXPECT_EQ(drawn, own);
  }
}

TEST(PanelBorderTest, MissingPicturesLeaveTheFill) {
  const QImage panel = PaintBorder("NoSuchBorder", QSize(40, 20));
  EXPECT_EQ(panel.pixelColor(0, 0), QColor(10, 20, 30));
  EXPECT_EQ(panel.pixelColor(39, 19), QColor(10, 20, 30));
}

TEST(ImagePushButtonTest, DisabledShowsTheDisabledPictureEvenWhenPressed) {
  ImagePushButton button;
  button.setFixedSize(140, 33);
  const QColor up = Picture("StartButtonUp.png").pixelColor(10, 16);
  const QColor disabled = Picture("StartButtonDisabled.png").pixelColor(10, 16);
  EXPECT_EQ(button.grab().toImage().pixelColor(10, 16), up);
  button.setDown(true);
  EXPECT_EQ(button.grab().toImage().pixelColor(10, 16), Picture("StartButtonDown.png").pixelColor(10, 16));
  button.setEnabled(false);
  EXPECT_EQ(button.grab().toImage().pixelColor(10, 16), disabled);
}

TEST(HelpDocumentTest, MissingDocumentOpensNothing) {
  EXPECT_TRUE(HelpDocumentPath("").endsWith("/Help/.pdf"));
  EXPECT_TRUE(HelpDocumentPath("English").endsWith("/Help/English.pdf"));
  EXPECT_FALSE(ShowHelpDocument("NoSuchLanguage"));
}

}  // namespace
