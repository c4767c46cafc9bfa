#pragma once
// The one way worker threads reach the windows: a message posted from any
// thread is re-emitted as sendMessageSignal on the thread that created the
// broker (the user-interface thread), later than the post.
#include <QEvent>
#include <QObject>
#include <memory>

namespace Messages {
enum Type {
  ReferenceFileChanged = 0,
  ShowColor = 1,
  CurrentSequenceChanged = 2,
  HistoryChanged = 3,
  DeviceChanged = 4,
  MeasurementFinished = 5,
  // The run has read the colour shown: the measure window confirms that the
  // screen still shows it (Model::AcknowledgeColor) or stops the run.
  ColorMeasured = 6
};
}  // namespace Messages

Q_DECLARE_METATYPE(Messages::Type)

class MessageBrokerEvent : public QEvent {
 public:
  static constexpr QEvent::Type kEventType = QEvent::User;
  explicit MessageBrokerEvent(Messages::Type type) : QEvent(kEventType), type_(type) {}
  Messages::Type GetType() const { return type_; }

 private:
  Messages::Type type_;
};

class MessageBroker : public QObject {
  Q_OBJECT
 public:
  // The single broker; the first call creates it on the calling thread.
  static MessageBroker& Instance();
  // Queues the message; returns at once.  Callable from any thread.
  static void Post(Messages::Type type);

 signals:
  void sendMessageSignal(Messages::Type type);

 protected:
  void customEvent(QEvent* event) override;

 private:
  MessageBroker() = default;
};
