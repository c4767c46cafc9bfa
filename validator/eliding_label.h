#pragma once
// A one-line label for long texts such as paths: when the text is wider
// than the label, its middle is drawn as "..." and the whole text is the
// tool tip.  text() keeps the whole text, and the label asks the layout
// for no more than a little room, so that a long text cannot push the
// window's other items aside.
#include <QLabel>

class ElidingLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // The text, and the tool tip with it.
  void setWholeText(const QString& text);
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
