/*
 * Derives calendar windows from one stored date-time. Start, end and length are computed from
 * reference_ at each call, so a step only has to move the reference and nothing else can fall out
 * of date. Clone carries the reference into a new object of the same period, which then steps on
 * its own.
 */
#include "validator/history_view_mode.h"

#include <QObject>

HistoryViewMode::HistoryViewMode() : reference_(QDateTime::currentDateTime()) {}

HistoryViewMode::HistoryViewMode(const QDateTime& reference) : reference_(reference) {}

// Midnight in local time, whatever time zone the reference was given in.
QDateTime HistoryViewMode::StartOfDay(const QDate& date) { return QDateTime(date, QTime(0, 0)); }

// Week: Monday 00:00 of the reference's week to the following Monday.
void HistoryViewModeWeek::StepForward() { reference_ = reference_.addDays(7); }
void HistoryViewModeWeek::StepBack() { reference_ = reference_.addDays(-7); }

QDateTime HistoryViewModeWeek::GetStartDateTime() const {
  const QDate d = reference_.date();
  // dayOfWeek runs from 1 for Monday to 7 for Sunday: a Wednesday goes back 1 - 3 = -2 days, a
  // Sunday 1 - 7 = -6.
  return StartOfDay(d.addDays(1 - d.dayOfWeek()));
}

QDateTime HistoryViewModeWeek::GetEndDateTime() const {
  const QDate d = reference_.date();
  // A Wednesday goes 8 - 3 = 5 days on, a Monday 7, so the end is the Monday after and never the
  // reference's own day.
  return StartOfDay(d.addDays(8 - d.dayOfWeek()));
}

int HistoryViewModeWeek::GetNumberOfDays() const { return 7; }
QString HistoryViewModeWeek::GetName() const { return QObject::tr("1 Week"); }

std::shared_ptr<HistoryViewMode> HistoryViewModeWeek::Clone() const {
  return std::make_shared<HistoryViewModeWeek>(reference_);
}

// Month: the 1st of the reference's month to the 1st of the next.
void HistoryViewModeMonth::StepForward() { reference_ = reference_.addMonths(1); }
// addMonths cuts the day to the month's length: 31 March steps back to the last of February, and
// forward again to that day in March. The window stays right, since only year and month count.
void HistoryViewModeMonth::StepBack() { reference_ = reference_.addMonths(-1); }

QDateTime HistoryViewModeMonth::GetStartDateTime() const {
  const QDate d = reference_.date();
  return StartOfDay(QDate(d.year(), d.month(), 1));
}

QDateTime HistoryViewModeMonth::GetEndDateTime() const {
  const QDate d = reference_.date();
  // Adding the month to the 1st carries December into January of the next year.
  return StartOfDay(QDate(d.year(), d.month(), 1).addMonths(1));
}

int HistoryViewModeMonth::GetNumberOfDays() const { return reference_.date().daysInMonth(); }
QString HistoryViewModeMonth::GetName() const { return QObject::tr("1 Month"); }

std::shared_ptr<HistoryViewMode> HistoryViewModeMonth::Clone() const {
  return std::make_shared<HistoryViewModeMonth>(reference_);
}

// Year: January 1st of the reference's year to January 1st of the next.
void HistoryViewModeYear::StepForward() { reference_ = reference_.addYears(1); }
// From 29 February the step lands on 28 February in a common year; the window uses only the year.
void HistoryViewModeYear::StepBack() { reference_ = reference_.addYears(-1); }

QDateTime HistoryViewModeYear::GetStartDateTime() const {
  return StartOfDay(QDate(reference_.date().year(), 1, 1));
}

QDateTime HistoryViewModeYear::GetEndDateTime() const {
  return StartOfDay(QDate(reference_.date().year() + 1, 1, 1));
}

int HistoryViewModeYear::GetNumberOfDays() const { return reference_.date().daysInYear(); }
QString HistoryViewModeYear::GetName() const { return QObject::tr("1 Year"); }

std::shared_ptr<HistoryViewMode> HistoryViewModeYear::Clone() const {
  return std::make_shared<HistoryViewModeYear>(reference_);
}
