/*
 * Keeps registered components in a singly linked list and answers every query by walking it from
 * the head. New nodes go in at the head, so walks meet the newest first. The manager owns its
 * nodes, taken from QsaAllocMemory and given back in the destructor, but not the texts they point
 * to. The free functions work on the one process-wide manager.
 */
#include "framework/core/components.h"

#include <cstring>
#include <new>

#include "framework/core/memory.h"
#include "framework/core/same_text.h"

ComponentManager::~ComponentManager() {
  while (head_) {
    Node* next = head_->next;
    QsaFreeMemory(head_);
    head_ = next;
  }
}

QsaStatus ComponentManager::Register(const char* name, const char* category, QsaComponentGetter getter) {
  for (Node* node = head_; node; node = node->next) {
    // A known name is updated in place, so its node keeps its position in the list.
    if (QsaSameText(node->name, name)) {
      node->category = category;
      node->getter = getter;
      return kQsaOk;
    }
  }
  auto* node = static_cast<Node*>(QsaAllocMemory(sizeof(Node)));
  if (!node) return kQsaOutOfMemory;
  *node = Node{head_, name, category, getter};
  head_ = node;
  return kQsaOk;
}

QsaStatus ComponentManager::ForEach(const char* category, QsaComponentVisitor visitor, void* userData) {
  QsaStatus status = kQsaOk;
  // The first non-zero answer ends the walk. A component the visitor registers goes in at the head
  // and is not met in this walk.
  for (Node* node = head_; node && status == kQsaOk; node = node->next) {
    if (category && !QsaSameText(node->category, category)) continue;
    status = visitor(userData, node->name, node->category);
  }
  return status;
}

// The getter runs anew at each call. Null can mean an unknown name, a component without getter, or
// the getter's own answer.
void* ComponentManager::Find(const char* name) {
  for (Node* node = head_; node; node = node->next)
    if (QsaSameText(node->name, name)) return node->getter ? node->getter(name) : nullptr;
  return nullptr;
}

int32_t ComponentManager::Count(const char* category) {
  int32_t count = 0;
  for (Node* node = head_; node; node = node->next)
    if (!category || !node->category || QsaSameText(node->category, category)) ++count;
  return count;
}

const char* ComponentManager::GetNameAt(const char* category, int32_t index) {
  if (index < 0) return nullptr;
  for (Node* node = head_; node; node = node->next) {
    // This must skip the same nodes as Count, so that indexes 0 to Count - 1 each find a node.
    if (category && node->category && !QsaSameText(node->category, category)) continue;
    if (index-- == 0) return node->name;
  }
  return nullptr;
}

ComponentManager* QsaGetComponentManager() {
  // Made on first use and kept for the life of the process.
  static ComponentManager* manager = new (std::nothrow) ComponentManager;
  // The static is initialised once, so a failed allocation stays null; the functions below test
  // for that.
  return manager;
}

QsaStatus QsaRegisterComponent(const char* name, const char* category, QsaComponentGetter getter) {
  ComponentManager* manager = QsaGetComponentManager();
  if (!manager) return kQsaOutOfMemory;
  return manager->Register(name, category, getter);
}

void* QsaFindComponent(const char* name) {
  ComponentManager* manager = QsaGetComponentManager();
  return manager ? manager->Find(name) : nullptr;
}
