#include "validator/program_start.h"

#include <QPalette>
#include <QStyleFactory>
#include <QTranslator>
#include <exception>

#include "validator/form_helpers.h"
#include "validator/hand_over.h"
#include "validator/message_broker.h"
#include "validator/model.h"
#include "validator/path_handler.h"
#include "validator/ui_colors.h"

namespace {

// A translation is loaded only under an installed language's name.
std::unique_ptr<QTranslator> InstallTranslation(QApplication& app, const QString& language) {
  auto translator = std::make_unique<QTranslator>();
  if (translator->load(PathHandler::GetTranslationPath(language))) app.installTranslator(translator.get());
  return translator;
}

void SetIdentity(QApplication& app) {
  QCoreApplication::setOrganizationName("Norvane");
  QCoreApplication::setOrganizationDomain("norvane.example");
  QCoreApplication::setApplicationName("Vxcheck");
  if (QStyle* style = QStyleFactory::create("Fusion")) app.setStyle(style);
}

int RunWindow(QApplication& app, Model& model, const QString& language, const MainWindowFactory& make) {
  std::unique_ptr<QWidget> window = make(model, language);
  SetBackground(*window, UiColors::PanelGrey());
  window->show();
  const auto ends = QObject::connect(window.get(), &QObject::destroyed, &app, &QCoreApplication::quit);
  const int code = app.exec();
  QObject::disconnect(ends);  // the loop is over: no quit for a later one
  window.reset();
  return code;
}

}  // namespace

int StartProgram(QApplication& app, const MainWindowFactory& makeMainWindow) {
  QString handedOver;
  if (!ReadHandOverFile(handedOver)) return -1;
  const QString language = AcceptedLanguage(handedOver);
  const std::unique_ptr<QTranslator> translator = InstallTranslation(app, language);
  SetIdentity(app);
  MessageBroker::Instance();
  std::unique_ptr<Model> model;
  try {
    model = std::make_unique<Model>();
  } catch (const std::exception& e) {
    qCritical("Vxcheck cannot start: %s", e.what());
    return 1;
  }
  const int code = RunWindow(app, *model, language, makeMainWindow);
  model.reset();
  app.removeTranslator(translator.get());
  return code;
}

int VxcheckMain(int argc, char** argv, const MainWindowFactory& makeMainWindow) {
  QApplication app(argc, argv);
  return StartProgram(app, makeMainWindow);
}
