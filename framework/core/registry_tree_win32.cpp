/*
 * Moves property trees to and from registry keys by recursion. Reading takes a key's values first,
 * then descends into each subkey with a tree of its own; writing clears the subkeys and visits the
 * items, where a nested tree starts the same write one level down. The settings functions build
 * the path under the chosen root and create the key when missing. They report only a failure to
 * get that key, not one met while items are copied.
 */
#include "framework/core/registry_tree.h"

#include <cstdint>
#include <string>

#include "framework/core/memory.h"

namespace {

constexpr DWORD kNameSize = 512;
constexpr DWORD kFirstDataSize = 512;

// A registry call's own error code as a status: -code for 1..32766.
QsaStatus RegistryStatus(LONG code) {
  if (code == ERROR_SUCCESS) return kQsaOk;
  // Access denied, code 5, becomes -5; a code outside the range becomes the general system error.
  return code > 0 && code < 32767 ? static_cast<QsaStatus>(-code) : QsaStatus{kQsaSystemError};
}

// A key opened or created for the length of a call; a given key is used
// as it is and never closed.
class KeyScope {
 public:
  KeyScope(HKEY key, const char* subKey, bool create, REGSAM access) {
    if (!subKey) {
      key_ = key;
      return;
    }
    status_ = RegistryStatus(create ? RegCreateKeyExA(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                                      nullptr, &key_, nullptr)
                                    : RegOpenKeyExA(key, subKey, 0, access, &key_));
    // Only a key that was really opened is closed later; callers check status() before they use
    // key().
    owned_ = status_ == kQsaOk;
  }
  ~KeyScope() {
    if (owned_) RegCloseKey(key_);
  }
  KeyScope(const KeyScope&) = delete;
  KeyScope& operator=(const KeyScope&) = delete;

  HKEY key() const { return key_; }
  QsaStatus status() const { return status_; }

 private:
  HKEY key_ = nullptr;
  QsaStatus status_ = kQsaOk;
  bool owned_ = false;
};

int32_t LittleEndian32(const uint8_t* b) {
  // Bytes 78 56 34 12 (hex) give 0x12345678, whatever the machine's own byte order.
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
}

int32_t BigEndian32(const uint8_t* b) {
  return static_cast<int32_t>(uint32_t{b[3]} | uint32_t{b[2]} << 8 | uint32_t{b[1]} << 16 | uint32_t{b[0]} << 24);
}

// Copies texts and 32-bit numbers into the tree and passes over values of other types. One buffer
// serves all values and is replaced when a value does not fit. The first value that cannot be
// stored ends the loop.
QsaStatus ReadValues(QsaPropertyTree* tree, HKEY key) {
  DWORD capacity = kFirstDataSize;
  auto* data = static_cast<uint8_t*>(QsaAllocMemory(capacity));
  if (!data) return kQsaOutOfMemory;
  QsaStatus status = kQsaOk;
  for (DWORD index = 0; status == kQsaOk;) {
    char name[kNameSize];
    DWORD nameLength = kNameSize;
    DWORD type = 0;
    DWORD length = capacity - 1;  // room for a terminator of strings stored without one
    LONG result = RegEnumValueA(key, index, name, &nameLength, nullptr, &type, data, &length);
    // A 600-byte value does not fit the 511 bytes first offered: length comes back as 600,
    // capacity becomes 602 and the retry offers 601.
    if (result == ERROR_MORE_DATA && length >= capacity - 1) {
      QsaFreeMemory(data);
      capacity = length + 2;
      data = static_cast<uint8_t*>(QsaAllocMemory(capacity));
      if (!data) return kQsaOutOfMemory;
      continue;  // the same index again
    }
    if (result != ERROR_SUCCESS) break;  // the end, or a name that does not fit
    if (type == REG_SZ) {
      // length is at most capacity - 1 here, so the added zero stays inside the block.
      data[length] = '\0';
      status = QsaSetStringProperty(tree, name, reinterpret_cast<const char*>(data));
    } else if ((type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN) && length == 4) {
      status = QsaSetIntegerProperty(tree, name, type == REG_DWORD ? LittleEndian32(data) : BigEndian32(data));
    }
    ++index;
  }
  QsaFreeMemory(data);
  return status;
}

QsaStatus ReadSubKeys(QsaPropertyTree* tree, HKEY key) {
  QsaStatus status = kQsaOk;
  char name[kNameSize];
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = kNameSize;
    if (RegEnumKeyExA(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (status != kQsaOk) continue;  // after a failure the rest is only enumerated
    QsaPropertyTree* sub = QsaNewPropertyTree();
    if (!sub) {
      status = kQsaOutOfMemory;
      continue;
    }
    status = QsaReadRegistryTree(sub, key, name);
    if (status == kQsaOk) status = QsaSetProperty(tree, name, kQsaPropertyTree, reinterpret_cast<QsaPropertyValue>(sub));
    // A stored tree belongs to its parent; one that failed to load or to be stored is still owned
    // here and goes with all its sub-trees.
    if (status != kQsaOk) QsaDisposePropertyTree(sub, true);
  }
  return status;
}

struct WriteContext {
  HKEY key;
};

// Visitor for QsaForEachProperty: an answer other than 0 stops the walk, so an owned block, which
// has no registry form, leaves the items after it unwritten.
QsaStatus WriteItem(void* userData, const char* name, int32_t type, QsaPropertyValue value) {
  HKEY key = static_cast<WriteContext*>(userData)->key;
  switch (type) {
    case kQsaPropertyString: {
      const char* text = reinterpret_cast<const char*>(value);
      if (!text) text = "";
      // The size counts the final zero: "abc" is stored as 4 bytes.
      return RegistryStatus(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                           static_cast<DWORD>(std::char_traits<char>::length(text) + 1)));
    }
    // Both types share one registry form, so a truth value comes back as an integer when read.
    case kQsaPropertyBool:
    case kQsaPropertyInteger: {
      const auto word = static_cast<uint32_t>(value);
      const BYTE bytes[4] = {static_cast<BYTE>(word), static_cast<BYTE>(word >> 8), static_cast<BYTE>(word >> 16),
                             static_cast<BYTE>(word >> 24)};
      return RegistryStatus(RegSetValueExA(key, name, 0, REG_DWORD, bytes, sizeof bytes));
    }
    case kQsaPropertyTree: return QsaWriteRegistryTree(reinterpret_cast<const QsaPropertyTree*>(value), key, name);
    case kQsaPropertyHidden: return kQsaOk;
    default: return kQsaAnsweredNo;
  }
}

std::string SettingsPath(const char* programName, const char* subKey) {
  std::string path = std::string("Software\\Kesa\\") + (programName ? programName : "");
  if (subKey) path += std::string("\\") + subKey;
  return path;
}

QsaStatus ReadSettings(HKEY root, QsaPropertyTree* tree, const char* programName, const char* subKey) {
  KeyScope key(root, SettingsPath(programName, subKey).c_str(), true, KEY_ALL_ACCESS);
  if (key.status() != kQsaOk) return key.status();
  QsaReadRegistryTree(tree, key.key(), nullptr);
  return kQsaOk;
}

QsaStatus WriteSettings(HKEY root, const QsaPropertyTree* tree, const char* programName, const char* subKey) {
  const std::string path = SettingsPath(programName, subKey);
  // Deleting the key itself also removes its old values, which the write below would keep. The key
  // may not exist yet, so the answer is ignored.
  QsaDeleteRegistryKey(root, path.c_str());
  KeyScope key(root, path.c_str(), true, KEY_ALL_ACCESS);
  if (key.status() != kQsaOk) return key.status();
  QsaWriteRegistryTree(tree, key.key(), nullptr);
  return kQsaOk;
}

}  // namespace

QsaStatus QsaReadRegistryTree(QsaPropertyTree* tree, HKEY key, const char* subKey) {
  if (!tree) return kQsaBadArgument;
  KeyScope scope(key, subKey, false, KEY_READ);
  if (scope.status() != kQsaOk) return scope.status();
  QsaStatus status = ReadValues(tree, scope.key());
  // Runs even when a value failed, though the first failure is the one returned. Coming second, a
  // subkey replaces a value of the same name.
  QsaStatus subKeys = ReadSubKeys(tree, scope.key());
  return status != kQsaOk ? status : subKeys;
}

QsaStatus QsaWriteRegistryTree(const QsaPropertyTree* tree, HKEY key, const char* subKey) {
  // With a sub key, that key goes with its values; without one only the subkeys go, and old values
  // that the tree does not name stay.
  QsaDeleteRegistryKey(key, subKey);
  KeyScope scope(key, subKey, true, KEY_ALL_ACCESS);
  if (scope.status() != kQsaOk) return scope.status();
  WriteContext context{scope.key()};
  return QsaForEachProperty(tree, WriteItem, &context);
}

// Works from the deepest keys upwards, because RegDeleteKeyA refuses a key that still has subkeys.
// A key that cannot be opened, such as a missing one, gives the negative system error.
QsaStatus QsaDeleteRegistryKey(HKEY key, const char* subKey) {
  QsaStatus status = kQsaOk;
  {
    KeyScope scope(key, subKey, false, KEY_ALL_ACCESS);
    if (scope.status() != kQsaOk) return scope.status();
    char name[kNameSize];
    // Each deletion moves the remaining subkeys down one place: with three that all go, index
    // stays 0 throughout.
    for (DWORD index = 0;;) {
      DWORD nameLength = kNameSize;
      if (RegEnumKeyExA(scope.key(), index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      status = QsaDeleteRegistryKey(scope.key(), name);
      if (status != kQsaOk) ++index;  // a subkey that stays keeps its place
    }
  }
  if (subKey) {
    // The inner block has closed its handle to this key before the key is deleted.
    QsaStatus deleted = RegistryStatus(RegDeleteKeyA(key, subKey));
    if (deleted != kQsaOk) return deleted;
  }
  return status;
}

QsaStatus QsaReadUserSettings(QsaPropertyTree* tree, const char* programName, const char* subKey) {
  return ReadSettings(HKEY_CURRENT_USER, tree, programName, subKey);
}

QsaStatus QsaReadMachineSettings(QsaPropertyTree* tree, const char* programName, const char* subKey) {
  return ReadSettings(HKEY_LOCAL_MACHINE, tree, programName, subKey);
}

QsaStatus QsaWriteUserSettings(const QsaPropertyTree* tree, const char* programName, const char* subKey) {
  return WriteSettings(HKEY_CURRENT_USER, tree, programName, subKey);
}

QsaStatus QsaWriteMachineSettings(const QsaPropertyTree* tree, const char* programName, const char* subKey) {
  return WriteSettings(HKEY_LOCAL_MACHINE, tree, programName, subKey);
}
