#pragma once
// Small pieces that the program's forms share.
#include <QColor>
#include <QSizePolicy>

class QLabel;
class QSpacerItem;
class QWidget;

// The layout with this spacing between its items and this margin on every
// side.
template <typename Layout>
Layout* Spaced(Layout* layout, int spacing = 6, int margin = 0) {
  layout->setSpacing(spacing);
  layout->setContentsMargins(margin, margin, margin, margin);
  return layout;
}
// A spacer of the width and height with the two policies.
QSpacerItem* Spacer(int width, int height, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);
// The label's own font in the bold weight.
void MakeBold(QLabel* label);
// The window's background role in the colour, for every colour group.
void SetBackground(QWidget& window, const QColor& colour);
