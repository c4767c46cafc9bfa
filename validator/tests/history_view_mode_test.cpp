/*
 * Checks the calendar windows of the week, month and year modes against fixed dates, so the
 * results don't depend on the day the tests run. A mode is built from a reference moment and
 * derives its window from it; steps move the reference, and the window follows. A window starts at
 * midnight and ends at the midnight that opens the next period.
 */
#include <gtest/gtest.h>

#include "validator/history_view_mode.h"

namespace {

// With noon as the default, a window that kept the reference's time of day would miss the expected
// midnight.
QDateTime At(int y, int m, int d, int h = 12, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }
QDateTime Midnight(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Sunday 13 December 2026 goes back six days to Monday the 7th, while Monday 00:00 already belongs
// to the week it opens.
TEST(HistoryViewModeTest, WeekRunsFromMondayToTheNextMonday) {
  struct Case {
    QDateTime reference, start, end;
  } cases[] = {
      {At(2026, 12, 13), Midnight(2026, 12, 7), Midnight(2026, 12, 14)},          // a Sunday
      {Midnight(2026, 12, 7), Midnight(2026, 12, 7), Midnight(2026, 12, 14)},     // Monday 00:00
      {At(2026, 12, 31, 23, 59), Midnight(2026, 12, 28), Midnight(2027, 1, 4)},  // across the year
  };
  for (const Case& c : cases) {
    HistoryViewModeWeek week(c.reference);
    EXPECT_EQ(week.GetStartDateTime(), c.start) << c.reference.toString().toStdString();
    EXPECT_EQ(week.GetEndDateTime(), c.end) << c.reference.toString().toStdString();
    EXPECT_EQ(week.GetNumberOfDays(), 7);
  }
}

TEST(HistoryViewModeTest, MonthAndYearWindowsAreWholeCalendarPeriods) {
  HistoryViewModeMonth december(At(2026, 12, 12));
  EXPECT_EQ(december.GetStartDateTime(), Midnight(2026, 12, 1));
  EXPECT_EQ(december.GetEndDateTime(), Midnight(2027, 1, 1));
  EXPECT_EQ(HistoryViewModeMonth(At(2028, 2, 10)).GetNumberOfDays(), 29);
  EXPECT_EQ(HistoryViewModeMonth(At(2027, 2, 10)).GetNumberOfDays(), 28);
  HistoryViewModeYear year(At(2028, 7, 1));
  EXPECT_EQ(year.GetStartDateTime(), Midnight(2028, 1, 1));
  EXPECT_EQ(year.GetEndDateTime(), Midnight(2029, 1, 1));
  EXPECT_EQ(year.GetNumberOfDays(), 366);
  EXPECT_EQ(HistoryViewModeYear(At(2027, 7, 1)).GetNumberOfDays(), 365);
}

// The day is cut to the month's length and not remembered: 31 January 2027 steps to 28 February,
// then to 28 March, and two steps back give 28 January, not the 31st.
TEST(HistoryViewModeTest, MonthStepsKeepTheDayWhereTheMonthHasIt) {
  for (int year : {2027, 2028}) {
    HistoryViewModeMonth month(At(year, 1, 31, 8, 30));
    month.StepForward();
    const int february = QDate(year, 2, 1).daysInMonth();
    EXPECT_EQ(month.GetReferenceDateTime(), At(year, 2, february, 8, 30));
    EXPECT_EQ(month.GetStartDateTime(), Midnight(year, 2, 1));
    EXPECT_EQ(month.GetEndDateTime(), Midnight(year, 3, 1));
    month.StepForward();
    EXPECT_EQ(month.GetReferenceDateTime().date(), QDate(year, 3, february));
    month.StepBack();
    month.StepBack();
    EXPECT_EQ(month.GetReferenceDateTime().date(), QDate(year, 1, february));
  }
}

// Three steps back from the week of 7 December give 16 November; stepping the clone on to the 23rd
// must leave the original there.
TEST(HistoryViewModeTest, StepsAndClonesAreIndependent) {
  HistoryViewModeWeek week(At(2026, 12, 12));
  for (int i = 0; i < 3; ++i) week.StepBack();
  std::shared_ptr<HistoryViewMode> copy = week.Clone();
  EXPECT_EQ(copy->GetStartDateTime(), Midnight(2026, 11, 16));
  EXPECT_EQ(copy->GetEndDateTime(), week.GetEndDateTime());
  copy->StepForward();
  EXPECT_EQ(week.GetStartDateTime(), Midnight(2026, 11, 16));
  EXPECT_EQ(copy->GetStartDateTime(), Midnight(2026, 11, 23));
  HistoryViewModeYear year(At(2026, 2, 28));
  year.StepForward();
  EXPECT_EQ(year.GetReferenceDateTime(), At(2027, 2, 28));
  EXPECT_EQ(year.GetName(), "1 Year");
  EXPECT_EQ(HistoryViewModeMonth().GetName(), "1 Month");
  EXPECT_EQ(week.GetName(), "1 Week");
}

// Both bounds are inclusive, as the clock readings may fall in the same millisecond.
TEST(HistoryViewModeTest, ANewModeTakesThePresentMoment) {
  const QDateTime before = QDateTime::currentDateTime();
  HistoryViewModeMonth month;
  EXPECT_LE(before, month.GetReferenceDateTime());
  EXPECT_LE(month.GetReferenceDateTime(), QDateTime::currentDateTime());
}

}  // namespace
