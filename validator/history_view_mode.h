/*
 * Puts one interface over the three periods, so that code which steps through the history and
 * reads the bounds need not know which period is chosen. The base class holds the only state, the
 * reference, and the derived classes differ just in their calendar arithmetic on it. Since the end
 * is exclusive, neighbouring windows meet without a gap or an overlap.
 */
#pragma once
// History windows: one calendar week (Monday to Monday), month or year
// around a reference date-time.  Runs created in [start, end) belong to a
// window; stepping moves the reference by one period.
#include <QDateTime>
#include <QString>
#include <memory>

class HistoryViewMode {
 public:
  // Starts from the current date-time, so the first window holds today.
  HistoryViewMode();
  explicit HistoryViewMode(const QDateTime& reference);
  virtual ~HistoryViewMode() = default;

  virtual void StepForward() = 0;
  virtual void StepBack() = 0;
  virtual QDateTime GetStartDateTime() const = 0;
  virtual QDateTime GetEndDateTime() const = 0;
  virtual int GetNumberOfDays() const = 0;
  virtual QString GetName() const = 0;
  // Copies through a base pointer with the concrete period kept; the new object shares nothing
  // with the old one.
  virtual std::shared_ptr<HistoryViewMode> Clone() const = 0;

  // The reference may lie anywhere inside the window; it is not its start.
  QDateTime GetReferenceDateTime() const { return reference_; }

 protected:
  static QDateTime StartOfDay(const QDate& date);
  QDateTime reference_;
};

class HistoryViewModeWeek : public HistoryViewMode {
 public:
  using HistoryViewMode::HistoryViewMode;
  void StepForward() override;
  void StepBack() override;
  QDateTime GetStartDateTime() const override;
  QDateTime GetEndDateTime() const override;
  int GetNumberOfDays() const override;
  QString GetName() const override;
  std::shared_ptr<HistoryViewMode> Clone() const override;
};

class HistoryViewModeMonth : public HistoryViewMode {
 public:
  using HistoryViewMode::HistoryViewMode;
  void StepForward() override;
  void StepBack() override;
  QDateTime GetStartDateTime() const override;
  QDateTime GetEndDateTime() const override;
  int GetNumberOfDays() const override;
  QString GetName() const override;
  std::shared_ptr<HistoryViewMode> Clone() const override;
};

class HistoryViewModeYear : public HistoryViewMode {
 public:
  using HistoryViewMode::HistoryViewMode;
  void StepForward() override;
  void StepBack() override;
  QDateTime GetStartDateTime() const override;
  QDateTime GetEndDateTime() const override;
  int GetNumberOfDays() const override;
  QString GetName() const override;
  std::shared_ptr<HistoryViewMode> Clone() const override;
};
