// A validation program without windows for the tests: measures the
// reference file given as its argument against the display profile given
// second, acknowledging every colour at once (and again once it is read)
// to an instrument that reads at once, and prints a line for each measured
// colour, so that a test can end it half-way.
#include <QCoreApplication>
#include <cstdio>

#include "outside/orvix/orvix_simulation.h"
#include "validator/instrument.h"
#include "validator/message_broker.h"
#include "validator/model.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  OrvixSimulationAttach(kOrvixAttachDisplay);
  OrvixSimulationSetReadingTime(0);
  DetectInstrument();
  CalibrateInstrument();
  MessageBroker::Instance();
  ModelTiming timing;
  timing.settle = std::chrono::milliseconds(0);
  Model model(timing);
  model.SetReferenceFile(Norvane::Utilities::FileSystem::File(argv[1]));
  model.SetMonitorProfile(Norvane::Utilities::FileSystem::File(argv[2]));
  QObject::connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal, [&](Messages::Type type) {
    if (type == Messages::ShowColor) {
      const RGBTriple c = model.GetColorToShow();
      OrvixSimulationShowColor(c.r, c.g, c.b);
      model.AcknowledgeColor();
    } else if (type == Messages::ColorMeasured) {
      model.AcknowledgeColor();
    } else if (type == Messages::CurrentSequenceChanged) {
      std::printf("measured\n");
      std::fflush(stdout);
    } else if (type == Messages::MeasurementFinished) {
      app.quit();
    }
  });
  model.StartMeasurement();
  return app.exec();
}
