/*
 * Draws the runs of the history as a graph over time and lets the user hover, show and delete
 * them. BuildData turns the model's runs into positions, fractions of the plot's width and height,
 * which painting, hovering and the search for the current run share; pointMap_ leads from a
 * position back to its run. A HistoryChanged message discards these and fetches anew. The plot's
 * place in pixels is set by PaintFrameAndTitle, so the other painters and the mouse handling
 * depend on it having run. Showing and deleting a run both go through TryOnRun, which reports
 * failures and repeats on request.
 */
#include "validator/trend_graph.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <optional>

#include "validator/form_helpers.h"
#include "validator/history_fault.h"
#include "validator/model.h"
#include "validator/path_handler.h"
#include "validator/ui_colors.h"

namespace {

// The form in which creation times are parsed, both to place a run and to display its date; text
// in another form gives an invalid date.
constexpr const char* kDateTimeFormat = "yyyy-MM-dd hh:mm:ss";

// A caption over its value label.
QLabel* AddCaption(QWidget* parent, QBoxLayout* row, const char* name, QLabel*& value, const char* valueName) {
  // Hands the value label out through the reference and returns the caption, so that
  // RetranslateForm can set the caption's text later. Both labels belong to the parent widget.
  auto* column = Spaced(new QVBoxLayout(), 0);
  auto* caption = new QLabel(parent);
  caption->setObjectName(name);
  caption->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  value = new QLabel(parent);
  value->setObjectName(valueName);
  value->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  column->addWidget(caption);
  column->addWidget(value);
  row->addLayout(column);
  return caption;
}

// Grid lines fade from grey towards red as their value nears 10; above 10
// they are red.
QColor GridLineColour(float value) {
  // With a grey of 128 in each channel, a value of 5 gives red 128 + 63 = 191 and green and blue
  // 128 - 12 * 5 = 68. The division by 10 is a whole-number one, so at 10 a remainder of up to 9
  // is left in green and blue.
  if (value > 10) return QColor(255, 0, 0);
  const QColor grey = UiColors::GridGrey();
  const int r = grey.red(), g = grey.green(), b = grey.blue();
  return QColor(r + (int((255 - r) * value * 0.1f) % 256), g - (int((g / 10) * value) % 256),
                b - (int((b / 10) * value) % 256));
}

// Texts made while running are looked up in the context "TrendGraph", those of the form in
// "TrendGraphClass"; a text moved from one to the other needs its translation moved too.
QString GraphText(const char* text) { return QCoreApplication::translate("TrendGraph", text); }

QString FailureCause(const std::exception& failure) {
  return HistoryCause(FaultOf(failure), QString::fromLocal8Bit(failure.what()));
}

// Text that does not parse, an empty one included, comes out as an empty string, so the date label
// is then blank.
QString LocalDateTime(const QString& text) {
  return QLocale::system().toString(QDateTime::fromString(text, kDateTimeFormat), QLocale::ShortFormat);
}

}  // namespace

TrendGraph::TrendGraph(QWidget* parent) : QFrame(parent), border_("Graph", UiColors::GraphPanelGrey()) {
  // Creates the buttons and labels that the lines below use, so it comes first.
  BuildForm();
  pastToolButton->setIcon(QIcon(PathHandler::GetImagePath("ArrowToLeft.png")));
  futureToolButton->setIcon(QIcon(PathHandler::GetImagePath("ArrowToRight.png")));
  MakeBold(pmProfileLabel);
  MakeBold(pmEvaluationDateLabel);
  MakeBold(pmAverageDELabel);
  // Without tracking, Qt sends move events only while a mouse button is held, and hovering would
  // not work.
  setMouseTracking(true);
  // The connections are made outside the assertion because release builds leave its condition
  // unevaluated.
  bool connected = true;
  // The signal is released, which setChecked does not emit: BuildForm can check a button before
  // there is a model, and setModel can do so without setting the view mode twice.
  for (QRadioButton* button : {pmWeekRadioButton, pmMonthRadioButton, pmAllRadioButton})
    connected &= bool(connect(button, &QAbstractButton::released, this, &TrendGraph::radioButtonPressed));
  connected &= bool(connect(pastToolButton, &QAbstractButton::released, this, &TrendGraph::pastButtonPressed));
  connected &= bool(connect(futureToolButton, &QAbstractButton::released, this, &TrendGraph::futureButtonPressed));
  connected &= bool(
      connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal, this, &TrendGraph::receiveMessage));
  Q_ASSERT_X(connected, "TrendGraph", "signal connections");
}

void TrendGraph::BuildForm() {
  setObjectName("TrendGraphClass");
  resize(QSize(848, 599).expandedTo(minimumSizeHint()));
  auto* vboxLayout = Spaced(new QVBoxLayout(this), 0);
  vboxLayout->addItem(Spacer(0, 13, QSizePolicy::Minimum, QSizePolicy::Fixed));
  auto* hboxLayout = Spaced(new QHBoxLayout(), 0);
  hboxLayout->addItem(Spacer(42, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  label = AddCaption(this, hboxLayout, "label", pmProfileLabel, "pmProfileLabel");
  label_2 = AddCaption(this, hboxLayout, "label_2", pmEvaluationDateLabel, "pmEvaluationDateLabel");
  label_3 = AddCaption(this, hboxLayout, "label_3", pmAverageDELabel, "pmAverageDELabel");
  vboxLayout->addLayout(hboxLayout);
  // The plot is no child widget: this stretch keeps the layout's widgets away from the area where
  // paintEvent draws it.
  vboxLayout->addItem(Spacer(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  auto* hboxLayout1 = Spaced(new QHBoxLayout(), 0);
  hboxLayout1->addItem(Spacer(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  pastToolButton = new QToolButton(this);
  pastToolButton->setObjectName("pastToolButton");
  futureToolButton = new QToolButton(this);
  futureToolButton->setObjectName("futureToolButton");
  hboxLayout1->addWidget(pastToolButton);
  hboxLayout1->addWidget(futureToolButton);
  hboxLayout1->addItem(Spacer(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  vboxLayout->addLayout(hboxLayout1);
  vboxLayout->addItem(Spacer(20, 24, QSizePolicy::Minimum, QSizePolicy::Fixed));
  auto* hboxLayout2 = Spaced(new QHBoxLayout(), 0);
  hboxLayout2->addItem(Spacer(42, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  pmWeekRadioButton = new QRadioButton(this);
  pmWeekRadioButton->setObjectName("pmWeekRadioButton");
  // Radio buttons with the same parent exclude one another, so checking one unchecks the others
  // without a button group.
  pmWeekRadioButton->setChecked(true);
  pmMonthRadioButton = new QRadioButton(this);
  pmMonthRadioButton->setObjectName("pmMonthRadioButton");
  pmAllRadioButton = new QRadioButton(this);
  pmAllRadioButton->setObjectName("pmAllRadioButton");
  for (QRadioButton* button : {pmWeekRadioButton, pmMonthRadioButton, pmAllRadioButton}) hboxLayout2->addWidget(button);
  hboxLayout2->addItem(Spacer(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  vboxLayout->addLayout(hboxLayout2);
  RetranslateForm();
}

void TrendGraph::RetranslateForm() {
  auto tr = [](const char* text) { return QCoreApplication::translate("TrendGraphClass", text); };
  setWindowTitle(tr("TrendGraph"));
  label->setText(tr("Profile:"));
  label_2->setText(tr("Evaluation Date:"));
  label_3->setText(tr("Average dE2000:"));
  pastToolButton->setText(tr("<"));
  futureToolButton->setText(tr(">"));
  pmWeekRadioButton->setText(tr("Week"));
  pmMonthRadioButton->setText(tr("Month"));
  // The button named for all runs stands for a year, in line with the HistoryViewModeYear that
  // radioButtonPressed sets for it.
  pmAllRadioButton->setText(tr("Year"));
}

// The model must not be null, as it is used at once. The checked button and the view mode are set
// together so that they agree.
void TrendGraph::setModel(Model* model) {
  model_ = model;
  pmWeekRadioButton->setChecked(true);
  model_->SetHistoryViewMode(std::make_shared<HistoryViewModeWeek>());
  ShowCurrentRun();
}

QPoint TrendGraph::PixelOf(const Position& position) const {
  // Positions count upwards from the bottom and pixels downwards from the top: in a plot of 800 by
  // 400, (0.25, 0.25) becomes (200, 300). The result is relative to the plot's corner, so the
  // painter has to be moved there first.
  return QPoint(int(plotWidth_ * position.first), int(plotHeight_ - plotHeight_ * position.second));
}

void TrendGraph::radioButtonPressed() {
  Unhover();
  std::shared_ptr<HistoryViewMode> view;
  if (pmWeekRadioButton->isChecked())
    view = std::make_shared<HistoryViewModeWeek>();
  else if (pmMonthRadioButton->isChecked())
    view = std::make_shared<HistoryViewModeMonth>();
  else
    view = std::make_shared<HistoryViewModeYear>();
  model_->SetHistoryViewMode(view);
}

void TrendGraph::pastButtonPressed() {
  // A position is a fraction of the window shown; after a step the same fraction would mean
  // another time, so the hovered one is given up first.
  Unhover();
  model_->StepHistoryBack();
}

void TrendGraph::futureButtonPressed() {
  Unhover();
  model_->StepHistoryForward();
}

// A new history is fetched at once (a hovered run that is no longer where
// it was is hovered no more); a new current run shows in the header unless
// a run is hovered, and gets its red frame.
void TrendGraph::receiveMessage(Messages::Type xMessage) {
  if (xMessage == Messages::HistoryChanged) {
    points_.clear();
    pointMap_.clear();
    unreadable_.clear();
    // Has to be reset before BuildData, which otherwise returns at once and leaves the graph
    // empty.
    fetched_ = false;
    // Fetched here rather than at the next paint because the line below needs the new pointMap_. A
    // hovered position survives only if the same pair of numbers comes out again, with the time
    // window and scale unchanged.
    BuildData();
    if (!pointMap_.count(hovered_)) hovered_ = kNoPosition;
  } else if (xMessage != Messages::CurrentSequenceChanged) {
    return;
  }
  if (hovered_ == kNoPosition) ShowCurrentRun();
  repaint();
}

// The history is fetched once per change, not per paint, whether it holds
// runs in the window, none, or cannot be read (a locked history keeps each
// query waiting); one that cannot be read is said in the plot.
void TrendGraph::BuildData() {
  if (!model_ || fetched_) return;
  // Set before the query so that it also holds after an exception; the next paint then does not
  // ask again.
  fetched_ = true;
  QList<HistoryDataPoint> runs;
  try {
    runs = model_->GetHistory();
  } catch (const std::exception& failure) {
    const HistoryFault fault = FaultOf(failure);
    // Read only while unreadable_ has text, so a later successful fetch need not clear it.
    readAgain_ = MendableWhileRunning(fault);
    unreadable_ = GraphText("The runs cannot be shown: %1 %2").arg(FailureCause(failure), HistoryRemedy(fault));
    if (readAgain_) unreadable_ += " " + GraphText("Then click here to read them again.");
    return;
  }
  const std::shared_ptr<HistoryViewMode> view = model_->GetHistoryViewMode();
  double max = 0.0;
  for (const HistoryDataPoint& run : runs) max = std::max(max, run.averageDeltaE2000);
  // The next multiple of 10 strictly above the highest average: 7.3 gives 10, 12.4 gives 20 and
  // 20.0 gives 30. All fetched runs count here, including those the loop below leaves out.
  scaleTop_ = std::max(10, (int(max) / 10 + 1) * 10);
  const qint64 t0 = view->GetStartDateTime().toSecsSinceEpoch();
  const qint64 t1 = view->GetEndDateTime().toSecsSinceEpoch();
  for (const HistoryDataPoint& run : runs) {
    const QDateTime created = QDateTime::fromString(run.creationDateTime, kDateTimeFormat);
    // A run whose time cannot be parsed has no place on the time axis and is left out.
    if (!created.isValid()) continue;
    const qint64 t = created.toSecsSinceEpoch();
    // The start belongs to the window and the end does not, so the horizontal fraction stays below
    // 1. With an empty window no run gets past this line, which keeps the division below from
    // having a zero divisor.
    if (t < t0 || t >= t1) continue;
    // In a window of 604800 seconds, a run 151200 seconds after the start with an average of 5 on
    // a scale of 20 lies at (0.25, 0.25).
    const Position position{double(t - t0) / double(t1 - t0), run.averageDeltaE2000 / scaleTop_};
    points_.push_back(position);
    // Runs with the same second and the same average share a position; the map then keeps the last
    // of them, while points_ holds them all.
    pointMap_[position] = run;
  }
}

void TrendGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  border_.Paint(painter, rect().adjusted(0, 0, 0, -25));
  // Comes before the grids and the runs: it computes the plot's origin and size and leaves the
  // painter with the bold font that they measure and draw with.
  PaintFrameAndTitle(painter);
  PaintTimeGrid(painter);
  PaintValueGrid(painter);
  // PaintRuns draws in the plot's own coordinates; restoring ends the shift.
  painter.save();
  painter.translate(x0_, y0_);
  PaintRuns(painter);
  painter.restore();
}

void TrendGraph::PaintFrameAndTitle(QPainter& painter) {
  QFont font = painter.font();
  font.setWeight(QFont::Bold);
  painter.setFont(font);
  const QFontMetrics metrics = painter.fontMetrics();
  const int w = width(), h = height();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(UiColors::GridGrey());
  painter.drawRect(20, 55, w - 40, h - 130);
  const QString average = GraphText("Average");
  const QRect averageBox = metrics.boundingRect(average), unitBox = metrics.boundingRect("dE2000");
  const int m = std::max(averageBox.width(), unitBox.width());
  // A QRect made from two points includes both corners, so this one is m + 12 wide and leaves 6
  // pixels on either side of the wider of the two texts.
  const QRect caption(QPoint(20, 55), QPoint(m + 31, 77));
  painter.setPen(UiColors::CaptionGrey());
  painter.setBrush(UiColors::CaptionGrey());
  painter.drawRect(caption);
  painter.setPen(UiColors::White());
  painter.drawText(20 + (caption.width() - averageBox.width()) / 2,
                   55 + metrics.ascent() + (caption.height() - averageBox.height()) / 2, average);
  painter.setPen(UiColors::Black());
  // Ends at m + 26, which is 6 pixels left of the plot, in line with the right edge of the numbers
  // in PaintValueGrid.
  painter.drawText(m - unitBox.width() + 26, 84 + metrics.ascent(), "dE2000");
  const QRect bar(QPoint(m + 32, 55), QPoint(w - 21, 77));
  painter.setPen(UiColors::GridGrey());
  painter.setBrush(UiColors::GridGrey());
  painter.drawRect(bar);
  const QString title = GraphText("Monitor Validation Report") + " (" +
                        (model_ ? model_->GetHistoryViewMode()->GetName() : QString()) + ")";
  painter.setPen(UiColors::White());
  painter.drawText(bar.left() + 6, 55 + metrics.ascent() + (bar.height() - metrics.boundingRect(title).height()) / 2,
                   title);
  // These four tie the plot to the frame drawn above. In a widget of 848 by 599 with m = 60, the
  // plot starts at 92, is 736 wide and 445 high, and so ends at 828 and 524, as the frame does.
  // mouseMoveEvent uses the values of the last paint.
  x0_ = m + 32;
  y0_ = 79;
  plotWidth_ = w - x0_ - 20;
  plotHeight_ = h - 154;
}

void TrendGraph::PaintTimeGrid(QPainter& painter) {
  if (!model_) return;
  const std::shared_ptr<HistoryViewMode> view = model_->GetHistoryViewMode();
  const int ascent = painter.fontMetrics().ascent();
  int n = view->GetNumberOfDays();
  // A view longer than 31 days gets twelve columns of equal width instead of a line per day,
  // whatever the lengths of the months.
  if (n > 31) n = 12;
  painter.setPen(UiColors::GridGrey());
  painter.setBrush(UiColors::GridGrey());
  for (int i = 0; i < n; ++i) {
    // Adding 0.5 rounds to the nearest pixel. Working from i instead of adding up a rounded width
    // keeps errors from growing: 7 days on 700 pixels give a line every 100.
    const int x = int(float(x0_) + float(plotWidth_) / float(n) * float(i) + 0.5f);
    // The first line runs on below the plot, as does the one at the right end, to enclose the two
    // dates.
    painter.drawLine(x, y0_, x, y0_ + plotHeight_ + (i == 0 ? ascent + 6 : 0));
  }
  painter.drawLine(x0_ + plotWidth_, y0_ + plotHeight_, x0_ + plotWidth_, y0_ + plotHeight_ + ascent + 6);
  painter.setPen(UiColors::Black());
  const QLocale locale = QLocale::system();
  const QString start = locale.toString(view->GetStartDateTime().date(), QLocale::ShortFormat);
  const QString end = locale.toString(view->GetEndDateTime().date(), QLocale::ShortFormat);
  const int baseline = y0_ + plotHeight_ + 6 + ascent;
  painter.drawText(x0_ + 6, baseline, start);
  painter.drawText(x0_ + plotWidth_ - painter.fontMetrics().boundingRect(end).width() - 6, baseline, end);
}

void TrendGraph::PaintValueGrid(QPainter& painter) {
  const int top = scaleTop_ > 10 ? scaleTop_ : 10;
  const float step = float(plotHeight_) * 0.1f, d = float(top) * 0.1f;
  for (int k = 1; k <= 9; ++k) {
    // Counts down from the top: on a scale of 20, k = 1 gives 18.0 a tenth of the height below the
    // top edge and k = 9 gives 2.0. The top and bottom edges themselves get no line.
    const float v = (float(top) - d) - float(k - 1) * d;
    const int y = int(float(k) * step + float(y0_) + 0.5f);
    const QColor colour = GridLineColour(v);
    painter.setPen(colour);
    painter.setBrush(colour);
    painter.drawLine(x0_, y, x0_ + plotWidth_, y);
    const QString label = QString::number(v, 'f', 1);
    painter.setPen(UiColors::Black());
    painter.drawText(x0_ - painter.fontMetrics().boundingRect(label).width() - 6, y, label);
  }
}

// Painted with the origin on the plot's top-left corner.
void TrendGraph::PaintRuns(QPainter& painter) {
  if (!model_) return;
  // Does nothing when the runs are already there; it covers a paint that comes before a change
  // message has caused a fetch.
  BuildData();
  PaintUnreadable(painter);
  painter.setPen(UiColors::Black());
  painter.setBrush(QBrush(QColor(0, 0, 255), Qt::SolidPattern));
  // Runs are joined in the order in which the model returned them. The lines come before the
  // squares, so the squares cover their ends.
  for (size_t i = 1; i < points_.size(); ++i) painter.drawLine(PixelOf(points_[i - 1]), PixelOf(points_[i]));
  for (const Position& point : points_) {
    const QPoint p = PixelOf(point);
    painter.drawRect(QRect(QPoint(p.x() - 4, p.y() - 4), QPoint(p.x() + 3, p.y() + 3)));
  }
  // The red frame of 16 pixels is drawn around the blue square of 8 and stays visible when the
  // green one of 12, painted last, covers the blue.
  const Position current = CurrentPosition();
  if (current != kNoPosition) {
    painter.save();
    const QPoint p = PixelOf(current);
    painter.setPen(QColor(255, 0, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(p.x() - 8, p.y() - 8), QPoint(p.x() + 7, p.y() + 7)));
    painter.restore();
  }
  if (hovered_ != kNoPosition) {
    const QPoint p = PixelOf(hovered_);
    painter.setPen(UiColors::Black());
    painter.setBrush(QBrush(QColor(0, 255, 0), Qt::SolidPattern));
    painter.drawRect(QRect(QPoint(p.x() - 6, p.y() - 6), QPoint(p.x() + 5, p.y() + 5)));
  }
}

// Why no run is shown, in a box in the middle of the plot.
void TrendGraph::PaintUnreadable(QPainter& painter) {
  if (unreadable_.isEmpty()) return;
  const QRect room(plotWidth_ / 10, plotHeight_ / 4, plotWidth_ * 8 / 10, plotHeight_ / 2);
  const int flags = Qt::AlignCenter | Qt::TextWordWrap;
  // Measured with the same rectangle and flags as the drawing below, so that the lines break alike
  // and the white box fits the text.
  const QRect text = painter.fontMetrics().boundingRect(room, flags, unreadable_);
  painter.setPen(UiColors::GridGrey());
  painter.setBrush(UiColors::White());
  painter.drawRect(text.adjusted(-8, -6, 8, 6));
  painter.setPen(UiColors::Black());
  painter.drawText(room, flags, unreadable_);
}

TrendGraph::Position TrendGraph::CurrentPosition() {
  const int id = model_ ? model_->GetCurrentSequenceId() : -1;
  if (id == -1) return kNoPosition;
  // A current run outside the window shown is not in the map; it counts as no position and gets no
  // red frame.
  for (const auto& [position, run] : pointMap_)
    if (run.id == id) return position;
  return kNoPosition;
}

// The nearest run closer than 30 pixels becomes the hovered one; with no
// run that close, none is hovered and the header shows the current run.
void TrendGraph::mouseMoveEvent(QMouseEvent* event) {
  if (!model_ || points_.empty()) return;
  // Measured from the plot's left edge and upwards from its bottom, the way positions count, so
  // that the two can be compared.
  const double mx = event->position().x() - x0_, my = y0_ + plotHeight_ - event->position().y();
  auto distance = [&](const Position& p) {
    const double dx = mx - plotWidth_ * p.first, dy = my - plotHeight_ * p.second;
    return dx * dx + dy * dy;
  };
  std::vector<Position> sorted = points_;
  // The sort is stable: of runs equally far from the mouse, the one that comes first in points_
  // wins.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const Position& a, const Position& b) { return distance(a) < distance(b); });
  // The distances are squared, so 900 stands for 30 pixels: a run 18 across and 24 up gives 324 +
  // 576 = 900 and is just too far.
  if (distance(sorted.front()) >= 900.0) {
    if (hovered_ == kNoPosition) return;
    Unhover();
  } else {
    // Moving about near the same run changes nothing, so the repaint is spared.
    if (sorted.front() == hovered_) return;
    hovered_ = sorted.front();
    ShowHoveredRun();
  }
  repaint();
}

// The mouse leaving the graph leaves no run hovered: the header shows the
// current run again.
void TrendGraph::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  if (hovered_ == kNoPosition) return;
  Unhover();
  repaint();
}

void TrendGraph::Unhover() {
  // Has to precede the call that refreshes the header. The green square goes at the next paint,
  // which is left to the caller.
  hovered_ = kNoPosition;
  ShowCurrentRun();
}

// The run the results table shows; without one the header says so.
void TrendGraph::ShowCurrentRun() {
  if (!model_) return;
  const std::optional<double> average = model_->GetCurrentAverageDeltaE2000();
  const QString profile = QString::fromStdString(model_->GetCurrentProfileName());
  pmProfileLabel->setText(profile.isEmpty() ? GraphText("No run shown") : profile);
  pmEvaluationDateLabel->setText(LocalDateTime(QString::fromStdString(model_->GetCurrentCreationDateTime())));
  // The average is optional, so a missing one leaves the label blank while a true zero shows as
  // 0.00.
  pmAverageDELabel->setText(average ? QString::number(*average, 'f', 2) : QString());
}

void TrendGraph::ShowHoveredRun() {
  const auto found = pointMap_.find(hovered_);
  if (found == pointMap_.end()) return;
  pmProfileLabel->setText(found->second.profileName);
  pmEvaluationDateLabel->setText(LocalDateTime(found->second.creationDateTime));
  // Undoes the division in BuildData: 0.25 on a scale of 20 shows as 5.00. This works because
  // positions and scale come from the same fetch.
  pmAverageDELabel->setText(QString::number(scaleTop_ * hovered_.second, 'f', 2));
}

// A run that cannot be loaded or deleted is said with the history's
// cause; the graph and the table stay as they were.  Results that the
// history did not take are replaced only when the user says so.  A
// history that could not be read is read again on a click, where that
// can help.
void TrendGraph::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !model_) return;
  if (!unreadable_.isEmpty() && readAgain_) {
    // Takes the same path as a change reported by the broker, so the old message text is cleared
    // and the fetch is allowed again.
    receiveMessage(Messages::HistoryChanged);
    return;
  }
  // Covers a click on the run already shown, and a click on no run while no current run is in the
  // window. A click on empty ground otherwise ends at the lookup below, as kNoPosition is not
  // found there.
  if (hovered_ == CurrentPosition()) return;
  const auto found = pointMap_.find(hovered_);
  if (found != pointMap_.end() && MayReplaceUnstoredRun(found->second))
    TryOnRun(GraphText("The run of %1 cannot be shown: %2"), found->second,
             [&](int id) { model_->SelectSequence(id); });
  repaint();
}

bool TrendGraph::MayReplaceUnstoredRun(const HistoryDataPoint& run) {
  if (!model_->ShowsUnstoredRun()) return true;
  QMessageBox box(QMessageBox::Question, GraphText("History"),
                  GraphText("The results on screen are of a validation that the history did not take. Showing "
                            "the run of %1 replaces them for good.\n\nTo keep them, press Keep the results; Copy in "
                            "the table's menu copies them.")
                      .arg(LocalDateTime(run.creationDateTime)),
                  QMessageBox::NoButton, this);
  QPushButton* show = box.addButton(GraphText("Show the run"), QMessageBox::AcceptRole);
  QPushButton* keep = box.addButton(GraphText("Keep the results"), QMessageBox::RejectRole);
  // Enter and Escape both lead to keeping, so the results are lost only when the other button is
  // deliberately chosen.
  box.setDefaultButton(keep);
  box.setEscapeButton(keep);
  box.exec();
  return box.clickedButton() == show;
}

// The action on the run until it goes through, or the user lets it be.
void TrendGraph::TryOnRun(const QString& what, const HistoryDataPoint& run, const std::function<void(int)>& action) {
  for (;;) {
    try {
      // Returning the void call leaves the loop as soon as the action succeeds; an exception leads
      // to the question whether to go round again.
      return action(run.id);
    } catch (const std::exception& failure) {
      if (!TellFailure(what, run, failure)) return;
    }
  }
}

// Says why the action failed and what to do; where that can be mended
// while Vxcheck runs, offers to try again: true when the user asks for it.
bool TrendGraph::TellFailure(const QString& what, const HistoryDataPoint& run, const std::exception& failure) {
  const HistoryFault fault = FaultOf(failure);
  const bool mendable = MendableWhileRunning(fault);
  // The pattern takes the run's date as %1 and the cause as %2. Both are filled in one call, so a
  // percent sign followed by a digit in the cause is not taken for a marker.
  QString text = what.arg(LocalDateTime(run.creationDateTime), FailureCause(failure)) + "\n\n" +
                 (fault == HistoryFault::DamagedRunProfile ? RunsOnDamagedProfile(run) : HistoryRemedy(fault));
  if (mendable) text += " " + GraphText("Then press Try again.");
  QMessageBox box(QMessageBox::Warning, GraphText("History"), text, QMessageBox::NoButton, this);
  // Stays null when trying again cannot help; the box then has just an OK button and the last line
  // returns false, which ends the loop in TryOnRun.
  QPushButton* again = mendable ? box.addButton(GraphText("Try again"), QMessageBox::AcceptRole) : nullptr;
  box.setDefaultButton(mendable ? box.addButton(GraphText("Close"), QMessageBox::RejectRole)
                                : box.addButton(QMessageBox::Ok));
  box.exec();
  return again && box.clickedButton() == again;
}

// Every run measured on a profile shares the row that keeps it: a damaged
// one takes them all, and only them.
QString TrendGraph::RunsOnDamagedProfile(const HistoryDataPoint& run) {
  QList<HistoryDataPoint> runs;
  try {
    // This query may fail as well while one failure is being explained. It is then dropped, and
    // the empty list leads to the general remedy below instead of a second message.
    runs = model_->GetRunsOnProfileOf(run.id);
  } catch (const std::exception&) {
  }
  if (runs.isEmpty()) return HistoryRemedy(HistoryFault::DamagedRunProfile);
  // The list includes the run itself, so a size of one means that no other run shares the profile.
  if (runs.size() == 1)
    return GraphText("No other run was measured on this profile, so the other runs are not affected; this one can "
                     "be deleted with the trend graph's Delete.");
  // The count fills %1, the lowest marker; the call with two texts then fills %2 and %3 together.
  // The dates are those of the first and last run in the model's order.
  return GraphText("The %1 runs measured on this profile keep it, from %2 to %3, and none of them can be shown; "
                   "the runs on other profiles are not affected. Those runs can be deleted with the trend graph's "
                   "Delete.")
      .arg(runs.size())
      .arg(LocalDateTime(runs.first().creationDateTime), LocalDateTime(runs.last().creationDateTime));
}

void TrendGraph::contextMenuEvent(QContextMenuEvent* xEvent) {
  Q_ASSERT(xEvent);
  if (hovered_ == kNoPosition || !model_) return;
  QMenu menu(this);
  QAction* remove = menu.addAction(GraphText("Delete"));
  // A dismissed menu returns null, which differs from the action, so nothing is deleted.
  if (menu.exec(xEvent->globalPos()) != remove) return;
  // Looked up only after the menu closes: its event loop may have delivered a history change that
  // rebuilt the map.
  const auto found = pointMap_.find(hovered_);
  if (found != pointMap_.end())
    TryOnRun(GraphText("The run of %1 cannot be deleted: %2"), found->second,
             [&](int id) { model_->DeleteSequence(id); });
  // Comes after the lookup, which needs hovered_, and applies whether or not the deletion went
  // through.
  Unhover();
}
