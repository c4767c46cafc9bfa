#pragma once
// A push button drawn from four state pictures (up, down, hovered,
// disabled) with its text centred over the picture.
#include <QImage>
#include <QPushButton>

class ImagePushButton : public QPushButton {
  Q_OBJECT
 public:
  explicit ImagePushButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage& StatePicture() const;

  QImage up_, down_, over_, disabled_;
};
