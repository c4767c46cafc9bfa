/*
 * Makes spacers and restyles widgets for the forms; fonts and palettes are changed as copies and
 * take effect only when set back on the widget.
 */
#include "validator/form_helpers.h"

#include <QLabel>
#include <QPalette>
#include <QSpacerItem>

QSpacerItem* Spacer(int width, int height, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical) {
  return new QSpacerItem(width, height, horizontal, vertical);
}

void MakeBold(QLabel* label) {
  QFont font = label->font();
  font.setWeight(QFont::Bold);
  label->setFont(font);
}

void SetBackground(QWidget& window, const QColor& colour) {
  QPalette palette = window.palette();
  // A group left out would keep its old colour, and the window would change colour on losing focus
  // or being disabled.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setBrush(group, window.backgroundRole(), QBrush(colour));
  window.setPalette(palette);
}
