/*
 * Post queues each message as an event for the one broker; when the broker's thread runs its event
 * loop, customEvent unwraps it and emits the signal.
 */
#include "validator/message_broker.h"

#include <QCoreApplication>
#include <mutex>

MessageBroker& MessageBroker::Instance() {
  static std::once_flag once;
  static std::shared_ptr<MessageBroker> broker;
  std::call_once(once, [] {
    // A queued connection can carry the type only once it is registered.
    qRegisterMetaType<Messages::Type>("Messages::Type");
    broker.reset(new MessageBroker);
  });
  return *broker;
}

void MessageBroker::Post(Messages::Type type) {
  QCoreApplication::postEvent(&Instance(), new MessageBrokerEvent(type));
}

void MessageBroker::customEvent(QEvent* event) {
  if (event->type() == MessageBrokerEvent::kEventType)
    emit sendMessageSignal(static_cast<MessageBrokerEvent*>(event)->GetType());
}
