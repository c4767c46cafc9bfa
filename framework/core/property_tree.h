#pragma once
// The suite's key/value document: an ordered list of named items, each a
// text, a truth value, an integer or a nested tree.  All memory comes from
// QsaAllocMemory, so trees may be handed between the suite's modules.
#include <cstddef>
#include <cstdint>

#include "framework/core/status.h"

enum : int32_t {
  kQsaPropertyString = 1,   // value: an owned zero-terminated copy
  kQsaPropertyBool = 2,     // value: 0 or 1
  kQsaPropertyInteger = 3,  // value: a signed 32-bit number
  kQsaPropertyTree = 4,     // value: a QsaPropertyTree*, freed by deep operations only
  kQsaPropertyHidden = 5,   // never written out
  kQsaPropertyBlock = 6,    // value: an owned block of QsaAllocMemory
};

// One word holding a text or tree pointer, or a number.
using QsaPropertyValue = intptr_t;

struct QsaPropertyItem {
  char* name;
  int32_t type;
  QsaPropertyValue value;
};

struct QsaPropertyTree {
  int32_t raw;       // non-zero: the text reader takes values as whole lines
  int32_t count;     // items in use
  int32_t capacity;  // item slots: 20 at creation, doubled when full
  QsaPropertyItem* items;
  // Large trees find names through this hash table of item indexes (-1 in
  // an empty slot), kept by the functions below (so names change only
  // through them); null while the tree is small.
  int32_t indexSize;
  int32_t* index;
};

QsaPropertyTree* QsaNewPropertyTree();  // null when out of memory
// Frees names, texts and owned blocks; sub-trees too when deep is set.
void QsaDisposePropertyTree(QsaPropertyTree* tree, bool deep);
void QsaSetPropertyTreeRawMode(QsaPropertyTree* tree, bool raw);

// Lookups treat a null tree as empty.
int32_t QsaFindProperty(const QsaPropertyTree* tree, const char* name);  // -1 when none
bool QsaHasProperty(const QsaPropertyTree* tree, const char* name);
int32_t QsaGetPropertyType(const QsaPropertyTree* tree, const char* name);  // 0 when missing
QsaPropertyValue QsaGetPropertyValue(const QsaPropertyTree* tree, const char* name);
int32_t QsaGetPropertyTypeAt(const QsaPropertyTree* tree, int32_t index);
const char* QsaGetPropertyNameAt(const QsaPropertyTree* tree, int32_t index);
QsaPropertyValue QsaGetPropertyValueAt(const QsaPropertyTree* tree, int32_t index);

// Adds the item or replaces its value in place (name and position kept).
// A string value is copied; an old string or owned block is freed, an old
// sub-tree is left to its owner.  20003 for a null tree or name, 21002
// when the tree cannot grow (the tree is then unchanged).
QsaStatus QsaSetProperty(QsaPropertyTree* tree, const char* name, int32_t type, QsaPropertyValue value);
QsaStatus QsaSetStringProperty(QsaPropertyTree* tree, const char* name, const char* text);
QsaStatus QsaSetBoolProperty(QsaPropertyTree* tree, const char* name, bool flag);
QsaStatus QsaSetIntegerProperty(QsaPropertyTree* tree, const char* name, int32_t value);
// Stored as a string item written with "%.18g".
QsaStatus QsaSetDoubleProperty(QsaPropertyTree* tree, const char* name, double value);
// 20202 when there is no such item; a sub-tree value loses its top level.
QsaStatus QsaRemoveProperty(QsaPropertyTree* tree, const char* name);

// Typed reads give the default for a missing or unconvertible item.
const char* QsaGetStringProperty(const QsaPropertyTree* tree, const char* name, const char* fallback);
// Copies the text of a string item (else the fallback, else an empty
// text) into a buffer of the given size, cut and always terminated.
void QsaCopyStringProperty(const QsaPropertyTree* tree, const char* name, char* buffer, size_t size,
                           const char* fallback);
int32_t QsaGetIntegerProperty(const QsaPropertyTree* tree, const char* name, int32_t fallback);
int32_t QsaGetBoolProperty(const QsaPropertyTree* tree, const char* name, int32_t fallback);
double QsaGetDoubleProperty(const QsaPropertyTree* tree, const char* name, double fallback);
// Reads a string item "[a, b, ...]" of at most 36 numbers.  count holds
// the number expected on entry and the number read on return; missing
// entries become 0.  20003 when the item is not such a text or the number
// read differs from the number expected.
QsaStatus QsaGetDoubleArrayProperty(const QsaPropertyTree* tree, const char* name, double* values,
                                    int32_t* count);

QsaPropertyTree* QsaGetSubTree(const QsaPropertyTree* tree, const char* name);
// The sub-tree of that name, or a new empty one stored under it.
QsaPropertyTree* QsaGetOrAddSubTree(QsaPropertyTree* tree, const char* name);

using QsaPropertyVisitor = QsaStatus (*)(void* userData, const char* name, int32_t type,
                                         QsaPropertyValue value);
// Visits the named items in order while the visitor answers 0; returns the
// last answer.
QsaStatus QsaForEachProperty(const QsaPropertyTree* tree, QsaPropertyVisitor visitor, void* userData);
// Copies the source's items into the destination: strings as new copies,
// sub-trees merged recursively when deep is set (skipped otherwise), owned
// blocks skipped (they cannot have two owners), other items by value.
QsaStatus QsaMergePropertyTree(const QsaPropertyTree* source, QsaPropertyTree* destination, bool deep);
