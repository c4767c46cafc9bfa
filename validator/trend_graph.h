#pragma once
// The trend graph: the average dE2000 of every stored run within the
// model's history window (a week, a month or a year), on a scale of dE2000
// with grid lines that turn red towards 10.  Hovering marks the nearest
// run within 30 pixels and shows its profile, date and average in the
// header, which otherwise shows the current run (the one the results
// table shows); a left click makes the hovered run the current one (not
// while a run goes on: the table is the run's); the context menu deletes it.
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <exception>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "validator/history_data_point.h"
#include "validator/message_broker.h"
#include "validator/panel_border.h"

class Model;

class TrendGraph : public QFrame {
  Q_OBJECT
 public:
  // A run's place in the window: x = time share, y = average / scale top.
  using Position = std::pair<double, double>;
  static constexpr Position kNoPosition{-1.0, -1.0};

  explicit TrendGraph(QWidget* parent = nullptr);
  // Stores the model and gives it a new one-week view.
  void setModel(Model* model);

  // The plot's left, top, width and height in pixels, as the last paint set them.
  QRect plotRect() const { return QRect(x0_, y0_, plotWidth_, plotHeight_); }
  Position hoveredPoint() const { return hovered_; }
  const std::vector<Position>& points() const { return points_; }
  // Why no run is shown: the history could not be read (empty otherwise).
  QString unreadable() const { return unreadable_; }
  int scaleTop() const { return scaleTop_; }
  // The pixel of a position inside the plot, from the plot's top-left corner.
  QPoint PixelOf(const Position& position) const;

 public slots:
  void radioButtonPressed();
  void pastButtonPressed();
  void futureButtonPressed();
  void receiveMessage(Messages::Type xMessage);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* xEvent) override;
  void leaveEvent(QEvent* event) override;

 private:
  void BuildForm();
  void RetranslateForm();
  void BuildData();
  void PaintFrameAndTitle(QPainter& painter);
  void PaintTimeGrid(QPainter& painter);
  void PaintValueGrid(QPainter& painter);
  void PaintRuns(QPainter& painter);
  void PaintUnreadable(QPainter& painter);
  void TryOnRun(const QString& what, const HistoryDataPoint& run, const std::function<void(int)>& action);
  bool TellFailure(const QString& what, const HistoryDataPoint& run, const std::exception& failure);
  QString RunsOnDamagedProfile(const HistoryDataPoint& run);
  bool MayReplaceUnstoredRun(const HistoryDataPoint& run);
  void ShowHoveredRun();
  void ShowCurrentRun();
  // No run hovered any more; the header shows the current one.
  void Unhover();
  Position CurrentPosition();

  Model* model_ = nullptr;
  std::vector<Position> points_;
  bool fetched_ = false;  // since the history's last change
  QString unreadable_;  // why the history could not be read, until its next change
  bool readAgain_ = false;  // a click reads it again: what stood in the way can pass
  std::map<Position, HistoryDataPoint> pointMap_;
  Position hovered_ = kNoPosition;
  int x0_ = 1, y0_ = 1, plotWidth_ = 1, plotHeight_ = 1;
  int scaleTop_ = 10;
  PanelBorder border_;

  QLabel *label = nullptr, *pmProfileLabel = nullptr;
  QLabel *label_2 = nullptr, *pmEvaluationDateLabel = nullptr;
  QLabel *label_3 = nullptr, *pmAverageDELabel = nullptr;
  QToolButton *pastToolButton = nullptr, *futureToolButton = nullptr;
  QRadioButton *pmWeekRadioButton = nullptr, *pmMonthRadioButton = nullptr, *pmAllRadioButton = nullptr;
};
