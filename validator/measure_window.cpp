#include "validator/measure_window.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSettings>
#include <QSpacerItem>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "validator/measure_area.h"
#include "validator/form_helpers.h"
#include "validator/panel_border.h"
#include "validator/path_handler.h"
#include "validator/profile_fitness.h"
#include "validator/ui_colors.h"

namespace {

constexpr Qt::WindowFlags kFlags = Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint;
// A composed screen shows a colour painted a refresh or so later: the
// screen is looked at this often, this far apart, before a colour counts
// as not shown.
constexpr int kScreenLooks = 25;
constexpr int kLookMilliseconds = 20;
// After the reading the window is watched a little longer, so that the
// window system's word of a window that left the patch during the reading
// arrives before the reading counts.
constexpr std::chrono::milliseconds kConfirmPause(40);
// Once the colour is lost, the window system and its manager have this
// long to tell what happened (minimised, moved, rolled up) before the
// run's stop is told.
constexpr std::chrono::milliseconds kJudgeAfter(250);

// What the window system's word of the desktop's windows tells first.
StopCause SeenIn(WindowChange change) {
  switch (change) {
    case WindowChange::FrameHidden:
      return StopCause::ColoursOffScreen;
    case WindowChange::FrameMoved:
      return StopCause::WindowMoved;
    case WindowChange::FrameRolledUp:
      return StopCause::RolledUp;
    case WindowChange::Covered:
      break;
  }
  return StopCause::Covered;
}

QString MeasureText(const char* text) { return QCoreApplication::translate("MeasureWindow", text); }

}  // namespace

MeasureWindow::MeasureWindow(QWidget* parent, Model& model, const QString& prompt)
    : QWidget(parent, kFlags),
      model_(model),
      watch_(new QTimer(this)),
      judge_(new QTimer(this)),
      changes_([this](WindowChange change) { Lose(SeenIn(change)); }) {
  watch_->setTimerType(Qt::PreciseTimer);
  watch_->setInterval(kWatchInterval);
  connect(watch_, &QTimer::timeout, this, &MeasureWindow::WatchLook);
  judge_->setSingleShot(true);
  connect(judge_, &QTimer::timeout, this, &MeasureWindow::JudgeLoss);
  BuildForm();
  move(10, 10);
  QSettings settings;
  resize(settings.value("MeasureWindow/Width", 450).toInt(), settings.value("MeasureWindow/Height", 380).toInt());
  SetBackground(*this, UiColors::PanelGrey());
  pmLabel->setText(prompt);
  labelInstrument->setPixmap(
      QPixmap(PathHandler::GetImagePath("MonitorAnd" + QString::fromStdString(model_.GetDeviceName()) + ".png")));
  [[maybe_unused]] const bool connected =
      connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal, this, &MeasureWindow::receiveMessage);
  Q_ASSERT_X(connected, "MeasureWindow", "connection to the message broker");
}

MeasureWindow::~MeasureWindow() { StopRun(StopCause::WindowClosed); }

void MeasureWindow::BuildForm() {
  setObjectName("MeasureWindowClass");
  resize(QSize(471, 532).expandedTo(minimumSizeHint()));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setMinimumSize(471, 532);
  setMaximumSize(471, 532);
  auto* vboxLayout = Spaced(new QVBoxLayout(this), 6, 9);
  auto* vboxLayout1 = Spaced(new QVBoxLayout());
  frame = new Area(this);
  frame->setObjectName("frame");
  frame->setFixedSize(453, 121);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Raised);
  auto* horizontalLayout = new QWidget(frame);
  horizontalLayout->setObjectName("horizontalLayout");
  horizontalLayout->setGeometry(0, 0, 453, 121);
  auto* hboxLayout = Spaced(new QHBoxLayout(horizontalLayout));
  hboxLayout->addItem(Spacer(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  labelInstrument = new QLabel(horizontalLayout);
  labelInstrument->setObjectName("labelInstrument");
  labelInstrument->setFixedSize(127, 101);
  hboxLayout->addWidget(labelInstrument);
  hboxLayout->addItem(Spacer(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  pmLabel = new QLabel(horizontalLayout);
  pmLabel->setObjectName("pmLabel");
  hboxLayout->addWidget(pmLabel);
  pmStartButton = new QPushButton(horizontalLayout);
  pmStartButton->setObjectName("pmStartButton");
  pmStartButton->setDefault(true);
  hboxLayout->addWidget(pmStartButton);
  hboxLayout->addItem(Spacer(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  vboxLayout1->addWidget(frame);
  vboxLayout1->addItem(Spacer(20, 3, QSizePolicy::Minimum, QSizePolicy::Fixed));
  measureArea = new MeasureArea(this);
  measureArea->setObjectName("measureArea");
  measureArea->setFixedSize(453, 386);
  vboxLayout1->addWidget(measureArea);
  vboxLayout->addLayout(vboxLayout1);
  vboxLayout->addItem(Spacer(20, 7, QSizePolicy::Minimum, QSizePolicy::Fixed));
  RetranslateForm();
  QMetaObject::connectSlotsByName(this);
}

void MeasureWindow::RetranslateForm() {
  setWindowTitle(QCoreApplication::translate("MeasureWindowClass", "Measuring"));
  pmLabel->setText(QCoreApplication::translate("MeasureWindowClass", "Average dE2000:"));
  pmStartButton->setText(QCoreApplication::translate("MeasureWindowClass", "Start"));
}

// Hides the window and gives its native window back; the object stays.
void MeasureWindow::Close() {
  hide();
  destroy();
}

// A scanner's, a printer's or another device's profile, or a damaged one,
// is refused by name before anything is measured.
void MeasureWindow::RefuseProfile(ProfileFitness fitness, const QString& profile) {
  QMessageBox::critical(this, QString(),
                        MeasureText("The display under this window cannot be validated against its profile: %1 "
                                    "(%2).\n\nVxcheck validates a display against the display profile made for it "
                                    "(Vxpilot's monitor wizard makes one); associate that profile with this display.")
                            .arg(ProfileFitnessText(fitness, profile), QDir::toNativeSeparators(profile)),
                        QMessageBox::Ok);
  Close();
}

void MeasureWindow::on_pmStartButton_clicked() {
  if (measuring_) {
    StopRun(StopCause::User);
    hide();
    return;
  }
  const QString profile = GetWindowProfilePath(quintptr(winId()));
  if (profile.isEmpty()) {
    QMessageBox::critical(this, QString(), MeasureText("No monitor profile set"), QMessageBox::Ok);
    Close();
    return;
  }
  const ProfileFitness fitness = CheckDisplayProfile(profile.toLocal8Bit().toStdString());
  if (IsRefusedProfile(fitness)) {
    RefuseProfile(fitness, profile);
    return;
  }
  model_.SetMonitorProfile(Model::File(profile.toStdString()));
  measuring_ = true;
  pmStartButton->setText(MeasureText("Stop"));
  pmLabel->hide();
  setCursor(Qt::BlankCursor);
  pmStartButton->setCursor(Qt::ArrowCursor);
  model_.StartMeasurement();
  SetRunGoesOn(true);
}

void MeasureWindow::SetRunGoesOn(bool goesOn) {
  runGoesOn_ = goesOn;
  emit runGoesOnChanged();
}

// The colour is painted before the acknowledgement, so the run measures
// what is on the screen, watched while it is read and looked at again once
// it is read; a window that is not running a run acknowledges nothing.
// The end of a run closes only the window that started it, once the run
// is over (not an earlier run's end, announced late).
void MeasureWindow::receiveMessage(Messages::Type xMessage) {
  if (xMessage == Messages::ShowColor) {
    if (!measuring_) return;
    const RGBTriple c = model_.GetColorToShow();
    watching_ = false;
    changes_.Disarm();
    measureArea->setColor(QColor(c.r, c.g, c.b, 255));
    screenLooks_ = 0;
    AcknowledgeWhenOnScreen();
  } else if (xMessage == Messages::ColorMeasured) {
    if (measuring_) ConfirmReading();
  } else if (xMessage == Messages::MeasurementFinished) {
    if (!runGoesOn_ || model_.IsMeasuring()) return;
    measuring_ = false;
    acknowledgePending_ = false;
    watching_ = false;
    SetRunGoesOn(false);
    Close();
  }
}

// The painted colour counts only where the instrument sees it: the window
// shown, not minimised, exposed, its patch where it lay when the run's
// first colour was shown, and the screen there showing the colour all over
// the patch.  A window the system has not exposed yet (just shown) gets
// the acknowledgement once it is; anything else stops the run.  Once
// acknowledged, the colour is watched until its reading is confirmed.
void MeasureWindow::AcknowledgeWhenOnScreen() {
  acknowledgePending_ = false;
  if (!measuring_ || lost_) return;
  if (!isVisible() || isMinimized())
    Lose(StopCause::ColoursOffScreen);
  else if (!windowHandle() || !windowHandle()->isExposed())
    acknowledgePending_ = true;
  else if (PatchMoved())
    Lose(StopCause::WindowMoved);
  else if (!SeesColour())
    LookAgainLater();
  else
    Watch();
}

// What keeps the window's colour from the instrument now, if anything.
std::optional<StopCause> MeasureWindow::WindowFault() {
  if (!isVisible() || isMinimized() || !windowHandle() || !windowHandle()->isExposed())
    return StopCause::ColoursOffScreen;
  if (PatchMoved()) return StopCause::WindowMoved;
  return std::nullopt;
}

// The same, or a screen that does not show the colour all over the patch.
std::optional<StopCause> MeasureWindow::PatchFault() {
  if (const std::optional<StopCause> fault = WindowFault()) return fault;
  if (!SeesColour()) return StopCause::PatchNotShown;
  return std::nullopt;
}

// The patch's place is taken when the run's first colour is on the screen.
bool MeasureWindow::PatchMoved() {
  if (patchPlace_.isNull()) patchPlace_ = PatchPlace();
  return PatchPlace() != patchPlace_;
}

QRect MeasureWindow::PatchPlace() const { return QRect(measureArea->mapToGlobal(QPoint(0, 0)), measureArea->size()); }

void MeasureWindow::LookAgainLater() {
  if (++screenLooks_ > kScreenLooks)
    Lose(StopCause::PatchNotShown);
  else
    QTimer::singleShot(kLookMilliseconds, this, &MeasureWindow::AcknowledgeWhenOnScreen);
}

// The screen watch's own first look, where the X server reports the
// drawing on the screen, begins the watch, after the look that found the
// colour (and so after the window's painting); one that did not find it
// looks again later.
void MeasureWindow::Watch() {
  const WatchedBy by = screenWatch_.Start(winId(), measureArea->patchDevicePixels(), measureArea->color(),
                                          kWatchInterval, lastLookStart_);
  if (by == WatchedBy::NotShown) {
    LookAgainLater();
    return;
  }
  watchedBy_ = by;
  watching_ = true;
  confirming_ = false;
  gaps_.Begin(lastLookStart_);
  const QRect patch = measureArea->patchRect();
  changes_.Arm(*this, QRect(measureArea->mapToGlobal(patch.topLeft()), patch.size()), by != WatchedBy::Server);
  model_.AcknowledgeColor();
  watch_->start();
}

// Where a thread of its own watches the screen, the window asks what it
// found and looks at itself (shown, where it was), and once the reading is
// over and the server has told all, confirms it; else it looks itself.
void MeasureWindow::WatchLook() {
  if (!measuring_ || !watching_) return;
  if (watchedBy_ == WatchedBy::Caller) {
    LookNow();
  } else if (const std::optional<StopCause> lost = WatchLoss()) {
    Lose(*lost);
  } else if (const std::optional<StopCause> fault = WindowFault()) {
    Lose(*fault);
  } else if (confirming_ && screenWatch_.Told()) {
    Confirm();
  }
}

std::optional<StopCause> MeasureWindow::WatchLoss() const {
  switch (screenWatch_.Found()) {
    case WatchFinding::DrawnOver:
      return StopCause::PatchNotShown;
    case WatchFinding::Covered:
      return StopCause::Covered;
    case WatchFinding::Shown:
    case WatchFinding::Unsure:
      break;
  }
  return std::nullopt;
}

void MeasureWindow::StopScreenWatch() {
  const LookGaps looked = screenWatch_.Stop();
  if (watchedBy_ == WatchedBy::Looks) gaps_ = looked;
  watchedBy_ = WatchedBy::Caller;
}

// A colour that was on the screen and is not any more was covered, rolled
// up or moved: there are no second looks.
bool MeasureWindow::LookNow() {
  const std::optional<StopCause> fault = PatchFault();
  if (fault) Lose(*fault);
  return !fault;
}

// One look at the screen under the patch, kept among the reading's looks
// from its start until its pixels were read.
bool MeasureWindow::SeesColour() {
  lastLookStart_ = LookGaps::Clock::now();
  std::optional<LookGaps::Clock::time_point> read;
  const bool shown = measureArea->screenShowsColor([&] { read = LookGaps::Clock::now(); });
  if (watchedBy_ == WatchedBy::Caller) gaps_.Looked(lastLookStart_, read.value_or(LookGaps::Clock::now()));
  return shown;
}

// The reading is over.  The X server's word of the drawing up to a round
// trip from now is awaited.  Where the screen is looked at, the colour
// must still be there, and stay there until the window system has told
// everything that happened meanwhile.
void MeasureWindow::ConfirmReading() {
  readingEnd_ = LookGaps::Clock::now();
  if (!watching_) return;
  if (watchedBy_ == WatchedBy::Server) {
    confirming_ = true;
    screenWatch_.End();
  } else if (LookNow()) {
    QTimer::singleShot(kConfirmPause, this, &MeasureWindow::Confirm);
  }
}

// A reading whose drawing the server could not tell, or whose looks lay
// too far apart, is taken again, on a screen that other programs draw on
// (the offscreen platform's shows the window alone: no look there can
// miss a cover).
void MeasureWindow::Confirm() {
  if (!measuring_ || !watching_) return;
  const bool byServer = watchedBy_ == WatchedBy::Server;
  if (!byServer && !LookNow()) return;
  const std::optional<StopCause> lost = WatchLoss();
  const bool unsure = screenWatch_.Found() == WatchFinding::Unsure;
  StopScreenWatch();
  if (lost) {
    Lose(*lost);
    return;
  }
  watching_ = false;
  confirming_ = false;
  watch_->stop();
  changes_.Disarm();
  gaps_.Ended(readingEnd_);
  const bool looksApart = !byServer && gaps_.Largest() > kLargestGap && QGuiApplication::platformName() != "offscreen";
  if (unsure || looksApart)
    model_.RetakeReading();
  else
    model_.AcknowledgeColor();
}

// The colour is no longer under the instrument: nothing more is
// acknowledged, and the run stops once the window system has told what
// happened (its word is still heard meanwhile).  A cause it told outranks
// a screen that only showed something else, and that one a window merely
// hidden.
void MeasureWindow::Lose(StopCause seen) {
  if (!measuring_) return;
  watching_ = false;
  confirming_ = false;
  acknowledgePending_ = false;
  watch_->stop();
  StopScreenWatch();
  const auto rank = [](StopCause cause) {
    return cause == StopCause::PatchNotShown ? 0 : cause == StopCause::ColoursOffScreen ? 1 : 2;
  };
  if (!lost_ || rank(seen) > rank(*lost_)) lost_ = seen;
  if (!judge_->isActive()) judge_->start(kJudgeAfter);
}

void MeasureWindow::JudgeLoss() {
  if (lost_) StopRun(CauseOf(*lost_));
}

// What the window manager says of the window now comes first: rolled up,
// on a desktop not shown, minimised (a window manager may call the other
// two minimised as well); then a window no longer shown at all (hidden by
// another program: the window manager lets it go, which moves it), moved;
// then what was seen, a screen that showed something else told as a window
// over the patch where one lies there.
StopCause MeasureWindow::CauseOf(StopCause seen) const {
  const FrameState frame = changes_.State(*this);
  if (frame.rolledUp) return StopCause::RolledUp;
  if (frame.otherDesktop) return StopCause::OtherDesktop;
  if (isMinimized() || frame.minimised) return StopCause::Minimised;
  if (!isVisible() || !windowHandle() || !windowHandle()->isExposed()) return StopCause::ColoursOffScreen;
  if (!patchPlace_.isNull() && PatchPlace() != patchPlace_) return StopCause::WindowMoved;
  if (seen == StopCause::PatchNotShown && changes_.CoveredNow()) return StopCause::Covered;
  return seen;
}

void MeasureWindow::StopRun(StopCause cause) {
  if (!measuring_) return;
  measuring_ = false;
  acknowledgePending_ = false;
  watching_ = false;
  confirming_ = false;
  lost_.reset();
  judge_->stop();
  watch_->stop();
  StopScreenWatch();
  changes_.Disarm();
  pmStartButton->setEnabled(false);
  model_.StopMeasurement(cause);
}

void MeasureWindow::closeEvent(QCloseEvent* event) {
  StopRun(StopCause::WindowClosed);
  QWidget::closeEvent(event);
}

// Escape stops a run as Stop does, and closes an idle window.
void MeasureWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (measuring_)
    on_pmStartButton_clicked();
  else
    close();
}

// The window system tells through the native window whether the window
// can be seen.
void MeasureWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (windowHandle()) windowHandle()->installEventFilter(this);
}

// Once exposed, the window is painted by the window's own handling of the
// event: a waiting colour is acknowledged after that.  While a colour is
// watched by looks, the window looks at the screen before it paints again:
// where something lay over the patch and left (another window, the window
// rolled up and down again), the window system leaves what it showed there
// until the window paints, so that colour's reading does not count.  (An
// expose that finds the colour whole, such as the window system's second
// word after the window was mapped, changes nothing.)  The X server
// reported whatever drew there.
bool MeasureWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle() && measuring_) {
    if (!windowHandle()->isExposed())
      Lose(StopCause::ColoursOffScreen);
    else if (watching_ && watchedBy_ != WatchedBy::Server)
      LookNow();
    else if (acknowledgePending_)
      QTimer::singleShot(0, this, &MeasureWindow::AcknowledgeWhenOnScreen);
  }
  return QWidget::eventFilter(watched, event);
}

// Minimised or hidden by the window system during a run, its colours are
// no longer under the instrument.
void MeasureWindow::hideEvent(QHideEvent* event) {
  Lose(StopCause::ColoursOffScreen);
  QSettings settings;
  settings.setValue("MeasureWindow/Left", x());
  settings.setValue("MeasureWindow/Top", y());
  settings.setValue("MeasureWindow/Width", width());
  settings.setValue("MeasureWindow/Height", height());
  QWidget::hideEvent(event);
}

// Moved during a run, its colours leave the instrument.
void MeasureWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (measuring_ && !patchPlace_.isNull() && PatchMoved()) Lose(StopCause::WindowMoved);
}
