/*
 * Keeps the objects in a singly linked chain through next_ and walks it to find them and to offer
 * them events. Constructing an object appends it, destroying it unlinks it. QsaSendCommand and
 * QsaSendTimerEvent build an event and pass it to QsaDispatchEvent, which, unless the list is
 * empty, ends with a purge of the marked objects.
 */
#include "framework/core/object_list.h"

#include <vector>

#include "framework/core/messages.h"

namespace {
TQsaObject* gHead;
}  // namespace

TQsaObject::TQsaObject() {
  if (!gHead) {
    gHead = this;
    return;
  }
  TQsaObject* last = gHead;
  while (last->next_) last = last->next_;
  last->next_ = this;
}

TQsaObject::~TQsaObject() {
  if (gHead == this) {
    gHead = next_;
  } else if (gHead) {
    gHead->Unlink(this);
  }
  next_ = nullptr;
}

// Looks only at successors, so it cannot remove the object it is called on; the destructor moves
// the head itself for that reason. An unlisted object changes nothing.
void TQsaObject::Unlink(TQsaObject* object) {
  for (TQsaObject* o = this; o; o = o->next_) {
    if (o->next_ == object) {
      o->next_ = object->next_;
      object->next_ = nullptr;
      return;
    }
  }
}

TQsaObject* QsaGetFirstObject() { return gHead; }

void QsaSetFirstObject(TQsaObject* object) {
  if (!object || object == gHead) return;
  // Unlinked first so that it is not listed twice: making C the head of A, B, C gives C, A, B. An
  // unlisted object is just put in front.
  if (gHead) gHead->Unlink(object);
  object->next_ = gHead;
  gHead = object;
}

TQsaObject* QsaFindObject(const void* key) {
  for (TQsaObject* o = gHead; o; o = o->GetNext())
    if (o->IsTarget(key)) return o;
  return nullptr;
}

TQsaObject* QsaFindNextObject(const std::function<bool(TQsaObject*)>& predicate, TQsaObject* after) {
  QsaPurgeObjects();
  TQsaObject* object = gHead;
  if (after) {
    // The purge above may have released this object, so it is looked up in the list before its
    // successor is read.
    TQsaObject* listed = QsaFindObject(after);
    if (!listed) return nullptr;
    object = listed->GetNext();
  }
  for (; object; object = object->GetNext())
    if (!predicate || predicate(object)) return object;
  return nullptr;
}

QsaStatus QsaForEachObject(QsaObjectVisitor visitor, void* userData, void* data) {
  QsaStatus status = kQsaOk;
  // The successor is read after the visitor returns, so a visitor must not delete the object it is
  // given.
  for (TQsaObject* o = gHead; o && status == kQsaOk; o = o->GetNext()) status = visitor(userData, o, data);
  return status;
}

bool QsaIsCommandEnabledAnywhere(TQsaEvent* event) {
  for (TQsaObject* o = gHead; o; o = o->GetNext())
    if (o->IsTarget(event ? event->GetTarget() : nullptr) && o->IsCommandEnabled(event)) return true;
  return false;
}

QsaStatus QsaDispatchEvent(TQsaEvent* event) {
  if (!gHead) return kQsaNullRecord;
  QsaStatus result = kQsaOk;
  for (TQsaObject* current = gHead; current;) {
    if (event && !current->IsMarkedForDeletion() && current->IsTarget(event->GetTarget()))
      result = current->HandleEvent(event);
    // The handler may have removed or deleted the object: only a listed
    // object is followed further (the address is compared, not used).
    if (QsaFindObject(current) != current) break;
    if (result != kQsaOk) break;
    current = current->GetNext();
  }
  QsaPurgeObjects();
  // kQsaHandled has stopped the walk by now; to the caller it counts as success.
  return result == kQsaHandled ? QsaStatus{kQsaOk} : result;
}

QsaStatus QsaSendCommand(void* target, int32_t command, uintptr_t parameter) {
  TQsaEvent event;
  event.SetCommandEvent(target, command, parameter);
  return QsaDispatchEvent(&event);
}

QsaStatus QsaSendCommandTo(TQsaObject* object, int32_t command, uintptr_t parameter) {
  if (!object) return kQsaOk;
  TQsaEvent event;
  event.SetCommandEvent(object, command, parameter);
  return object->IsTarget(object) ? object->HandleEvent(&event) : QsaStatus{kQsaOk};
}

QsaStatus QsaSendTimerEvent() {
  TQsaEvent event;
  QsaStatus status = QsaDispatchEvent(&event);
  if (status != kQsaOk && status != kQsaCancelled) QsaShowError(status, nullptr);
  return status;
}

void QsaPurgeObjects() {
  if (!gHead) return;
  // From the end of the chain back towards the head, each object unlinks
  // and releases a marked successor; the head itself always stays.
  std::vector<TQsaObject*> chain;
  for (TQsaObject* o = gHead; o; o = o->next_) chain.push_back(o);
  // Starts at the last but one, since each object checks its successor. With A, B, C and both B
  // and C marked, B first drops C, then A drops B, so neither is visited after its release.
  for (size_t i = chain.size() - 1; i-- > 0;) {
    TQsaObject* object = chain[i];
    TQsaObject* victim = object->next_;
    if (victim && victim->IsMarkedForDeletion()) {
      object->next_ = victim->next_;
      victim->next_ = nullptr;
      victim->Release();
    }
  }
}
