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
  // Stores a run and moves it to the share of the week and the average
  // given, which its colours' stored differences give too, as a whole
  // run's do.
  int StoreRun(double weekShare, double average) {
    RunMeasurement(*model_);
    const int id = model_->GetCurrentSequenceId();
    const QDateTime start = model_->GetHistoryViewMode()->GetStartDateTime();
    const QString when = start.addSecs(qint64(7 * 86400 * weekShare)).toString("yyyy-MM-dd hh:mm:ss");
    const std::string run = std::to_string(id), to = std::to_string(average);
    Sql("UPDATE Sample SET DeltaE2000 = DeltaE2000 * " + to +
        " / (SELECT AverageDeltaE2000 FROM MeasureSequence WHERE ID = " + run + ") WHERE MeasureSequenceID = " + run +
        "; UPDATE MeasureSequence SET CreationDateTime = '" + when.toStdString() + "', AverageDeltaE2000 = " + to +
        " WHERE ID = " + run);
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

// A click on a run that the history cannot give and a month asked for
// while the history cannot be read are said with their cause; nothing else
// changes.  Where the cause can pass, the click's box offers to try again
// and the graph reads the runs again on a click: another program holds
// the history locked; the disk fails a read.  Where it cannot: the run's
// rows are incomplete (its white, all of its colours, half of them); the
// profile stored with it is damaged, with the runs that share it named.
TEST_F(TrendGraphTest, RunsTheHistoryCannotGiveAreSaidWithTheCause) {
  model_->SetReferenceFile(File(ReferenceFile({{255, 0, 0}, {0, 200, 0}, {0, 0, 255}, {90, 90, 90}}, "four.txt")));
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
  const auto created = [&](int id) {
    return QLocale::system().toString(
        QDateTime::fromString(QString::fromStdString(Sql("SELECT CreationDateTime FROM MeasureSequence WHERE ID = " +
                                                         std::to_string(id))),
                              "yyyy-MM-dd hh:mm:ss"),
        QLocale::ShortFormat);
  };
  const QString shown = "History: The run of " + created(first) + " cannot be shown: ";
  const QString path = QDir::toNativeSeparators(QString::fromStdString(DatabasePath()));
  const QString history = "the history of validations " + path;
  const auto month = [&] {
    graph_.findChild<QRadioButton*>("pmMonthRadioButton")->setChecked(true);
    graph_.radioButtonPressed();
    Deliver();
  };
  {
    HistoryHolder other(DatabasePath(), "EXCLUSIVE");
    const QStringList told = BoxesTold(click);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], shown + "Another program keeps " + history + " locked.\n\nClose the other program that uses "
                       "it, or wait until it is done with it. Then press Try again.");
    EXPECT_EQ(model_->GetCurrentSequenceId(), second);
    month();
    EXPECT_TRUE(graph_.points().empty());
    EXPECT_EQ(graph_.unreadable(),
              "The runs cannot be shown: Another program keeps " + history +
                  " locked. Close the other program that uses it, or wait until it is done with it. Then click here "
                  "to read them again.");
  }
  click();  // read again
  EXPECT_EQ(graph_.unreadable(), "");
  graph_.findChild<QRadioButton*>("pmWeekRadioButton")->setChecked(true);
  graph_.radioButtonPressed();
  Deliver();
  EXPECT_EQ(graph_.points().size(), 2u);
  const QString disk = "The history of validations " + path + " could not be read: the disk reported an error.";
  const QString passes = "Such an error often passes. If it comes back, have the disk checked, and copy the file to "
                         "another disk while it can still be read.";
  {
    FailedRead failing(DatabasePath(), 1);
    const QStringList told = BoxesTold(click, "Try again");
    EXPECT_TRUE(failing.Failed());
    EXPECT_EQ(told, QStringList{shown + disk + "\n\n" + passes + " Then press Try again."});
    EXPECT_EQ(model_->GetCurrentSequenceId(), first);
  }
  model_->SelectSequence(second);
  {
    FailedRead failing(DatabasePath(), 1);
    graph_.radioButtonPressed();
    Deliver();
    EXPECT_TRUE(graph_.points().empty());
    EXPECT_EQ(graph_.unreadable(), "The runs cannot be shown: " + disk + " " + passes +
                                       " Then click here to read them again.");
  }
  click();  // read again
  ASSERT_EQ(graph_.points().size(), 2u);
  // Rows of the run lost: its white, then (the white put back) all its
  // colours, then (those put back) half of them.
  const std::string run = std::to_string(first);
  const std::vector<std::pair<const char*, std::vector<std::string>>> losses = {
      {"white",
       {"CREATE TABLE Lost AS SELECT * FROM ColorVector WHERE ID = (SELECT WhitePointTristimulusID FROM "
        "MeasureSequence WHERE ID = " + run + ")",
        "DELETE FROM ColorVector WHERE ID IN (SELECT ID FROM Lost)"}},
      {"all colours",
       {"INSERT INTO ColorVector SELECT * FROM Lost",
        "CREATE TABLE LostSamples AS SELECT * FROM Sample WHERE MeasureSequenceID = " + run,
        "DELETE FROM Sample WHERE MeasureSequenceID = " + run}},
      {"half the colours",
       {"INSERT INTO Sample SELECT * FROM LostSamples",
        "DELETE FROM Sample WHERE ID IN (SELECT ID FROM Sample WHERE MeasureSequenceID = " + run +
            " ORDER BY ID LIMIT 2)"}},
  };
  for (const auto& [lost, statements] : losses) {
    SCOPED_TRACE(lost);
    for (const std::string& statement : statements) Sql(statement);
    const QStringList told = BoxesTold(click);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], shown + "The run's rows in " + history +
                           " are incomplete (Data not found).\n\nThe other runs are not affected; this one can be "
                           "deleted with the trend graph's Delete.");
    EXPECT_EQ(model_->GetCurrentSequenceId(), second);
  }
  Sql("DELETE FROM Sample WHERE MeasureSequenceID = " + run + "; INSERT INTO Sample SELECT * FROM LostSamples");
  // The profile stored with the run, cut short, then no profile's bytes:
  // first the one both runs were measured on, then one of the run alone.
  const std::string profileOfTheRun = "(SELECT ICCProfileID FROM MeasureSequence WHERE ID = " + run + ")";
  const std::vector<std::pair<std::string, QString>> damages = {
      {"UPDATE ICCProfile SET Profile = substr(Profile, 1, 256) WHERE ID = " + profileOfTheRun,
       "The 2 runs measured on this profile keep it, from " + created(first) + " to " + created(second) +
           ", and none of them can be shown; the runs on other profiles are not affected. Those runs can be deleted "
           "with the trend graph's Delete."},
      {"INSERT INTO ICCProfile (Name, MD5Hash, Profile) SELECT Name, MD5Hash, 'zz' || Profile FROM ICCProfile; "
       "UPDATE MeasureSequence SET ICCProfileID = last_insert_rowid() WHERE ID = " + run,
       "No other run was measured on this profile, so the other runs are not affected; this one can be deleted "
       "with the trend graph's Delete."},
  };
  for (const auto& [damage, affected] : damages) {
    SCOPED_TRACE(damage);
    Sql(damage);
    const QStringList toldOfTheProfile = BoxesTold(click);
    ASSERT_EQ(toldOfTheProfile.size(), 1);
    EXPECT_TRUE(toldOfTheProfile[0].startsWith(shown + "The display profile stored with the run in " + history +
                                               " is damaged ("))
        << toldOfTheProfile[0].toStdString();
    EXPECT_TRUE(toldOfTheProfile[0].endsWith(").\n\n" + affected)) << toldOfTheProfile[0].toStdString();
    EXPECT_EQ(model_->GetCurrentSequenceId(), second);
  }
}

}  // namespace
