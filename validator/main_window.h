/*
 * Ties the window's widgets to a Model that is handed in by reference and lives outside the
 * window. User actions and program messages both come in through the public slots, while the
 * accessors give other code the live widgets themselves rather than copies of their contents. The
 * measure window is a separate object, held by shared pointer beside the widgets.
 */
#pragma once
// The one top-level window of the validation program: the display's
// profile, the reference file and the instrument in a strip at the top,
// the trend graph of past runs, the results of the current run with their
// average dE2000, and the button that starts a new measurement.
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QTableWidget>
#include <memory>
#include <string>

#include "validator/eliding_label.h"
#include "validator/message_broker.h"

class Area;
class QBoxLayout;
class ImagePushButton;
class MeasureWindow;
class Model;
struct RunOutcome;
class TrendGraph;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow(Model& model, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~MainWindow() override;

  // The language whose help document "&Show Help" opens.
  void setLanguage(const QString& language) { language_ = language; }

  // The accessors hand out plain pointers without ownership; the widget pointers start null, so
  // they are of use only once the form is built.
  ImagePushButton* startButton() const { return pmStartMeasurementButton; }
  QTableWidget* resultTable() const { return pmResultTable; }
  TrendGraph* trendGraph() const { return pmTrendGraph; }
  MeasureWindow* measureWindow() const { return measureWindow_.get(); }
  QLabel* monitorProfileLabel() const { return pmMonitorProfileLabel; }
  // Turning an ElidingLabel* into a QLabel* needs the complete class, so a forward declaration,
  // enough for the other widget classes here, would not compile.
  QLabel* referenceFileLabel() const { return pmReferenceFileLabel; }
  QLabel* measureDeviceLabel() const { return pmMeasureDeviceLabel; }
  QLabel* averageLabel() const { return pmAverageDELabel; }

 public slots:
  // The on_object_signal names fit the pattern that QMetaObject::connectSlotsByName looks for, so
  // renaming a slot or its widget would break a connection made that way.
  void on_pmStartMeasurementButton_clicked();
  void on_pmResultTable_customContextMenuRequested(const QPoint& xPos);
  void createClipboardHeader(std::string& xClipboard);
  void addMeasurementsToClipboard(std::string& xClipboard);
  void setReferenceFile();
  void quitApplication();
  void showHelp();
  void updateProfileState();
  void receiveMessage(Messages::Type xMessage);

 protected:
  void moveEvent(QMoveEvent* event) override;

 private:
  void BuildForm();
  void BuildStrip(QWidget* parent, QBoxLayout* layout);
  void BuildResults(QBoxLayout* layout);
  void RetranslateForm();
  void BuildMenus();
  void SetUpTable();
  void LoadWorkingFolderReference();
  void TellUnusableReference(const QString& path, const std::string& fault);
  void ShowInstrument();
  void ShowReferenceFile();
  void UpdateStartButton();
  void EnableStartButton(bool displayProfile);
  bool RunGoesOn() const;
  void TellRunOutcome();
  bool AskToStoreAgain(const RunOutcome& outcome);
  void RefillResultTable();
  bool StartFlow();
  void RunStartFlow();

  // A reference cannot be reseated or null: the model has to outlive the window.
  Model& model_;
  QString language_;
  // Members go before the QMainWindow base does, so these references are dropped before Qt deletes
  // the window's remaining children.
  std::shared_ptr<QAction> setReferenceAction_, quitAction_, helpAction_;
  std::shared_ptr<MeasureWindow> measureWindow_;

  QLabel* MonitorImage = nullptr;
  QLabel *label_2 = nullptr, *pmMonitorProfileLabel = nullptr;
  QLabel* label_3 = nullptr;
  ElidingLabel* pmReferenceFileLabel = nullptr;
  Area* frame = nullptr;
  QLabel* InstrumentImage = nullptr;
  QLabel *label_5 = nullptr, *pmMeasureDeviceLabel = nullptr;
  TrendGraph* pmTrendGraph = nullptr;
  Area* frame_3 = nullptr;
  QTableWidget* pmResultTable = nullptr;
  QLabel *label_7 = nullptr, *pmAverageDELabel = nullptr;
  ImagePushButton* pmStartMeasurementButton = nullptr;
};
