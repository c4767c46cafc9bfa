#pragma once
// The class chain of every user-interface object of a framework program:
// TBasicObject (reference count) > TCommandObject (commands) >
// TQsaElement (name and event routing) > TQsaObject (member of the
// process-wide object list, see object_list.h).
#include <cstdint>
#include <type_traits>

#include "framework/core/qsa_event.h"
#include "framework/core/status.h"

// The shared disposal of the classes outside this chain whose Dispose
// operation follows their destructor (colour and picture handles, mapped
// colour objects, devices): a null object is ignored, else it is deleted
// through its virtual destructor.
template <typename T>
void QsaDisposeObject(T* object) {
  static_assert(std::has_virtual_destructor<T>::value, "disposed through the virtual destructor");
  delete object;
}

class TBasicObject {
 public:
  TBasicObject() = default;
  TBasicObject(const TBasicObject&) = delete;
  TBasicObject& operator=(const TBasicObject&) = delete;
  virtual ~TBasicObject() = default;

  virtual int32_t AddRef() { return ++refCount_; }
  // The references beyond the creator's: count - 1.
  virtual int32_t GetExtraRefCount() { return refCount_ - 1; }
  // Count 1: deletes the object and answers 0; above 1: the new count;
  // 0: answers 0 and does nothing.
  virtual int32_t Release();

 private:
  int32_t refCount_ = 1;
};

class TCommandObject : public TBasicObject {
 public:
  // True when IsCommandEnabled accepts a reset event carrying the command.
  virtual bool CanDoCommand(int32_t command);
  // HandleCommand with a reset event (kind 0) carrying command and parameter.
  virtual QsaStatus DoCommand(int32_t command, uintptr_t parameter);
  virtual QsaStatus HandleCommand(TQsaEvent* event, int32_t command) { return kQsaOk; }
  virtual bool IsCommandEnabled(TQsaEvent* event) { return false; }
};

class TQsaElement : public TCommandObject {
 public:
  ~TQsaElement() override;

  // Replaces the name by a copy of the text (null clears it).
  void SetName(const char* text);
  const char* GetElementName() const { return name_; }

  // True for a null key and for this object; subclasses accept more keys
  // (a dialog its window handle, a menu its menu record).
  virtual bool IsTarget(const void* key) { return key == nullptr || key == this; }
  // Routes the event by its kind to the handlers below.
  virtual QsaStatus HandleEvent(TQsaEvent* event);

  virtual QsaStatus OnDropFiles(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnTimer(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnMouseMove(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnMouseDown(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnMouseUp(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnKeyDown(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnKeyUp(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnDraw(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnActivate(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnDeactivate(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnAppActivate(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnAppDeactivate(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnMenuCommand(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnEventKind23(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnEventKind29(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnInit(TQsaEvent* event) { return kQsaOk; }
  virtual QsaStatus OnScroll(TQsaEvent* event) { return kQsaScrollBase; }

 private:
  char* name_ = nullptr;
};

class TQsaObject : public TQsaElement {
 public:
  // Joins the end of the object list (an empty list gets it as head).
  TQsaObject();
  // Leaves the list; a destroyed head is replaced by its next object.
  ~TQsaObject() override;

  TQsaObject* GetNext() const { return next_; }
  // Removes the object from the chain that follows this one.
  void Unlink(TQsaObject* object);

  // A marked object gets no events and is released at the next purge.
  void MarkForDeletion() { deletionMark_ = 1; }
  bool IsMarkedForDeletion() const { return deletionMark_ != 0; }

 private:
  friend void QsaSetFirstObject(TQsaObject* object);
  friend void QsaPurgeObjects();
  TQsaObject* next_ = nullptr;
  int32_t deletionMark_ = 0;
};
