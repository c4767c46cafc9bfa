#include "validator/program_start.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QPalette>
#include <QStorageInfo>
#include <QStyleFactory>
#include <QSysInfo>
#include <QTranslator>
#include <cstdio>
#include <exception>

#include "validator/form_helpers.h"
#include "validator/hand_over.h"
#include "validator/history_fault.h"
#include "validator/message_broker.h"
#include "validator/model.h"
#include "validator/path_handler.h"
#include "validator/ui_colors.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ProgramStart", text); }

// Less room than this on the history's disk is a full disk to the lock
// file (its few bytes take one block).
constexpr qint64 kRoomForALock = 64 * 1024;

// Why the program does not start, on the error output and, when someone
// watches, in a message box.
void Tell(const QString& text, bool watched) {
  std::fprintf(stderr, "Vxcheck: %s\n", text.toLocal8Bit().constData());
  if (watched) QMessageBox::critical(nullptr, "Vxcheck", text, QMessageBox::Ok);
}

// The history's fault, what to do about it, and to start again then.
QString CannotStart(HistoryFault fault, const QString& detail) {
  return Tr("Vxcheck cannot start: %1\n\n%2 Then start Vxcheck again.")
      .arg(HistoryCause(fault, detail), HistoryRemedy(fault));
}

// One program at a time keeps the history: the lock beside the database
// is held while the program runs (a program that ended without freeing it
// leaves no hold: the lock names its process and computer).  A lock on
// nothing when the history has no place (the controller reports that).
std::unique_ptr<QLockFile> HoldHistory(QLockFile::LockError& error) {
  const QString database = PathHandler::GetDatabasePath();
  auto lock = std::make_unique<QLockFile>(database.isEmpty() ? QString() : database + ".lock");
  lock->setStaleLockTime(0);
  error = QLockFile::NoError;
  if (database.isEmpty() || lock->tryLock(0)) return lock;
  error = lock->error();
  return nullptr;
}

// Whose the lock beside the history is.  Only a process on this computer
// can be seen to have ended (its lock is then taken over): the lock of a
// Vxcheck on another computer (the folder is shared), or one that names no
// one, holds until it is removed, so its file is named.
QString HeldBy(const QString& lockFile) {
  const QString file = QDir::toNativeSeparators(lockFile);
  const QString history = QDir::toNativeSeparators(PathHandler::GetDatabasePath());
  qint64 process = 0;
  QString computer, program;
  if (!QLockFile(lockFile).getLockInfo(&process, &computer, &program))
    return Tr("Vxcheck cannot start: the file %1 marks the history of validations %2 as in use, but names no "
              "program that uses it.\n\nIf no Vxcheck runs, here or on another computer that shares this folder, "
              "remove the file %1, then start Vxcheck again.")
        .arg(file, history);
  if (!computer.isEmpty() && computer != QSysInfo::machineHostName())
    return Tr("Vxcheck cannot start: Vxcheck on the computer %1 keeps the history of validations %2, as the file "
              "%3 says, and one Vxcheck at a time keeps it.\n\nQuit Vxcheck on %1 first. If it does not run there "
              "(that computer stopped while it ran), remove the file %3, then start Vxcheck again.")
        .arg(computer, history, file);
  return Tr("Vxcheck is running already, and one Vxcheck at a time keeps the history of validations.\n\nUse "
            "the Vxcheck window that is open (it may lie behind other windows or be minimised), or quit it with "
            "File > Quit before you start Vxcheck again.");
}

// Why the lock beside the history could not be made: another Vxcheck holds
// it, or the folder cannot be written (read-only, a full disk, or another
// failure to write).
QString LockRefusal(QLockFile::LockError error) {
  const QString database = PathHandler::GetDatabasePath();
  if (error == QLockFile::LockFailedError) return HeldBy(database + ".lock");
  const QString folder = QFileInfo(database).absolutePath();
  HistoryFault fault = HistoryFault::WriteFailed;
  if (error == QLockFile::PermissionError) fault = HistoryFault::CannotWrite;
  else if (QStorageInfo(folder).bytesAvailable() < kRoomForALock) fault = HistoryFault::DiskFull;
  return CannotStart(fault, Tr("its folder %1 takes no new file").arg(QDir::toNativeSeparators(folder)));
}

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

int StartProgram(QApplication& app, const MainWindowFactory& makeMainWindow, bool watched) {
  QString handedOver;
  if (!ReadHandOverFile(handedOver)) {
    Tell(Tr("Vxcheck did not start: it starts from Vxpilot, which hands it the language to use, and found no "
            "such hand-over.\n\nStart Vxcheck from Vxpilot with Help > Start Vxcheck where Vxcheck is installed "
            "beside Vxpilot (the item is greyed otherwise). Without that, start it with scripts/run-vxcheck.sh "
            "from the suite's folder, which hands it over as Vxpilot does, or make a lasting hand-over: the file "
            "%1 holding the word bluemuffin, a tab and the language, such as English.")
             .arg(QDir::toNativeSeparators(PathHandler::GetLastingHandOverFilePath())),
         watched);
    return -1;
  }
  const QString language = AcceptedLanguage(handedOver);
  const std::unique_ptr<QTranslator> translator = InstallTranslation(app, language);
  SetIdentity(app);
  QLockFile::LockError refused = QLockFile::NoError;
  const std::unique_ptr<QLockFile> history = HoldHistory(refused);
  if (!history) {
    Tell(LockRefusal(refused), watched);
    return 1;
  }
  MessageBroker::Instance();
  std::unique_ptr<Model> model;
  try {
    model = std::make_unique<Model>();
  } catch (const std::exception& e) {
    Tell(CannotStart(FaultOf(e), QString::fromLocal8Bit(e.what())), watched);
    return 1;
  }
  const int code = RunWindow(app, *model, language, makeMainWindow);
  model.reset();
  app.removeTranslator(translator.get());
  return code;
}

namespace {

// A factor Qt reads, raised to 1 where it is below; "name=factor" keeps
// its screen's name.
QString FactorOfOneOrMore(const QString& item, bool* declined) {
  const QString name = item.contains('=') ? item.section('=', 0, 0) + "=" : QString();
  bool number = false;
  const double factor = item.section('=', -1).toDouble(&number);
  if (!number || factor >= 1) return item;
  *declined = true;
  return name + "1";
}

// The variable's factors (separated by ';') at 1 or more; true when one
// was below.
bool RaiseFactors(const char* variable) {
  if (!qEnvironmentVariableIsSet(variable)) return false;
  bool declined = false;
  QStringList factors = qEnvironmentVariable(variable).split(';');
  for (QString& factor : factors) factor = FactorOfOneOrMore(factor, &declined);
  if (declined) qputenv(variable, factors.join(';').toLocal8Bit());
  return declined;
}

}  // namespace

QString DeclineScaleBelowOne() {
  QStringList told;
  for (const char* variable : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"}) {
    const QString asked = qEnvironmentVariable(variable);
    if (RaiseFactors(variable)) told << QString("%1 %2 is below 1").arg(variable, asked);
  }
  if (told.isEmpty()) return QString();
  // Before any translation is loaded.
  return QString("Vxcheck: %1, at which Qt cannot draw Vxcheck's windows whole; Vxcheck starts at a display scale "
                 "of 100 %.")
      .arg(told.join(" and "));
}

int VxcheckMain(int argc, char** argv, const MainWindowFactory& makeMainWindow, bool watched) {
  const QString declined = DeclineScaleBelowOne();
  if (!declined.isEmpty()) std::fprintf(stderr, "%s\n", declined.toLocal8Bit().constData());
  QApplication app(argc, argv);
  return StartProgram(app, makeMainWindow, watched);
}
