#pragma once
// Named components that plug-ins and the program exchange: a plug-in
// registers, say, "CXFInterface"; the program registers its log table
// "theLogInfo".  Names are compared exactly; the name and category texts
// are not copied and must live as long as the process.
#include <cstdint>

#include "framework/core/status.h"

using QsaComponentGetter = void* (*)(const char* name);
using QsaComponentVisitor = QsaStatus (*)(void* userData, const char* name, const char* category);

class ComponentManager {
 public:
  ComponentManager() = default;
  ComponentManager(const ComponentManager&) = delete;
  ComponentManager& operator=(const ComponentManager&) = delete;
  virtual ~ComponentManager();

  // Replaces category and getter of an existing name, else adds the
  // component at the front; 21002 when no node can be had.
  virtual QsaStatus Register(const char* name, const char* category, QsaComponentGetter getter);
  // Visits the components of the category (all for null; components
  // without category are skipped for a given one) while the visitor
  // answers 0; the last answer.
  virtual QsaStatus ForEach(const char* category, QsaComponentVisitor visitor, void* userData);
  // The getter's answer for the name; null when it is not registered.
  virtual void* Find(const char* name);
  // Components of the category; those without category count for any
  // category, all count for null.
  virtual int32_t Count(const char* category);
  // The index-th of the components Count counts, newest first; null out of range.
  virtual const char* GetNameAt(const char* category, int32_t index);

 private:
  struct Node {
    Node* next;
    const char* name;
    const char* category;
    QsaComponentGetter getter;
  };
  Node* head_ = nullptr;
};

// The process-wide manager, made on first use; null when it cannot be made.
ComponentManager* QsaGetComponentManager();
QsaStatus QsaRegisterComponent(const char* name, const char* category, QsaComponentGetter getter);
void* QsaFindComponent(const char* name);
