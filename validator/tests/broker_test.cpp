/*
 * Checks that messages posted to the broker from a worker thread reach its listeners later, in
 * order and on the application's thread, and that foreign events reach none. Both tests need a
 * running QCoreApplication instance and turn its event queue by hand.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <thread>

#include "validator/message_broker.h"

namespace {

TEST(MessageBrokerTest, WorkerMessagesArriveOnTheBrokersThreadInOrderAfterThePost) {
  std::vector<Messages::Type> received;
  std::vector<QThread*> threads;
  std::atomic<bool> posted{false};
  bool deliveredBeforePostReturned = false;
  const auto connection = QObject::connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal,
                                           [&](Messages::Type type) {
                                             received.push_back(type);
                                             threads.push_back(QThread::currentThread());
                                             // The flag is set only after both posts, so a
                                             // delivery from inside Post would find it still
                                             // false.
                                             deliveredBeforePostReturned |= !posted;
                                           });
  std::thread worker([&] {
    MessageBroker::Post(Messages::CurrentSequenceChanged);
    MessageBroker::Post(Messages::HistoryChanged);
    posted = true;
  });
  worker.join();
  // The worker is done, yet nothing may have arrived: delivery waits for processEvents below.
  EXPECT_TRUE(received.empty());
  QCoreApplication::processEvents();
  // The lambda holds this test's locals by reference, so it must not stay connected once they are
  // gone.
  QObject::disconnect(connection);
  EXPECT_EQ(received, (std::vector<Messages::Type>{Messages::CurrentSequenceChanged, Messages::HistoryChanged}));
  for (QThread* t : threads) EXPECT_EQ(t, QCoreApplication::instance()->thread());
  EXPECT_FALSE(deliveredBeforePostReturned);
}

TEST(MessageBrokerTest, OtherEventsAreIgnored) {
  int received = 0;
  const auto connection = QObject::connect(&MessageBroker::Instance(), &MessageBroker::sendMessageSignal,
                                           [&](Messages::Type) { ++received; });
  // The event queue owns the posted event and deletes it.
  QCoreApplication::postEvent(&MessageBroker::Instance(), new QEvent(QEvent::Type(QEvent::User + 1)));
  QCoreApplication::processEvents();
  QObject::disconnect(connection);
  EXPECT_EQ(received, 0);
}

}  // namespace
