#pragma once
// The process-wide object list: every TQsaObject in creation order, with
// the main object as head.  Events are offered to the objects in order
// until one answers non-zero.  Objects that may be inside an event are
// marked rather than deleted and released by the purge that follows
// every dispatch.  User-interface thread only.
#include <cstdint>
#include <functional>

#include "framework/core/qsa_object.h"

TQsaObject* QsaGetFirstObject();
void QsaSetFirstObject(TQsaObject* object);
// The first object from the head whose IsTarget accepts the key.
TQsaObject* QsaFindObject(const void* key);
// Purges the list, then the first object after the given one (from the
// head when null) that the predicate accepts; null when the given object
// is no longer listed.  A null predicate accepts any object.
TQsaObject* QsaFindNextObject(const std::function<bool(TQsaObject*)>& predicate, TQsaObject* after);
using QsaObjectVisitor = QsaStatus (*)(void* userData, TQsaObject* object, void* data);
// Visits the objects from the head while the visitor answers 0; the last answer.
QsaStatus QsaForEachObject(QsaObjectVisitor visitor, void* userData, void* data);
// True when some object accepts the event's target and enables its command.
bool QsaIsCommandEnabledAnywhere(TQsaEvent* event);

// Offers the event to every object that accepts its target, from the head,
// until one answers non-zero, then purges.  21305 (handled) comes back as
// 0, any other answer unchanged; 2001 for an empty list.
QsaStatus QsaDispatchEvent(TQsaEvent* event);
// Dispatches a command event (kind 26) to the target (null: every object).
QsaStatus QsaSendCommand(void* target, int32_t command, uintptr_t parameter);
// Offers a command event to one object only; 0 for null or a refusing object.
QsaStatus QsaSendCommandTo(TQsaObject* object, int32_t command, uintptr_t parameter);
// Dispatches a reset event (a timer tick) to every object and shows a
// failure other than 20002.
QsaStatus QsaSendTimerEvent();
// Unlinks and releases every marked object except the head.
void QsaPurgeObjects();
