// Vxcheck, the monitor validation program.  Option: "--selftest [folder]"
// runs one validation without a person (see self_test.h) and saves
// pictures of the windows into the folder.
#include <QStringList>
#include <memory>

#include "validator/main_window.h"
#include "validator/program_start.h"
#include "validator/self_test.h"

namespace {

struct Options {
  bool selfTest = false;
  QString pictureFolder;
};

Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    if (argument == "--selftest") {
      options.selfTest = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') options.pictureFolder = QString::fromLocal8Bit(argv[++i]);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ReadOptions(argc, argv);
  const auto makeMainWindow = [&](Model& model, const QString& language) -> std::unique_ptr<QWidget> {
    auto window = std::make_unique<MainWindow>(model);
    window->setLanguage(language);
    if (options.selfTest) new SelfTest(*window, model, options.pictureFolder);
    return window;
  };
  return VxcheckMain(argc, argv, makeMainWindow, !options.selfTest);
}
