#pragma once
// A private world for tests of the controller and the database: its own
// application-data and temporary folders, a display profile with a
// chromatic adaptation tag, reference files, a stand-in for the measure
// window that shows every colour on the simulated screen, acknowledges it
// and confirms it after its reading, and a count of the messages the
// broker delivers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "outside/orvix/orvix_simulation.h"
#include "validator/message_broker.h"
#include "validator/model.h"

// The texts of the message boxes shown while the action runs ("title: text"
// each), every box answered with its button of the given text, else with
// OK, or its default button where it has no OK.
QStringList BoxesTold(const std::function<void()>& action, const QString& answer = QString());

class ValidatorFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string ProfilePath() const { return profile_; }
  // The display's profile for the runs from now on.
  void UseProfile(const std::string& path) { profile_ = path; }
  std::string DatabasePath() const;
  // A reference file with the colours (each line "Pn r g b").
  std::string ReferenceFile(const std::vector<RGBTriple>& colours, const std::string& name = "ref.txt");
  // Rows of a table as an independent reader of the file counts them.
  int Rows(const std::string& table, const std::string& where = "");
  std::string Sql(const std::string& statement);

  std::unique_ptr<Model> NewModel();
  // Shows and acknowledges colours for the model until message 5 arrives;
  // acknowledgements stop after the given number of colours (-1: never).
  void RunMeasurement(Model& model, int acknowledgeLimit = -1);
  // Delivers posted messages.
  void Deliver() { QCoreApplication::processEvents(); }

  std::vector<Messages::Type> messages_;
  std::map<Messages::Type, int> counts_;
  int shown_ = 0;
  Model* active_ = nullptr;
  int acknowledgeLimit_ = -1;
  // Called with the colour's number (from 0, the white) before it is
  // acknowledged, so that the run measures it only afterwards.
  std::function<void(int)> beforeAcknowledge_;
  // Whether the reading of the colour just read is to be taken again, as
  // a window that could not watch it closely enough asks (none: never).
  std::function<bool(const RGBTriple&)> retake_;

 private:
  QTemporaryDir dir_;
  QByteArray savedData_, savedTemp_, savedRuntime_;
  std::string profile_;
  QMetaObject::Connection connection_;
};
