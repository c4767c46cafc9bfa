/*
 * Builds the main window and keeps it in step with the Model: the strip with profile, reference
 * file and instrument, the trend graph, the result table and the start button. Changes arrive as
 * broker messages in receiveMessage, which refreshes the part concerned. A click on the start
 * button runs RunStartFlow, which asks what it must, calibrates where needed and opens a
 * MeasureWindow. The end of the run comes back as a message too, and TellRunOutcome then reports a
 * run that went wrong or was not stored.
 */
#include "validator/main_window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <exception>

#include "metrics/utilities/exceptions.h"
#include "validator/help_document.h"
#include "validator/history_fault.h"
#include "validator/image_push_button.h"
#include "validator/measure_window.h"
#include "validator/form_helpers.h"
#include "validator/model.h"
#include "validator/panel_border.h"
#include "validator/path_handler.h"
#include "validator/profile_fitness.h"
#include "validator/reference_file.h"
#include "validator/trend_graph.h"

namespace {

// Looks texts up under the context "MainWindow"; RetranslateForm uses "MainWindowClass", so a text
// moved between the two loses its translation unless that moves too.
QString Tr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

QLabel* NewLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  return label;
}

// A caption over its value, between two stretching spacers.
QVBoxLayout* CaptionColumn(QLabel* caption, QLabel* value) {
  auto* column = Spaced(new QVBoxLayout(), 0);
  column->addItem(Spacer(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
  caption->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  column->addWidget(caption);
  column->addWidget(value);
  column->addItem(Spacer(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
  return column;
}

// Writes a point as the decimal sign whatever the user's locale is.
QString Number(double value, int decimals) { return QString::number(value, 'f', decimals); }

// "L=..\na=..\nb=.." with each number in a field of seven.
QString LabText(const Norvane::Ochra::KvColorVector& lab) {
  // A value of 5.5 becomes three blanks and "5.50", so the numbers line up at their right end in a
  // font of fixed width.
  return QString("L=%1\na=%2\nb=%3")
      .arg(lab[0], 7, 'f', 2, QLatin1Char(' '))
      .arg(lab[1], 7, 'f', 2, QLatin1Char(' '))
      .arg(lab[2], 7, 'f', 2, QLatin1Char(' '));
}

QTableWidgetItem* TextItem(const QString& text) { return new QTableWidgetItem(text); }

// The text as a sentence: with its full stop.
QString Sentence(const QString& text) {
  // An empty text becomes a lone full stop.
  return text.endsWith('.') || text.endsWith('!') || text.endsWith('?') ? text : text + ".";
}

ProfileFitness FitnessOf(const QString& path) { return CheckDisplayProfile(path.toLocal8Bit().toStdString()); }

// A run stopped because its window left the screen in the way told.
QString OffScreenText(const QString& how) {
  // The words in "how" continue the sentence after a colon, so they start in lower case and carry
  // no full stop.
  return Tr("The validation was stopped: %1, so its colours were no longer on the screen under the instrument."
            "\n\nNothing of it was kept; keep the Measuring window in view until the validation ends.")
      .arg(how);
}

// Why a run was stopped, and that nothing of it is kept.
QString StoppedText(StopCause cause) {
  switch (cause) {
    case StopCause::WindowClosed:
      return Tr("The validation was stopped: its Measuring window was closed.\n\nNothing of it was kept.");
    case StopCause::ColoursOffScreen:
      return Tr("The validation was stopped: its Measuring window was minimised, hidden or covered, so its colours "
                "were no longer on the screen under the instrument.\n\nNothing of it was kept; keep the Measuring "
                "window in view until the validation ends.");
    case StopCause::WindowMoved:
      return Tr("The validation was stopped: its Measuring window was moved, so its colours were no longer where "
                "the instrument was put.\n\nNothing of it was kept; leave the Measuring window where it is until "
                "the validation ends.");
    case StopCause::PatchNotShown:
      return Tr("The validation was stopped: the screen did not show its colours all over the Measuring window's "
                "patch area: something was drawn over it.\n\nNothing of it was kept; keep the patch area in view "
                "and free until the validation ends.");
    case StopCause::Minimised:
      return OffScreenText(Tr("its Measuring window was minimised"));
    case StopCause::OtherDesktop:
      return OffScreenText(Tr("its Measuring window was sent to another desktop, or another desktop was shown"));
    case StopCause::RolledUp:
      return OffScreenText(Tr("its Measuring window was rolled up to its title bar"));
    case StopCause::Covered:
      return Tr("The validation was stopped: another window lay over the Measuring window's patch area, so the "
                "instrument did not see its colours alone.\n\nNothing of it was kept; keep the patch area in view "
                "and free until the validation ends.");
    case StopCause::TooBusy:
      return Tr("The validation was stopped: the computer was too busy to watch the Measuring window's patch area "
                "while its colours were read: a colour read while it could not be watched closely enough is read "
                "again, and one was read %1 times so.\n\nNothing of it was kept; close the programs that keep the "
                "computer busy, then validate again.")
          .arg(Model::kRetakes + 1);
    // The count is the first reading and its kRetakes repeats, hence the + 1.
    case StopCause::User:
      break;
  }
  return Tr("The validation was stopped.\n\nNothing of it was kept.");
}

}  // namespace

MainWindow::MainWindow(Model& model, QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags), model_(model) {
  // Comes first: the rest of the constructor uses the widgets made here.
  BuildForm();
  QSettings settings;
  move(settings.value("MainWindow/Left", 10).toInt(), settings.value("MainWindow/Top", 10).toInt());
  // Replaces the size that BuildForm set, but not below its minimum: without stored settings the
  // 700 x 450 asked for here becomes 1000 x 680.
  resize(settings.value("MainWindow/Width", 700).toInt(), settings.value("MainWindow/Height", 450).toInt());
  BuildMenus();
  pmTrendGraph->setModel(&model_);
  // Connected before the reference file is loaded, so that a message sent during the loading
  // already reaches this window. The connect call stands outside the assertion, because Q_ASSERT_X
  // and its arguments vanish in a release build.
  [[maybe_unused]] const bool connected =
      connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal, this, &MainWindow::receiveMessage);
  Q_ASSERT_X(connected, "MainWindow", "connection to the message broker");
  LoadWorkingFolderReference();
  pmResultTable->setSortingEnabled(true);
  pmResultTable->setContextMenuPolicy(Qt::CustomContextMenu);
  MonitorImage->setPixmap(QPixmap(PathHandler::GetImagePath("Monitor.png")));
  for (QLabel* label : std::initializer_list<QLabel*>{pmMonitorProfileLabel, pmReferenceFileLabel, pmMeasureDeviceLabel,
                                                      pmAverageDELabel})
    MakeBold(label);
  SetUpTable();
  ShowInstrument();
  updateProfileState();
}

MainWindow::~MainWindow() {
  QSettings settings;
  // x and y include the window frame while width and height leave it out, which is just what move
  // and resize take back in the constructor.
  settings.setValue("MainWindow/Left", x());
  settings.setValue("MainWindow/Top", y());
  settings.setValue("MainWindow/Width", width());
  settings.setValue("MainWindow/Height", height());
  // Let go while this window is still whole, because the measure window's runGoesOnChanged is
  // connected to it.
  measureWindow_.reset();
}

void MainWindow::BuildForm() {
  setObjectName("MainWindowClass");
  resize(QSize(1114, 692).expandedTo(minimumSizeHint()));
  setMinimumSize(1000, 680);
  auto* centralWidget = new QWidget(this);
  centralWidget->setObjectName("centralWidget");
  auto* vboxLayout = Spaced(new QVBoxLayout(centralWidget), 6, 9);
  auto* widget = new QWidget(centralWidget);
  widget->setObjectName("widget");
  widget->setMaximumHeight(50);
  BuildStrip(widget, Spaced(new QHBoxLayout(widget)));
  vboxLayout->addWidget(widget);
  auto* hboxLayout3 = Spaced(new QHBoxLayout());
  // The stretch of 1 and the expanding policy give the graph the room that the strip, limited to a
  // height of 50, and the results column, with its frame fixed at 350, leave over.
  pmTrendGraph = new TrendGraph(centralWidget);
  pmTrendGraph->setObjectName("pmTrendGraph");
  QSizePolicy graphPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  graphPolicy.setVerticalStretch(1);
  pmTrendGraph->setSizePolicy(graphPolicy);
  pmTrendGraph->setMinimumWidth(350);
  pmTrendGraph->setFrameShape(QFrame::NoFrame);
  pmTrendGraph->setFrameShadow(QFrame::Sunken);
  pmTrendGraph->setLineWidth(0);
  hboxLayout3->addWidget(pmTrendGraph);
  BuildResults(hboxLayout3);
  vboxLayout->addLayout(hboxLayout3);
  setCentralWidget(centralWidget);
  // Needs every label and the button in place, so it follows BuildStrip and BuildResults.
  RetranslateForm();
  // Connects the slots named on_<object name>_<signal>, here the button's click and the table's
  // context menu. The widgets must exist with their object names set by now; renaming one, or its
  // slot, breaks the link without a compile error.
  QMetaObject::connectSlotsByName(this);
}

void MainWindow::BuildStrip(QWidget* parent, QBoxLayout* layout) {
  auto* hboxLayout1 = Spaced(new QHBoxLayout());
  MonitorImage = NewLabel(parent, "MonitorImage");
  MonitorImage->setFixedSize(50, 50);
  hboxLayout1->addWidget(MonitorImage);
  hboxLayout1->addItem(Spacer(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  label_2 = NewLabel(parent, "label_2");
  label_2->setMaximumWidth(330);
  pmMonitorProfileLabel = NewLabel(parent, "pmMonitorProfileLabel");
  pmMonitorProfileLabel->setMaximumWidth(330);
  hboxLayout1->addLayout(CaptionColumn(label_2, pmMonitorProfileLabel));
  hboxLayout1->addItem(Spacer(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  label_3 = NewLabel(parent, "label_3");
  // A path can be longer than the strip has room for, so this label is an eliding one and expands
  // into the width that the others leave.
  pmReferenceFileLabel = new ElidingLabel(parent);
  pmReferenceFileLabel->setObjectName("pmReferenceFileLabel");
  pmReferenceFileLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  hboxLayout1->addLayout(CaptionColumn(label_3, pmReferenceFileLabel));
  hboxLayout1->addItem(Spacer(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  frame = new Area(parent);
  frame->setObjectName("frame");
  frame->setFixedSize(350, 50);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setFrameShadow(QFrame::Raised);
  // A widget in spite of its name: the frame has no layout of its own, so this one is placed in it
  // by fixed geometry and carries the real layout, hboxLayout2.
  auto* horizontalLayout = new QWidget(frame);
  horizontalLayout->setObjectName("horizontalLayout");
  horizontalLayout->setGeometry(0, 0, 360, 50);
  auto* hboxLayout2 = Spaced(new QHBoxLayout(horizontalLayout));
  InstrumentImage = NewLabel(horizontalLayout, "InstrumentImage");
  InstrumentImage->setFixedSize(50, 50);
  hboxLayout2->addWidget(InstrumentImage);
  label_5 = NewLabel(horizontalLayout, "label_5");
  label_5->setFixedWidth(307);
  pmMeasureDeviceLabel = NewLabel(horizontalLayout, "pmMeasureDeviceLabel");
  pmMeasureDeviceLabel->setFixedWidth(307);
  hboxLayout2->addLayout(CaptionColumn(label_5, pmMeasureDeviceLabel));
  hboxLayout1->addWidget(frame);
  layout->addLayout(hboxLayout1);
}

void MainWindow::BuildResults(QBoxLayout* layout) {
  auto* vboxLayout4 = Spaced(new QVBoxLayout());
  auto* hboxLayout4 = Spaced(new QHBoxLayout());
  auto* vboxLayout5 = Spaced(new QVBoxLayout());
  // centralWidget() is still null at this point, because BuildForm sets the central widget later.
  // The frame gets its parent when the layout that holds it is added to the central widget's
  // layout.
  frame_3 = new Area(centralWidget());
  frame_3->setObjectName("frame_3");
  frame_3->setFixedWidth(350);
  frame_3->setFrameShape(QFrame::StyledPanel);
  frame_3->setFrameShadow(QFrame::Raised);
  auto* vboxLayout6 = Spaced(new QVBoxLayout(frame_3));
  vboxLayout6->addItem(Spacer(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
  auto* hboxLayout5 = Spaced(new QHBoxLayout());
  hboxLayout5->addItem(Spacer(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  auto* vboxLayout7 = Spaced(new QVBoxLayout());
  pmResultTable = new QTableWidget(frame_3);
  pmResultTable->setObjectName("pmResultTable");
  QSizePolicy tablePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  tablePolicy.setVerticalStretch(1);
  pmResultTable->setSizePolicy(tablePolicy);
  pmResultTable->setGridStyle(Qt::SolidLine);
  vboxLayout7->addWidget(pmResultTable);
  auto* hboxLayout6 = Spaced(new QHBoxLayout());
  label_7 = NewLabel(frame_3, "label_7");
  label_7->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
  pmAverageDELabel = NewLabel(frame_3, "pmAverageDELabel");
  pmAverageDELabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  pmAverageDELabel->setAlignment(Qt::AlignLeft | Qt::AlignRight | Qt::AlignVCenter);
  hboxLayout6->addWidget(label_7);
  hboxLayout6->addWidget(pmAverageDELabel);
  vboxLayout7->addLayout(hboxLayout6);
  auto* hboxLayout7 = Spaced(new QHBoxLayout());
  hboxLayout7->addItem(Spacer(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  pmStartMeasurementButton = new ImagePushButton(frame_3);
  pmStartMeasurementButton->setObjectName("pmStartMeasurementButton");
  // ImagePushButton does not scale its pictures, so this size decides how much of them can be
  // seen.
  pmStartMeasurementButton->setFixedSize(140, 33);
  hboxLayout7->addWidget(pmStartMeasurementButton);
  hboxLayout7->addItem(Spacer(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  vboxLayout7->addLayout(hboxLayout7);
  hboxLayout5->addLayout(vboxLayout7);
  hboxLayout5->addItem(Spacer(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
  vboxLayout6->addLayout(hboxLayout5);
  vboxLayout6->addItem(Spacer(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
  vboxLayout5->addWidget(frame_3);
  hboxLayout4->addLayout(vboxLayout5);
  vboxLayout4->addLayout(hboxLayout4);
  vboxLayout4->addItem(Spacer(20, 25, QSizePolicy::Minimum, QSizePolicy::Fixed));
  layout->addLayout(vboxLayout4);
}

void MainWindow::RetranslateForm() {
  // These texts have a translation context of their own, apart from that of Tr.
  auto tr = [](const char* text) { return QCoreApplication::translate("MainWindowClass", text); };
  setWindowTitle(tr("Norvane Vxcheck"));
  label_2->setText(tr("Monitor profile:"));
  label_3->setText(tr("Reference file:"));
  pmReferenceFileLabel->setText(tr("No reference file"));
  label_5->setText(tr("Measure device:"));
  label_7->setText(tr("Average dE2000:"));
  pmAverageDELabel->setText(tr("0"));
  pmStartMeasurementButton->setText(tr("Start Measurement"));
}

void MainWindow::BuildMenus() {
  // Each action has two owners, the shared pointer and this window as its parent. The members are
  // destroyed before the QWidget base, and an action deleted then leaves its parent's list, so it
  // is deleted only once. The menus merely borrow it.
  setReferenceAction_ = std::make_shared<QAction>(Tr("&Set Reference File"), this);
  quitAction_ = std::make_shared<QAction>(Tr("&Quit"), this);
  helpAction_ = std::make_shared<QAction>(Tr("&Show Help"), this);
  QMenu* file = menuBar()->addMenu(Tr("&File"));
  file->addAction(setReferenceAction_.get());
  file->addSeparator();
  file->addAction(quitAction_.get());
  menuBar()->addMenu(Tr("&Help"))->addAction(helpAction_.get());
  // The results are gathered first and asserted afterwards, so the connections are also made where
  // assertions are compiled out.
  bool connected = connect(setReferenceAction_.get(), &QAction::triggered, this, &MainWindow::setReferenceFile);
  connected &= bool(connect(quitAction_.get(), &QAction::triggered, this, &MainWindow::quitApplication));
  connected &= bool(connect(helpAction_.get(), &QAction::triggered, this, &MainWindow::showHelp));
  Q_ASSERT_X(connected, "MainWindow", "menu connections");
}

void MainWindow::SetUpTable() {
  pmResultTable->setColumnCount(4);
  const char* titles[] = {"Color", "Measured", "Expected", "dE2000"};
  for (int column = 0; column < 4; ++column) {
    auto* header = new QTableWidgetItem(Tr(titles[column]));
    header->setTextAlignment(Qt::AlignHCenter);
    pmResultTable->setHorizontalHeaderItem(column, header);
  }
  QHeaderView* header = pmResultTable->horizontalHeader();
  // The outer columns are as wide as their contents and cannot be dragged; the two Lab columns
  // share the rest of the width equally.
  header->setSectionResizeMode(0, QHeaderView::Fixed);
  header->setSectionResizeMode(1, QHeaderView::Stretch);
  header->setSectionResizeMode(2, QHeaderView::Stretch);
  header->setSectionResizeMode(3, QHeaderView::Fixed);
  // A fixed column does not follow its contents by itself, so this is done here for the titles and
  // again after each refill.
  pmResultTable->resizeColumnToContents(0);
  pmResultTable->resizeColumnToContents(3);
  pmResultTable->verticalHeader()->hide();
}

// A "Reference.txt" in the working folder is taken at start; one that a
// run cannot measure (a link to a file that is gone among them) is named,
// with what is wrong with it, once the window is up, and the window starts
// without a reference file.
void MainWindow::LoadWorkingFolderReference() {
  const QFileInfo reference("Reference.txt");
  // exists() follows a link and is false when its target is gone. The second test lets such a link
  // through, so that it is refused below with a reason instead of being passed over in silence.
  if (!reference.exists() && !reference.isSymLink()) return;
  try {
    model_.SetReferenceFile(Model::File(reference.absoluteFilePath().toStdString()));
  } catch (const UnusableReferenceFile& e) {
    // The constructor is still running, so the box waits for the event loop. Path and fault are
    // captured by value because the exception is gone by then, and with "this" as context the call
    // is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, path = reference.absoluteFilePath(), fault = e.Fault()] {
      TellUnusableReference(path, fault);
    });
  } catch (...) {
  }
}

void MainWindow::TellUnusableReference(const QString& path, const std::string& fault) {
  // The fault is put straight after the path, so its text must be one that goes on from "The
  // reference file ...".
  QMessageBox::information(this, Tr("Reference file"),
                           Tr("The reference file %1 %2: a validation measures the colours of its data block, one "
                              "per line.\n\nChoose a reference file with colours (File > Set Reference File).")
                               .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(fault.c_str())),
                           QMessageBox::Ok);
}

void MainWindow::updateProfileState() {
  // winId() creates the native window if there is none yet, so this also works from the
  // constructor, before the window is shown.
  const QString path = GetWindowProfilePath(quintptr(winId()));
  const ProfileFitness fitness = FitnessOf(path);
  pmMonitorProfileLabel->setText(ProfileFitnessText(fitness, path));
  // Hands on the fitness just found; UpdateStartButton would look up and check the profile a
  // second time.
  EnableStartButton(fitness == ProfileFitness::Display);
}

void MainWindow::ShowInstrument() {
  const QString name = QString::fromStdString(model_.GetDeviceName());
  if (name.isEmpty()) {
    pmMeasureDeviceLabel->setText(Tr("No device connected"));
    InstrumentImage->setPixmap(QPixmap(PathHandler::GetImagePath("NoDevice.png")));
  } else {
    // Only the two known types get a spelled-out name, any other is shown as reported. The picture
    // below is found by the raw name, so "OrvixDisplay" needs OrvixDisplay.png.
    pmMeasureDeviceLabel->setText(name == "OrvixDisplay" ? QString("Orvix Display")
                                  : name == "Orvix"      ? QString("Orvix Pro")
                                                         : name);
    InstrumentImage->setPixmap(QPixmap(PathHandler::GetImagePath(name + ".png")));
  }
  UpdateStartButton();
}

void MainWindow::ShowReferenceFile() {
  const auto reference = model_.GetReferenceFile();
  // Without a reference file the label is given an empty text.
  pmReferenceFileLabel->setWholeText(reference ? QString::fromStdString(reference->GetAbsoluteName()) : QString());
  UpdateStartButton();
}

// A run needs a reference file, an instrument and a display profile of the
// suite's own on the display under the window.
void MainWindow::UpdateStartButton() {
  // Looks the profile up anew instead of remembering the last result; changes of device, reference
  // file or run come through here.
  EnableStartButton(FitnessOf(GetWindowProfilePath(quintptr(winId()))) == ProfileFitness::Display);
}

// While a run goes on, nothing starts another one.
void MainWindow::EnableStartButton(bool displayProfile) {
  // All four conditions must hold together, so whoever changes one of them has to come back here
  // to have the button follow.
  pmStartMeasurementButton->setEnabled(model_.GetReferenceFile() && !model_.GetDeviceName().empty() && displayProfile &&
                                       !RunGoesOn());
}

// The measure window is kept after its run has ended, so the pointer alone does not tell; before
// the first run it is null.
bool MainWindow::RunGoesOn() const { return measureWindow_ && measureWindow_->runGoesOn(); }

void MainWindow::receiveMessage(Messages::Type xMessage) {
  switch (xMessage) {
    case Messages::ReferenceFileChanged:
      ShowReferenceFile();
      break;
    case Messages::CurrentSequenceChanged:
      RefillResultTable();
      // A sequence without an average shows 0.00.
      pmAverageDELabel->setText(Number(model_.GetCurrentAverageDeltaE2000().value_or(0.0), 2));
      break;
    case Messages::DeviceChanged:
      ShowInstrument();
      break;
    case Messages::MeasurementFinished:  // told once the measure window has closed
      // Put off to the event loop, so the sender of the message can finish first and no box runs
      // its own event loop inside the broker's signal.
      QTimer::singleShot(0, this, &MainWindow::TellRunOutcome);
      break;
    default:
      break;
  }
}

// The table is refilled without letting the event loop run, so no other
// message can enter the window while it is half filled.
void MainWindow::RefillResultTable() {
  pmResultTable->setSortingEnabled(false);  // rows stay where they are put while filling
  // Also deletes the old items, which belong to the table; no pointer to one may be kept across a
  // refill.
  pmResultTable->setRowCount(0);
  for (const ResultRow& result : model_.GetCurrentResults()) {
    const int row = pmResultTable->rowCount();
    pmResultTable->insertRow(row);
    auto* colour = new QTableWidgetItem();
    colour->setBackground(QColor(result.displayed.r, result.displayed.g, result.displayed.b));
    // The cell shows nothing but its background, so there is no text to edit, and a selection
    // would hide the colour.
    colour->setFlags(colour->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEditable));
    pmResultTable->setItem(row, 0, colour);
    pmResultTable->setItem(row, 1, TextItem(LabText(result.measuredLab)));
    pmResultTable->setItem(row, 2, TextItem(LabText(result.targetLab)));
    // The line feed puts the number level with the middle one of the three Lab lines. The field of
    // seven also makes sorting by text follow the numbers: 9.50 has three blanks in front and
    // 10.20 two, and a blank sorts before a digit.
    auto* difference =
        TextItem(QString("\n%1").arg(double(result.deltaE2000), 7, 'f', 2, QLatin1Char(' ')));
    difference->setFlags(difference->flags() & ~Qt::ItemIsEditable);
    difference->setTextAlignment(Qt::AlignRight);
    pmResultTable->setItem(row, 3, difference);
  }
  // Turning sorting on again sorts the filled table by the column chosen before, so it has to wait
  // for the last row.
  pmResultTable->setSortingEnabled(true);
  pmResultTable->resizeColumnToContents(0);
  pmResultTable->resizeColumnToContents(3);
  // The Lab texts are three lines high, more than a new row's default height need hold.
  pmResultTable->resizeRowsToContents();
}

// Found by its name through connectSlotsByName. Whatever is thrown ends here, since an exception
// must not pass from a slot into Qt's event loop.
void MainWindow::on_pmStartMeasurementButton_clicked() {
  try {
    RunStartFlow();
  } catch (...) {
    QMessageBox::warning(this, Tr("Measurement"), Tr("Error during measurement"), QMessageBox::Ok);
  }
}

void MainWindow::RunStartFlow() {
  // Guards the flow itself as well as the button: going on would replace measureWindow_, and with
  // it the window of the run in progress.
  if (RunGoesOn()) return;
  updateProfileState();
  const std::string name = model_.GetDeviceName();
  if (name == "OrvixDisplay") {
    QMessageBox question(QMessageBox::Question, QString(), Tr("Display type?"), QMessageBox::NoButton, this);
    QPushButton* crt = question.addButton(Tr("CRT"), QMessageBox::AcceptRole);
    QPushButton* lcd = question.addButton(Tr("LCD"), QMessageBox::AcceptRole);
    question.setDefaultButton(crt);
    question.exec();
    // Only a click on LCD gives "LCD"; closing the box without a choice counts as CRT, the default
    // button.
    model_.SetScreenType(question.clickedButton() == lcd ? "LCD" : "CRT");
  }
  // Kind 4 goes straight to the measure window; the other kinds are first asked to be put in place
  // and are then calibrated.
  if (model_.GetInstrumentKind() != 4) {
    const QString text = name == "OrvixDisplay" ? Tr("please place the Orvix Display on a clean planar surface")
                                                : Tr("Put Vx on white tile");
    // Cancel, or closing the box, ends the flow before the instrument is calibrated or a measure
    // window made.
    if (QMessageBox::information(this, Tr("Calibration"), text, QMessageBox::Ok | QMessageBox::Cancel) !=
        QMessageBox::Ok)
      return;
    // Has its own handler so that a failed calibration is told as such; otherwise the click
    // handler would report it as an error during measurement.
    try {
      model_.Calibrate();
    } catch (...) {
      QMessageBox::information(this, Tr("Calibration"), Tr("Calibration failed.\nInstrument must be placed on white tile."),
                               QMessageBox::Ok);
      return;
    }
  }
  // Assigning drops this window's hold on the previous measure window. The pointer must be a
  // member, because show() returns at once and the run goes on after this function has ended.
  measureWindow_ = std::make_shared<MeasureWindow>(this, model_, Tr("Put Vx on screen"));
  // Connected before the window is shown, so no change of the run's state is missed and the start
  // button follows it.
  connect(measureWindow_.get(), &MeasureWindow::runGoesOnChanged, this, &MainWindow::UpdateStartButton);
  measureWindow_->show();
}

// A run that did not end as it should is told with its cause: one that
// was stopped, one that failed or was refused before its end, and a
// finished one that the history did not take, whose results stay on
// screen and can be stored again.
void MainWindow::TellRunOutcome() {
  // The state has one value, so at most one of the three reports below applies. The outcome is a
  // copy that the last loop replaces with the result of each new attempt: a second refusal is
  // asked about with its own fault, and the loop ends once the run is stored or the user closes
  // the box.
  RunOutcome outcome = model_.GetRunOutcome();
  if (outcome.state == RunState::Stopped)
    QMessageBox::information(this, Tr("Measurement"), StoppedText(outcome.stop), QMessageBox::Ok);
  // The text comes as local 8-bit characters; Sentence sees to it that it ends like a sentence
  // before the blank line that follows.
  if (outcome.state == RunState::Failed)
    QMessageBox::warning(this, Tr("Measurement"),
                         Tr("The validation did not come to its end: %1\n\nNothing of it was kept; start it again "
                            "once that is mended.")
                             .arg(Sentence(QString::fromLocal8Bit(outcome.text.c_str()))),
                         QMessageBox::Ok);
  while (outcome.state == RunState::NotStored && AskToStoreAgain(outcome)) outcome = model_.StoreRunAgain();
}

// True when the user wants the run stored again.  Where the fault can be
// mended while Vxcheck runs (a lock, a read-only file, a full disk) the box
// offers to try again; a damaged or newer history is mended with Vxcheck
// closed.
bool MainWindow::AskToStoreAgain(const RunOutcome& outcome) {
  const QString cause = HistoryCause(outcome.fault, QString::fromLocal8Bit(outcome.text.c_str()));
  const QString kept = Tr("Its results stay on screen until the next validation or until you quit; Copy in the "
                          "table's menu copies them.");
  const bool mendable = MendableWhileRunning(outcome.fault);
  // The two texts use their places in a different order: %2 is the remedy and %3 the note on the
  // results in the first, the other way round in the second. Change the arguments together with
  // the texts.
  const QString text =
      mendable ? Tr("The validation was measured to its end, but the history did not take it: %1\n\n%2 Then press "
                    "Try again.\n\n%3")
                     .arg(cause, HistoryRemedy(outcome.fault), kept)
               : Tr("The validation was measured to its end, but the history did not take it: %1\n\n%2\n\nThen "
                    "quit Vxcheck. %3")
                     .arg(cause, kept, HistoryRemedy(outcome.fault));
  QMessageBox box(QMessageBox::Warning, Tr("Measurement"), text, QMessageBox::NoButton, this);
  // Without a mendable fault there is no such button and the pointer stays null, so the box offers
  // only Close.
  QPushButton* again = mendable ? box.addButton(Tr("Try again"), QMessageBox::AcceptRole) : nullptr;
  // Close is the default, so pressing Enter does not start another attempt.
  box.setDefaultButton(box.addButton(Tr("Close"), QMessageBox::RejectRole));
  box.exec();
  // The null test is needed: clickedButton() can be null too, and two nulls would compare equal
  // and ask for a store that nobody chose.
  return again && box.clickedButton() == again;
}

void MainWindow::setReferenceFile() {
  try {
    const QString path = QFileDialog::getOpenFileName(this, Tr("Select reference file"), QString(),
                                                      Tr("Reference files") + " (*.txt)");
    // The dialog was cancelled; the reference file stays as it is.
    if (path.isEmpty()) return;
    try {
      model_.SetReferenceFile(Model::File(path.toStdString()));
    } catch (const UnusableReferenceFile& e) {
      // Caught ahead of the general handler, because only this type carries a fault that can be
      // told to the user.
      TellUnusableReference(path, e.Fault());
    } catch (const std::exception&) {
      QMessageBox::information(this, Tr("Reference file"), Tr("Could not read reference file."), QMessageBox::Ok);
    }
  } catch (...) {
  }
}

void MainWindow::quitApplication() { QCoreApplication::quit(); }

// A document that cannot be shown is reported with what to do about it.
void MainWindow::showHelp() {
  // Comes from the function that ShowHelpDocument uses itself, so the box names the file that was
  // really tried; only the separators are changed for reading.
  const QString document = QDir::toNativeSeparators(HelpDocumentPath(language_));
  switch (ShowHelpDocument(language_)) {
    case HelpOpening::Opened:
      return;
    case HelpOpening::NoDocument:
      QMessageBox::warning(this, Tr("Help"),
                           Tr("The help document %1 is missing.\n\nInstall Vxcheck again to get it back.").arg(document),
                           QMessageBox::Ok);
      return;
    case HelpOpening::NoProgram:
      QMessageBox::warning(this, Tr("Help"),
                           Tr("The help document %1 cannot be opened: no program for PDF documents is set up on "
                              "this desktop.\n\nInstall a PDF viewer, or open the document with one yourself.")
                               .arg(document),
                           QMessageBox::Ok);
      return;
  }
}

// Bound by its name, and called only because the constructor gave the table the CustomContextMenu
// policy.
void MainWindow::on_pmResultTable_customContextMenuRequested(const QPoint& xPos) {
  QMenu menu(pmResultTable);
  menu.addAction(Tr("Copy"));
  // exec returns null when the menu is closed without a choice. Copy is the only entry, so any
  // other result means Copy.
  if (!menu.exec(pmResultTable->mapToGlobal(xPos))) return;
  std::string clipboard;
  // Both calls append to the same text, so the header has to come first.
  createClipboardHeader(clipboard);
  addMeasurementsToClipboard(clipboard);
  QApplication::clipboard()->setText(QString::fromStdString(clipboard));
}

void MainWindow::createClipboardHeader(std::string& xClipboard) {
  // The format must match the stored text exactly. One that does not parse gives an invalid
  // date-time, and the date in the header is then left empty.
  const QDateTime created =
      QDateTime::fromString(QString::fromStdString(model_.GetCurrentCreationDateTime()), "yyyy-MM-dd hh:mm:ss");
  const QString header = Tr("Profile:") + "\t" + QString::fromStdString(model_.GetCurrentProfileName()) + "\n" +
                         Tr("Evaluation Date:") + "\t" + QLocale::system().toString(created, QLocale::ShortFormat) +
                         "\n" + Tr("Average dE2000:") + "\t" +
                         Number(model_.GetCurrentAverageDeltaE2000().value_or(0.0), 2) + "\n\n\n";
  xClipboard += header.toStdString();
}

void MainWindow::addMeasurementsToClipboard(std::string& xClipboard) {
  // Three tabs follow each group title because it spans three columns: R, G, B and then two times
  // L, a, b. That puts dE2000 over the tenth column, which has no title in the second line.
  QString text = Tr("Color") + "\t\t\t" + Tr("Measured") + "\t\t\t" + Tr("Expected") + "\t\t\t" + Tr("dE2000") + "\n";
  text += "R\tG\tB\tL\ta\tb\tL\ta\tb\n";
  // The rows come from the model and in its order, not as the user has sorted the table, and with
  // three decimals where the table shows two.
  for (const ResultRow& row : model_.GetCurrentResults()) {
    text += QString("%1\t%2\t%3\t").arg(row.displayed.r).arg(row.displayed.g).arg(row.displayed.b);
    for (int i = 0; i < 3; ++i) text += Number(row.measuredLab[i], 3) + "\t";
    for (int i = 0; i < 3; ++i) text += Number(row.targetLab[i], 3) + "\t";
    text += Number(row.deltaE2000, 3) + "\n";
  }
  xClipboard += text.toStdString();
}

// A move can bring the window onto another display with another profile, so label and start button
// are brought up to date after each one.
void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  updateProfileState();
}
