#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDateTime>
#include <QLocale>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "validator/trend_graph.h"
#include "validator/tests/history_faults.h"
#include "validator/tests/validator_fixture.h"

using Norvane::Utilities::FileSystem::File;

namespace {

// A graph over stored runs whose times and averages the test sets, so that
// each run sits on a whole pixel.
class TrendGraphTest : public ValidatorFixture {
 protected:
  void SetUp() override {
    ValidatorFixture::SetUp();
    model_ = NewModel();
    model_->SetReferenceFile(File(ReferenceFile({{255, 0, 0}})));
    graph_.setModel(model_.get());
  }
  // Stores a run and moves it to the share of the week and the average given.
  int StoreRun(double weekShare, double average) {
    RunMeasurement(*model_);
    const int id = model_->GetCurrentSequenceId();
    const QDateTime start = model_->GetHistoryViewMode()->GetStartDateTime();
    const QString when = start.addSecs(qint64(7 * 86400 * weekShare)).toString("yyyy-MM-dd hh:mm:ss");
    Sql("UPDATE MeasureSequence SET CreationDateTime = '" + when.toStdString() +
        "', AverageDeltaE2000 = " + std::to_string(average) + " WHERE ID = " + std::to_string(id));
    return id;
  }
  // Repaints at a size whose plot has even width and height.
  void Show() {
    Deliver();
    graph_.receiveMessage(Messages::HistoryChanged);
    graph_.resize(848, 600);
    graph_.grab();
    if (graph_.plotRect().width() % 2) graph_.resize(849, 600);
    graph_.grab();
  }
  void MoveMouse(const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), graph_.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&graph_, &move);
  }
  QPoint PlotPixel(const TrendGraph::Position& position) const {
    return graph_.plotRect().topLeft() + graph_.PixelOf(position);
  }

  std::unique_ptr<Model> model_;
  TrendGraph graph_;
};

TEST_F(TrendGraphTest, HoverMarksARunAt29PixelsButNotAt30) {
  const int id = StoreRun(0.5, 5.0);
  Show();
  ASSERT_EQ(graph_.points().size(), 1u);
  const TrendGraph::Position run = graph_.points()[0];
  EXPECT_EQ(run, TrendGraph::Position(0.5, 0.5));
  const QPoint at = PlotPixel(run);
  MoveMouse(at + QPoint(30, 0));
  EXPECT_EQ(graph_.hoveredPoint(), TrendGraph::kNoPosition);
  MoveMouse(at + QPoint(0, -30));
  EXPECT_EQ(graph_.hoveredPoint(), TrendGraph::kNoPosition);
  MoveMouse(at + QPoint(29, 0));
  EXPECT_EQ(graph_.hoveredPoint(), run);
  EXPECT_EQ(graph_.findChild<QLabel*>("pmAverageDELabel")->text(), "5.00");
  EXPECT_EQ(graph_.findChild<QLabel*>("pmProfileLabel")->text(), "display.icc");
  model_->SelectSequence(-1);
  MoveMouse(at + QPoint(30, 0));  // no run under the mouse: none marked, the header the current run's
  EXPECT_EQ(graph_.hoveredPoint(), TrendGraph::kNoPosition);
  EXPECT_EQ(graph_.findChild<QLabel*>("pmProfileLabel")->text(), "No run shown");
  // A left click on the marked run makes it the current one.
  MoveMouse(at);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), graph_.mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&graph_, &press);
  EXPECT_EQ(model_->GetCurrentSequenceId(), id);
}

// The header of the graph: profile, date and average of a run.
QStringList Header(const TrendGraph& graph) {
  QStringList texts;
  for (const char* name : {"pmProfileLabel", "pmEvaluationDateLabel", "pmAverageDELabel"})
    texts << graph.findChild<QLabel*>(name)->text();
  return texts;
}

// The header shows the current run (the one the results table shows): no
// run at start, each run once it has finished, the hovered run while the
// mouse is on it, the current run again once no run is under the mouse or
// the mouse has left the graph.
// Each run's name, time and average as sqlite3 reads them.
TEST_F(TrendGraphTest, HeaderShowsTheCurrentRunUnlessARunIsHovered) {
  const auto stored = [&](int id) {
    const QStringList row = QString::fromStdString(
        Sql("SELECT p.Name, s.CreationDateTime, s.AverageDeltaE2000 FROM MeasureSequence s JOIN ICCProfile p ON "
            "p.ID = s.ICCProfileID WHERE s.ID = " + std::to_string(id))).split('|');
    const QDateTime when = QDateTime::fromString(row.value(1), "yyyy-MM-dd hh:mm:ss");
    return QStringList{row.value(0), QLocale::system().toString(when, QLocale::ShortFormat),
                       QString::number(row.value(2).toDouble(), 'f', 2)};
  };
  EXPECT_EQ(Header(graph_), QStringList({"No run shown", "", ""}));
  RunMeasurement(*model_);
  const int first = model_->GetCurrentSequenceId();
  EXPECT_EQ(Header(graph_), stored(first));
  model_->SetReferenceFile(File(ReferenceFile({{0, 0, 255}, {40, 40, 40}}, "second.txt")));
  RunMeasurement(*model_);
  const int second = model_->GetCurrentSequenceId();
  ASSERT_NE(second, first);
  EXPECT_EQ(Header(graph_), stored(second));
  // The first run moved to a quarter of the week, apart from the second.
  const QDateTime start = model_->GetHistoryViewMode()->GetStartDateTime();
  Sql("UPDATE MeasureSequence SET AverageDeltaE2000 = 5.0, CreationDateTime = '" +
      start.addSecs(7 * 86400 / 4).toString("yyyy-MM-dd hh:mm:ss").toStdString() + "' WHERE ID = " +
      std::to_string(first));
  Show();
  const auto firstPoint = std::find_if(graph_.points().begin(), graph_.points().end(),
                                       [](const TrendGraph::Position& p) { return p.first == 0.25; });
  ASSERT_NE(firstPoint, graph_.points().end());
  MoveMouse(PlotPixel(*firstPoint));
  EXPECT_EQ(Header(graph_), stored(first));
  MoveMouse(PlotPixel({0.75, 0.9}));  // an empty place inside the graph
  EXPECT_EQ(graph_.hoveredPoint(), TrendGraph::kNoPosition);
  EXPECT_EQ(Header(graph_), stored(second));
  MoveMouse(PlotPixel(*firstPoint));
  EXPECT_EQ(Header(graph_), stored(first));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&graph_, &leave);
  EXPECT_EQ(graph_.hoveredPoint(), TrendGraph::kNoPosition);
  EXPECT_EQ(Header(graph_), stored(second));
}

TEST_F(TrendGraphTest, ScaleTopFollowsTheLargestAverage) {
  const int id = StoreRun(0.25, 1.0);
  const std::vector<std::pair<double, int>> cases = {{3.2, 10}, {9.99, 10}, {10.0, 20}, {19.99, 20}, {20.0, 30}};
  for (const auto& [largest, top] : cases) {
    Sql("UPDATE MeasureSequence SET AverageDeltaE2000 = " + std::to_string(largest) + " WHERE ID = " +
        std::to_string(id));
    Show();
    EXPECT_EQ(graph_.scaleTop(), top) << largest;
  }
}

TEST_F(TrendGraphTest, RunsOutsideTheWindowAreNotPlotted) {
  StoreRun(0.0, 2.0);  // the window's start: the left edge
  StoreRun(1.0, 2.0);  // the window's end belongs to the next window
  StoreRun(-0.1, 2.0);
  Show();
  ASSERT_EQ(graph_.points().size(), 1u);
  EXPECT_EQ(graph_.points()[0].first, 0.0);
}

TEST_F(TrendGraphTest, DeletingTheCurrentRunRemovesItFromGraphAndTable) {
  const int id = StoreRun(0.5, 5.0);
  Show();
  ASSERT_EQ(model_->GetCurrentSequenceId(), id);
  MoveMouse(PlotPixel(graph_.points()[0]));
  const int before = counts_[Messages::CurrentSequenceChanged];
  QTimer::singleShot(0, [] {  // chooses "Delete" in the popup menu
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    menu->setActiveAction(menu->actions().first());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &enter);
  });
  QContextMenuEvent request(QContextMenuEvent::Mouse, PlotPixel(graph_.points()[0]));
  QCoreApplication::sendEvent(&graph_, &request);
  Deliver();
  EXPECT_EQ(graph_.hoveredPoint(), TrendGraph::kNoPosition);
  EXPECT_TRUE(graph_.points().empty());
  EXPECT_EQ(model_->GetCurrentSequenceId(), -1);
  EXPECT_EQ(counts_[Messages::CurrentSequenceChanged], before + 1);
}

TEST_F(TrendGraphTest, ChoosingALengthReturnsToToday) {
  graph_.findChild<QRadioButton*>("pmMonthRadioButton")->setChecked(true);
  graph_.radioButtonPressed();
  for (int i = 0; i < 3; ++i) graph_.pastButtonPressed();
  EXPECT_LT(model_->GetHistoryViewMode()->GetEndDateTime(), QDateTime::currentDateTime());
  graph_.findChild<QRadioButton*>("pmWeekRadioButton")->setChecked(true);
  graph_.radioButtonPressed();
  const auto view = model_->GetHistoryViewMode();
  EXPECT_EQ(view->GetName(), "1 Week");
  EXPECT_LE(view->GetStartDateTime(), QDateTime::currentDateTime());
  EXPECT_GT(view->GetEndDateTime(), QDateTime::currentDateTime());
}

// Results the history did not take (a trigger of another program refuses
// the run) are replaced by a click on a past run only when the user says
// so: kept, they stay on screen; else the past run is shown.
TEST_F(TrendGraphTest, AClickAsksBeforeItReplacesResultsTheHistoryDidNotTake) {
  const int past = StoreRun(0.25, 2.0);
  Sql("CREATE TRIGGER refuse BEFORE INSERT ON MeasureSequence BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Show();
  ASSERT_EQ(graph_.points().size(), 1u);
  const QPoint at = PlotPixel(graph_.points()[0]);
  for (const char* answer : {"Keep the results", "Show the run"}) {
    SCOPED_TRACE(answer);
    RunMeasurement(*model_);
    ASSERT_EQ(model_->GetRunOutcome().state, RunState::NotStored);
    const QStringList asked = BoxesTold(
        [&] {
          MoveMouse(at);
          QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), graph_.mapToGlobal(QPointF(at)), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
          QCoreApplication::sendEvent(&graph_, &press);
        },
        answer);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("History: The results on screen are of a validation that the history did not "
                                    "take. Showing the run of "))
        << asked[0].toStdString();
    const bool kept = std::string(answer) == "Keep the results";
    EXPECT_EQ(model_->GetCurrentSequenceId(), kept ? -1 : past);
    EXPECT_EQ(model_->GetCurrentResults().size(), 1u);
    EXPECT_EQ(model_->ShowsUnstoredRun(), kept);
  }
}

// A click on a run that the history cannot give (another program holds
// it locked; the run's rows are incomplete; the profile stored with it is
// damaged) and a month asked for while the history is locked are said
// with their cause; nothing else changes.
TEST_F(TrendGraphTest, RunsTheHistoryCannotGiveAreSaidWithTheCause) {
  const int first = StoreRun(0.25, 2.0);
  const int second = StoreRun(0.75, 3.0);
  Show();
  ASSERT_EQ(model_->GetCurrentSequenceId(), second);
  const auto firstPoint = std::find_if(graph_.points().begin(), graph_.points().end(),
                                       [](const TrendGraph::Position& p) { return p.first == 0.25; });
  ASSERT_NE(firstPoint, graph_.points().end());
  const QPoint at = PlotPixel(*firstPoint);
  const auto click = [&] {
    MoveMouse(at);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), graph_.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&graph_, &press);
  };
  const QString created = QLocale::system().toString(
      QDateTime::fromString(QString::fromStdString(Sql("SELECT CreationDateTime FROM MeasureSequence WHERE ID = " +
                                                       std::to_string(first))),
                            "yyyy-MM-dd hh:mm:ss"),
      QLocale::ShortFormat);
  const QString history =
      "the history of validations " + QDir::toNativeSeparators(QString::fromStdString(DatabasePath()));
  {
    HistoryHolder other(DatabasePath(), "EXCLUSIVE");
    const QStringList told = BoxesTold(click);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], "History: The run of " + created + " cannot be shown: Another program keeps " + history +
                           " locked.\n\nClose the other program that uses it, or wait until it is done with it.");
    EXPECT_EQ(model_->GetCurrentSequenceId(), second);
    graph_.findChild<QRadioButton*>("pmMonthRadioButton")->setChecked(true);
    graph_.radioButtonPressed();
    Deliver();
    EXPECT_TRUE(graph_.points().empty());
    EXPECT_EQ(graph_.unreadable(),
              "The runs cannot be shown: Another program keeps " + history +
                  " locked. Close the other program that uses it, or wait until it is done with it.");
  }
  graph_.findChild<QRadioButton*>("pmWeekRadioButton")->setChecked(true);
  graph_.radioButtonPressed();
  Deliver();
  EXPECT_EQ(graph_.points().size(), 2u);
  EXPECT_EQ(graph_.unreadable(), "");
  // Rows of the run lost: its white, then (the white put back) all its samples.
  const std::string run = std::to_string(first);
  const std::vector<std::pair<const char*, std::vector<std::string>>> losses = {
      {"white",
       {"CREATE TABLE Lost AS SELECT * FROM ColorVector WHERE ID = (SELECT WhitePointTristimulusID FROM "
        "MeasureSequence WHERE ID = " + run + ")",
        "DELETE FROM ColorVector WHERE ID IN (SELECT ID FROM Lost)"}},
      {"samples",
       {"INSERT INTO ColorVector SELECT * FROM Lost",
        "CREATE TABLE LostSamples AS SELECT * FROM Sample WHERE MeasureSequenceID = " + run,
        "DELETE FROM Sample WHERE MeasureSequenceID = " + run}},
  };
  for (const auto& [lost, statements] : losses) {
    SCOPED_TRACE(lost);
    for (const std::string& statement : statements) Sql(statement);
    const QStringList told = BoxesTold(click);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], "History: The run of " + created + " cannot be shown: The run's rows in " + history +
                           " are incomplete (Data not found).\n\nThe other runs are not affected; this one can be "
                           "deleted with the trend graph's Delete.");
    EXPECT_EQ(model_->GetCurrentSequenceId(), second);
  }
  Sql("INSERT INTO Sample SELECT * FROM LostSamples");
  // The profile stored with the run: cut short, then no hexadecimal text.
  for (const char* damaged : {"substr(Profile, 1, 256)", "'zz' || substr(Profile, 3)"}) {
    SCOPED_TRACE(damaged);
    Sql(std::string("UPDATE ICCProfile SET Profile = ") + damaged);
    const QStringList toldOfTheProfile = BoxesTold(click);
    ASSERT_EQ(toldOfTheProfile.size(), 1);
    EXPECT_TRUE(toldOfTheProfile[0].startsWith("History: The run of " + created + " cannot be shown: The display "
                                               "profile stored with the run in " + history + " is damaged ("))
        << toldOfTheProfile[0].toStdString();
    EXPECT_TRUE(toldOfTheProfile[0].endsWith(").\n\nThe other runs are not affected; this one can be deleted with "
                                             "the trend graph's Delete."))
        << toldOfTheProfile[0].toStdString();
    EXPECT_EQ(model_->GetCurrentSequenceId(), second);
  }
}

}  // namespace
