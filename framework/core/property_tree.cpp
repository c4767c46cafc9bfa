/*
 * Keeps named, typed values in insertion order, each tree in one array that doubles when full. A
 * name is looked up in QsaFindProperty, by linear search in small trees and through a hash index
 * of array positions from 32 items on. Setters end in QsaSetProperty, which copies names and
 * texts; removal closes the gap and builds the index anew, as positions shift. An item owns its
 * name and its text or block; a sub-tree is held by pointer and freed only by an explicit
 * disposal, so replacing one leaves it to the caller.
 */
#include "framework/core/property_tree.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "framework/core/memory.h"
#include "framework/platform/plain_numbers.h"
#include "framework/platform/text_utils.h"

namespace {

constexpr int32_t kFirstCapacity = 20;
constexpr int32_t kIndexedFrom = 32;  // trees of this many items get a name index
constexpr int kMaxArrayValues = 36;

// Mixes byte by byte with wrapping unsigned arithmetic. The cast keeps bytes above 127 from being
// sign-extended, so the hash does not depend on whether char is signed.
uint32_t HashName(const char* name) {
  uint32_t hash = 2166136261u;
  for (const char* p = name; *p; ++p) hash = (hash ^ static_cast<uint8_t>(*p)) * 16777619u;
  return hash;
}

// The index slot that holds the item of that name, or the empty slot where
// it would go (the table is at most half full, so one exists).
int32_t IndexSlot(const QsaPropertyTree* tree, const char* name) {
  auto slot = static_cast<int32_t>(HashName(name) % static_cast<uint32_t>(tree->indexSize));
  for (;;) {
    // Slots hold positions in items, or -1 when empty. Names that differ are stepped over,
    // wrapping from the last slot to the first.
    const int32_t item = tree->index[slot];
    if (item < 0 || std::strcmp(tree->items[item].name, name) == 0) return slot;
    slot = slot + 1 == tree->indexSize ? 0 : slot + 1;
  }
}

void IndexItem(QsaPropertyTree* tree, int32_t item) {
  const char* name = tree->items[item].name;
  if (!name) return;
  const int32_t slot = IndexSlot(tree, name);
  // The first item of a name keeps the slot, as the linear search would also find it first.
  if (tree->index[slot] < 0) tree->index[slot] = item;
}

// Builds the index afresh for the tree's capacity once it is large enough;
// without memory for it the tree falls back to the linear search.
void RebuildIndex(QsaPropertyTree* tree) {
  QsaFreeMemory(tree->index);
  tree->index = nullptr;
  tree->indexSize = 0;
  if (tree->count < kIndexedFrom) return;
  // Twice the capacity, not the count, so items can be added without a rebuild until the array
  // itself grows: capacity 40 gives 80 slots.
  const int32_t size = tree->capacity * 2;
  tree->index = static_cast<int32_t*>(QsaAllocMemory(sizeof(int32_t) * static_cast<size_t>(size)));
  if (!tree->index) return;
  tree->indexSize = size;
  for (int32_t i = 0; i < size; ++i) tree->index[i] = -1;
  for (int32_t i = 0; i < tree->count; ++i) IndexItem(tree, i);
}

// Doubles the slot array; false (tree unchanged) when it cannot.
bool Grow(QsaPropertyTree* tree) {
  // A quarter of the range, because the index takes twice the doubled capacity and that product
  // must also fit a signed 32-bit number.
  if (tree->capacity > INT32_MAX / 4) return false;
  const int32_t capacity = tree->capacity * 2;
  auto* grown = static_cast<QsaPropertyItem*>(QsaAllocMemory(sizeof(QsaPropertyItem) * static_cast<size_t>(capacity)));
  if (!grown) return false;
  QsaMoveMemory(tree->items, grown, sizeof(QsaPropertyItem) * static_cast<size_t>(tree->count));
  QsaFreeMemory(tree->items);
  tree->items = grown;
  tree->capacity = capacity;
  RebuildIndex(tree);
  return true;
}

void AppendItem(QsaPropertyTree* tree, const QsaPropertyItem& item) {
  tree->items[tree->count++] = item;
  if (tree->index) {
    IndexItem(tree, tree->count - 1);
  } else if (tree->count >= kIndexedFrom) {
    // The 32nd item brings the first index. If memory for it was short, each later append tries
    // again.
    RebuildIndex(tree);
  }
}

const QsaPropertyItem* FindItem(const QsaPropertyTree* tree, const char* name) {
  int32_t index = QsaFindProperty(tree, name);
  return index < 0 ? nullptr : &tree->items[index];
}

const char* TextOf(const QsaPropertyItem* item) {
  return item && item->type == kQsaPropertyString ? reinterpret_cast<const char*>(item->value) : nullptr;
}

// Frees what an item owns by itself: a text or a block.
void FreeOwnedValue(int32_t type, QsaPropertyValue value) {
  if (type == kQsaPropertyString || type == kQsaPropertyBlock) QsaFreeMemory(reinterpret_cast<void*>(value));
}

// Truth values and integers share the stored number; a text counts if it parses as an integer.
// Sub-trees, blocks and missing items give the fallback.
int32_t IntegerOf(const QsaPropertyItem* item, int32_t fallback) {
  if (!item) return fallback;
  switch (item->type) {
    case kQsaPropertyString: {
      int32_t value = 0;
      const char* text = TextOf(item);
      return text && QsaParseInteger(text, &value, false) ? value : fallback;
    }
    case kQsaPropertyBool:
    case kQsaPropertyInteger: return static_cast<int32_t>(item->value);
    default: return fallback;
  }
}

}  // namespace

QsaPropertyTree* QsaNewPropertyTree() {
  auto* tree = static_cast<QsaPropertyTree*>(QsaAllocMemory(sizeof(QsaPropertyTree)));
  if (!tree) return nullptr;
  tree->items = static_cast<QsaPropertyItem*>(QsaAllocMemory(sizeof(QsaPropertyItem) * kFirstCapacity));
  if (!tree->items) {
    QsaFreeMemory(tree);
    return nullptr;
  }
  tree->raw = 0;
  tree->count = 0;
  tree->capacity = kFirstCapacity;
  tree->indexSize = 0;
  tree->index = nullptr;
  return tree;
}

// With deep false the sub-trees are left alone, so someone else must still hold their pointers.
void QsaDisposePropertyTree(QsaPropertyTree* tree, bool deep) {
  if (!tree) return;
  for (int32_t i = 0; i < tree->count; ++i) {
    QsaPropertyItem& item = tree->items[i];
    QsaFreeMemory(item.name);
    if (item.type == kQsaPropertyTree) {
      if (deep) QsaDisposePropertyTree(reinterpret_cast<QsaPropertyTree*>(item.value), true);
    } else {
      FreeOwnedValue(item.type, item.value);
    }
  }
  QsaFreeMemory(tree->items);
  QsaFreeMemory(tree->index);
  QsaFreeMemory(tree);
}

void QsaSetPropertyTreeRawMode(QsaPropertyTree* tree, bool raw) {
  if (tree) tree->raw = raw ? 1 : 0;
}

int32_t QsaFindProperty(const QsaPropertyTree* tree, const char* name) {
  if (!tree || !name) return -1;
  // An empty slot holds -1, which is already the answer for a missing name.
  if (tree->index) return tree->index[IndexSlot(tree, name)];
  for (int32_t i = 0; i < tree->count; ++i) {
    const char* itemName = tree->items[i].name;
    if (itemName && std::strcmp(itemName, name) == 0) return i;
  }
  return -1;
}

bool QsaHasProperty(const QsaPropertyTree* tree, const char* name) { return QsaFindProperty(tree, name) >= 0; }

int32_t QsaGetPropertyType(const QsaPropertyTree* tree, const char* name) {
  const QsaPropertyItem* item = FindItem(tree, name);
  return item ? item->type : 0;
}

// A missing item gives 0, just as a stored 0 or false does; QsaHasProperty tells them apart.
QsaPropertyValue QsaGetPropertyValue(const QsaPropertyTree* tree, const char* name) {
  const QsaPropertyItem* item = FindItem(tree, name);
  return item ? item->value : 0;
}

int32_t QsaGetPropertyTypeAt(const QsaPropertyTree* tree, int32_t index) {
  return tree && index >= 0 && index < tree->count ? tree->items[index].type : 0;
}

const char* QsaGetPropertyNameAt(const QsaPropertyTree* tree, int32_t index) {
  return tree && index >= 0 && index < tree->count ? tree->items[index].name : nullptr;
}

QsaPropertyValue QsaGetPropertyValueAt(const QsaPropertyTree* tree, int32_t index) {
  return tree && index >= 0 && index < tree->count ? tree->items[index].value : 0;
}

// Both copies are made before an item is touched, so running out of memory leaves the items as
// they were. Only texts are copied: a block or sub-tree is stored as the pointer given, and a
// block is from then on freed by the tree.
QsaStatus QsaSetProperty(QsaPropertyTree* tree, const char* name, int32_t type, QsaPropertyValue value) {
  if (!tree || !name) return kQsaBadArgument;
  QsaPropertyValue stored = value;
  if (type == kQsaPropertyString && value) {
    stored = reinterpret_cast<QsaPropertyValue>(QsaDuplicateText(reinterpret_cast<const char*>(value)));
    if (!stored) return kQsaOutOfMemory;
  }
  int32_t index = QsaFindProperty(tree, name);
  if (index < 0) {
    char* nameCopy = QsaDuplicateText(name);
    if (!nameCopy || (tree->count == tree->capacity && !Grow(tree))) {
      QsaFreeMemory(nameCopy);
      // Differs only when a text was copied above; otherwise the value still belongs to the
      // caller.
      if (stored != value) FreeOwnedValue(kQsaPropertyString, stored);
      return kQsaOutOfMemory;
    }
    AppendItem(tree, QsaPropertyItem{nameCopy, type, stored});
    return kQsaOk;
  }
  QsaPropertyItem& item = tree->items[index];
  const int32_t oldType = item.type;
  const QsaPropertyValue oldValue = item.value;
  item.type = type;
  item.value = stored;
  // Freed last, so that a string item can be set from its own text.
  FreeOwnedValue(oldType, oldValue);
  return kQsaOk;
}

QsaStatus QsaSetStringProperty(QsaPropertyTree* tree, const char* name, const char* text) {
  return QsaSetProperty(tree, name, kQsaPropertyString, reinterpret_cast<QsaPropertyValue>(text));
}

QsaStatus QsaSetBoolProperty(QsaPropertyTree* tree, const char* name, bool flag) {
  return QsaSetProperty(tree, name, kQsaPropertyBool, flag ? 1 : 0);
}

QsaStatus QsaSetIntegerProperty(QsaPropertyTree* tree, const char* name, int32_t value) {
  return QsaSetProperty(tree, name, kQsaPropertyInteger, value);
}

QsaStatus QsaSetDoubleProperty(QsaPropertyTree* tree, const char* name, double value) {
  // A double is kept as a text; the temporary lives until the call returns, by which time it has
  // been copied.
  return QsaSetStringProperty(tree, name, QsaPlainNumberText(value, 18).c_str());
}

QsaStatus QsaRemoveProperty(QsaPropertyTree* tree, const char* name) {
  int32_t index = QsaFindProperty(tree, name);
  if (index < 0) return kQsaPropertyMissing;
  QsaPropertyItem& item = tree->items[index];
  QsaFreeMemory(item.name);
  if (item.type == kQsaPropertyTree) {
    QsaDisposePropertyTree(reinterpret_cast<QsaPropertyTree*>(item.value), false);
  } else {
    FreeOwnedValue(item.type, item.value);
  }
  QsaMoveMemory(&tree->items[index + 1], &tree->items[index],
                sizeof(QsaPropertyItem) * static_cast<size_t>(tree->count - index - 1));
  --tree->count;
  // Later items now sit one place lower, so the old positions are wrong. Below 32 items the index
  // goes away.
  RebuildIndex(tree);
  return kQsaOk;
}

// The text returned is the item's own and dies when the item is set again or removed. A string
// item holding null gives null, not the fallback.
const char* QsaGetStringProperty(const QsaPropertyTree* tree, const char* name, const char* fallback) {
  const QsaPropertyItem* item = FindItem(tree, name);
  return item && item->type == kQsaPropertyString ? TextOf(item) : fallback;
}

void QsaCopyStringProperty(const QsaPropertyTree* tree, const char* name, char* buffer, size_t size,
                           const char* fallback) {
  if (!buffer || size == 0) return;
  const char* text = TextOf(FindItem(tree, name));
  if (!text) text = fallback ? fallback : "";
  size_t n = std::strlen(text);
  // Cuts to fit: "hello" in a 4-byte buffer becomes "hel".
  if (n >= size) n = size - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

int32_t QsaGetIntegerProperty(const QsaPropertyTree* tree, const char* name, int32_t fallback) {
  return IntegerOf(FindItem(tree, name), fallback);
}

// Other texts go on to IntegerOf: "7" gives 7 and "maybe" the fallback. The result can therefore
// be other than 0 and 1.
int32_t QsaGetBoolProperty(const QsaPropertyTree* tree, const char* name, int32_t fallback) {
  const QsaPropertyItem* item = FindItem(tree, name);
  if (const char* text = TextOf(item)) {
    if (QsaEqualStringsIgnoreCase(text, "true") || QsaEqualStringsIgnoreCase(text, "yes") ||
        std::strcmp(text, "1") == 0)
      return 1;
    if (QsaEqualStringsIgnoreCase(text, "false") || QsaEqualStringsIgnoreCase(text, "no") ||
        std::strcmp(text, "0") == 0)
      return 0;
  }
  return IntegerOf(item, fallback);
}

double QsaGetDoubleProperty(const QsaPropertyTree* tree, const char* name, double fallback) {
  const char* text = TextOf(FindItem(tree, name));
  double value = 0;
  return QsaReadPlainNumber(text, &value) ? value : fallback;
}

// *count goes in as the number of values expected and comes out as the number read. For "[1,2,3]"
// with 4 expected, values becomes 1, 2, 3, 0, *count becomes 3 and the status is kQsaBadArgument.
// No more than 36 numbers are read.
QsaStatus QsaGetDoubleArrayProperty(const QsaPropertyTree* tree, const char* name, double* values,
                                    int32_t* count) {
  const int32_t expected = *count;
  double read[kMaxArrayValues];
  int n = 0;
  const char* text = TextOf(FindItem(tree, name));
  if (text) {
    // "[" then numbers separated by a comma and optional white space.
    const char* p = text;
    if (*p == '[' && QsaReadPlainNumber(p + 1, &read[0], &p)) {
      n = 1;
      while (n < kMaxArrayValues && *p == ',' && QsaReadPlainNumber(p + 1, &read[n], &p)) ++n;
    }
  }
  for (int32_t i = 0; i < expected; ++i) values[i] = i < n ? read[i] : 0.0;
  *count = n;
  return text && n == expected ? kQsaOk : kQsaBadArgument;
}

QsaPropertyTree* QsaGetSubTree(const QsaPropertyTree* tree, const char* name) {
  const QsaPropertyItem* item = FindItem(tree, name);
  return item && item->type == kQsaPropertyTree ? reinterpret_cast<QsaPropertyTree*>(item->value) : nullptr;
}

QsaPropertyTree* QsaGetOrAddSubTree(QsaPropertyTree* tree, const char* name) {
  if (QsaPropertyTree* existing = QsaGetSubTree(tree, name)) return existing;
  // An item of that name that is no sub-tree gets replaced. The tree holds the new sub-tree, so
  // the caller does not dispose of it.
  QsaPropertyTree* added = QsaNewPropertyTree();
  if (added && QsaSetProperty(tree, name, kQsaPropertyTree, reinterpret_cast<QsaPropertyValue>(added)) != kQsaOk) {
    // It never got into the tree, so nothing else would free it.
    QsaDisposePropertyTree(added, false);
    return nullptr;
  }
  return added;
}

// Stops at the first status other than kQsaOk and returns it. A visitor that removes the current
// item makes the loop pass over the one that moves into its place.
QsaStatus QsaForEachProperty(const QsaPropertyTree* tree, QsaPropertyVisitor visitor, void* userData) {
  if (!tree) return kQsaOk;
  QsaStatus status = kQsaOk;
  for (int32_t i = 0; i < tree->count && status == kQsaOk; ++i) {
    const QsaPropertyItem& item = tree->items[i];
    if (item.name) status = visitor(userData, item.name, item.type, item.value);
  }
  return status;
}

QsaStatus QsaMergePropertyTree(const QsaPropertyTree* source, QsaPropertyTree* destination, bool deep) {
  if (!source) return kQsaOk;
  if (!destination) return kQsaBadArgument;
  QsaStatus status = kQsaOk;
  bool copyFailed = false;
  for (int32_t i = 0; i < source->count; ++i) {
    const QsaPropertyItem& item = source->items[i];
    // Copying a block's pointer would give it two owners, each freeing it.
    if (!item.name || item.type == kQsaPropertyBlock) continue;
    if (item.type == kQsaPropertyTree) {
      if (!deep) continue;
      QsaPropertyTree* target = QsaGetOrAddSubTree(destination, item.name);
      status = kQsaOutOfMemory;
      // Merges into the destination's own sub-tree, so the two trees do not share one.
      if (target) status = QsaMergePropertyTree(reinterpret_cast<const QsaPropertyTree*>(item.value), target, true);
    } else if (!copyFailed) {
      status = QsaSetProperty(destination, item.name, item.type, item.value);
      copyFailed = status != kQsaOk;
    }
  }
  return status;
}
