/*
 * Checks painted widgets against the pictures they are made from, and the help document against
 * its expected path and structure. The painting tests render into images in memory and compare
 * single pixels with those of pictures loaded through PathHandler. The help tests build a path
 * from a language name, see that a missing document is reported, and read the English one byte by
 * byte before handing it to outside tools, where these are installed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include "validator/help_document.h"
#include "validator/image_push_button.h"
#include "validator/panel_border.h"
#include "validator/path_handler.h"
#include "validator/platform.h"

namespace {

// A picture that cannot be loaded comes back as a null image, which a test has to check for
// itself.
QImage Picture(const char* name) { return QImage(PathHandler::GetImagePath(name)).convertToFormat(QImage::Format_ARGB32); }

QImage PaintBorder(const QString& prefix, const QSize& size) {
  QImage image(size, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it is cleared before the border is painted.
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
    // The same point, 3 pixels into the corner picture, as it falls on the panel: a corner of 20
    // by 20 on a panel of 350 by 50 would be read at (333, 33).
    const QPoint at(size.width() - corner.width() + 3, size.height() - corner.height() + 3);
    const QColor drawn = panel.pixelColor(at), own = corner.pixelColor(3, 3);
    // Only an opaque pixel hides what is under it; a translucent one would blend and differ from
    // the picture.
    if (own.alpha() == 255) {
      EXPECT_EQ(drawn, own);
    }
  }
}

TEST(PanelBorderTest, MissingPicturesLeaveTheFill) {
  // The two pixels read are opposite corners of the 40 by 20 panel, where border pictures would
  // otherwise lie.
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
  // Disabled straight from the pressed state, with no setDown(false) in between, which is the case
  // under test.
  button.setEnabled(false);
  EXPECT_EQ(button.grab().toImage().pixelColor(10, 16), disabled);
}

TEST(HelpDocumentTest, MissingDocumentOpensNothing) {
  // The path is built without looking for the file, so even an empty language gives one.
  EXPECT_TRUE(HelpDocumentPath("").endsWith("/Help/.pdf"));
  EXPECT_TRUE(HelpDocumentPath("English").endsWith("/Help/English.pdf"));
  EXPECT_EQ(ShowHelpDocument("NoSuchLanguage"), HelpOpening::NoDocument);
}

// Whether every entry of the PDF's cross-reference table points at its
// object, and the trailer at the table.
bool CrossReferencesHold(const QByteArray& pdf) {
  const qsizetype trailer = pdf.lastIndexOf("startxref\n");
  if (trailer < 0) return false;
  // The 10 skips "startxref\n" itself; the number on the next line is the table's byte offset.
  // Text that is no number reads as 0, and the check for "xref" then meets the start of the file
  // instead.
  const QByteArray table = pdf.mid(pdf.mid(trailer + 10).split('\n').first().toInt());
  const QList<QByteArray> lines = table.split('\n');
  if (!table.startsWith("xref\n0 ") || lines.size() < 3) return false;
  // The second line reads "0 N", where N also counts entry 0, the head of the free list, which
  // names no object.
  const int count = lines[1].split(' ').value(1).toInt();
  for (int n = 1; n < count; ++n) {
    if (!pdf.mid(lines.value(2 + n).left(10).toInt()).startsWith(QByteArray::number(n) + " 0 obj")) return false;
  }
  return count > 1;
}

TEST(HelpDocumentTest, EnglishDocumentShipsBesideThePrograms) {
  // "Show Help" resolves the document against the folder the program runs in.
  const QString before = QDir::currentPath();
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  const QString path = HelpDocumentPath("English");
  // Put back before the first ASSERT, which would leave the test with the folder still changed.
  QDir::setCurrent(before);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  const QByteArray pdf = file.readAll();
  EXPECT_TRUE(pdf.startsWith("%PDF-1.4\n"));
  EXPECT_TRUE(pdf.endsWith("%%EOF\n"));
  EXPECT_TRUE(CrossReferencesHold(pdf));
  EXPECT_TRUE(pdf.contains("(Vxcheck Help)"));
  // Where a PDF reader's tools are installed, they read the document too.
  if (const QString reader = QStandardPaths::findExecutable("pdfinfo"); !reader.isEmpty()) {
    QProcess info;
    info.start(reader, {path});
    // An ASSERT, since the exit code means nothing until the process has ended.
    ASSERT_TRUE(info.waitForFinished(10000));
    EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    EXPECT_TRUE(info.readAllStandardOutput().contains("Title:           Vxcheck Help"));
  }
  // The document is offered to the desktop's opener where there is one.
  EXPECT_EQ(Platform::AssociatedProgram(path.toStdString(), QFileInfo(path).absolutePath().toStdString()).empty(),
            QStandardPaths::findExecutable("xdg-open").isEmpty());
}

}  // namespace
