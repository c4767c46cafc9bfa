/*
 * Widens the access lists of a registry key tree so that it can be deleted, and can undo this.
 * Each key passes through the same steps: read its list, record it in the registry, write the
 * widened list, remember the old one in saved_. After that the caller ends with Restore, which
 * puts the old lists back, or with Forget, which just clears the record. RestoreRecordedAccess
 * works from the registry record alone, so it can finish the job for a process that ended in
 * between.
 */
#include "tools/sweep/delete_access_win32.h"

#include "tools/sweep/machine_key_win32.h"

const char kAccessRecordKey[] = "SOFTWARE\\Norvane\\Vxsweep\\AccessToRestore";

namespace {

// What the administrators get on a key that is to be deleted: enough to
// walk and delete its tree and to put its old access list back.
constexpr DWORD kDeleteRights = DELETE | KEY_READ | WRITE_DAC;

// The first call passes no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER, which
// yields the size for the second; another result means there is no list to work with.
bool ReadAccessList(HKEY key, std::vector<BYTE>* descriptor) {
  DWORD size = 0;
  if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size) != ERROR_INSUFFICIENT_BUFFER) return false;
  descriptor->assign(size, 0);
  return RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor->data(), &size) == ERROR_SUCCESS;
}

// Passes on the descriptor's protected state along with its entries, so that a list shut off from
// inheritance is written back as such and an inheriting one as inheriting.
LONG WriteAccessList(HKEY key, PSECURITY_DESCRIPTOR descriptor) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
  if (GetSecurityDescriptorControl(descriptor, &control, &revision))
    what |= (control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION;
  return RegSetKeySecurity(key, what, descriptor);
}

// The old list's entries behind one allowing entry for BUILTIN\Administrators
// (not inherited by subkeys); a key without a list keeps having none.
bool BuildWidenedList(const std::vector<BYTE>& old, PSID administrators, std::vector<BYTE>* aclBytes) {
  BOOL present = FALSE, defaulted = FALSE;
  ACL* oldAcl = nullptr;
  auto* descriptor = const_cast<BYTE*>(old.data());
  if (!GetSecurityDescriptorDacl(descriptor, &present, &oldAcl, &defaulted)) return false;
  if (!present || !oldAcl) return false;  // no list: nothing forbids
  ACL_SIZE_INFORMATION sizes{};
  if (!GetAclInformation(oldAcl, &sizes, sizeof sizes, AclSizeInformation)) return false;
  // ACCESS_ALLOWED_ACE already holds the first 4 bytes of the SID, so the sum is slightly
  // generous: for the 16-byte administrators SID the new entry takes 24 bytes and 12 + 16 = 28 are
  // reserved.
  const DWORD size = sizes.AclBytesInUse + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(administrators);
  aclBytes->assign(size, 0);
  auto* acl = reinterpret_cast<ACL*>(aclBytes->data());
  if (!InitializeAcl(acl, size, ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, kDeleteRights, administrators))
    return false;
  // MAXDWORD appends, so the old entries keep their order behind the new one. One entry that
  // cannot be copied fails the whole list, so no key is given a list that lacks an old entry.
  for (DWORD i = 0; i < sizes.AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(oldAcl, i, &ace) ||
        !AddAce(acl, ACL_REVISION, MAXDWORD, ace, reinterpret_cast<ACE_HEADER*>(ace)->AceSize))
      return false;
  }
  return true;
}

bool WriteWidenedList(HKEY key, const std::vector<BYTE>& old) {
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                0, 0, &administrators))
    return false;
  std::vector<BYTE> aclBytes;
  SECURITY_DESCRIPTOR descriptor;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  // Each step needs the one before it, and the chain stops at the first failure, before the key is
  // touched. The descriptor merely points into aclBytes, which must therefore live until the list
  // is written.
  bool written = BuildWidenedList(old, administrators, &aclBytes) &&
                 GetSecurityDescriptorControl(const_cast<BYTE*>(old.data()), &control, &revision) &&
                 InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                 SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<ACL*>(aclBytes.data()), FALSE) &&
                 SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, control & SE_DACL_PROTECTED) &&
                 WriteAccessList(key, &descriptor) == ERROR_SUCCESS;
  FreeSid(administrators);
  return written;
}

bool RecordList(const std::string& path, const std::vector<BYTE>& descriptor) {
  HKEY record = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kAccessRecordKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &record,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const LONG result = RegSetValueExA(record, path.c_str(), 0, REG_BINARY, descriptor.data(), DWORD(descriptor.size()));
  RegCloseKey(record);
  return result == ERROR_SUCCESS;
}

void ForgetList(const std::string& path) {
  HKEY record = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAccessRecordKey, 0, KEY_SET_VALUE, &record) != ERROR_SUCCESS) return;
  RegDeleteValueA(record, path.c_str());
  RegCloseKey(record);
}

// Puts the list back on the key; a key that is gone needs none.
bool PutBack(const std::string& path, const std::vector<BYTE>& descriptor) {
  MachineKey key;
  const LONG result = key.Open(path, WRITE_DAC);
  if (result == ERROR_FILE_NOT_FOUND) return true;
  return result == ERROR_SUCCESS && WriteAccessList(key.Handle(), const_cast<BYTE*>(descriptor.data())) == ERROR_SUCCESS;
}

}  // namespace

bool DeleteAccess::Grant(const std::string& path) { return GrantKey(path); }

// The key first, so that a key that forbids listing its subkeys can be
// listed once it is granted; then its subkeys.  The old list is recorded
// before it is changed.
bool DeleteAccess::GrantKey(const std::string& path) {
  MachineKey key;
  // READ_CONTROL is for reading the old list, WRITE_DAC for replacing it.
  if (key.Open(path, READ_CONTROL | WRITE_DAC) != ERROR_SUCCESS) return false;
  SavedList saved{path, {}};
  if (!ReadAccessList(key.Handle(), &saved.descriptor) || !RecordList(path, saved.descriptor)) return false;
  if (!WriteWidenedList(key.Handle(), saved.descriptor)) {
    // The widened list was not written, so the record made just above is taken out again.
    ForgetList(path);
    return false;
  }
  // Remembered only once the key's list has changed, so Restore deals with just the keys that were
  // widened.
  saved_.push_back(std::move(saved));
  // Rights are fixed when a handle is opened, and the first handle cannot enumerate. A second open
  // is checked against the widened list.
  MachineKey list;
  if (list.Open(path, KEY_ENUMERATE_SUB_KEYS) != ERROR_SUCCESS) return false;
  bool granted = true;
  // The call stands before the &&, so the remaining subkeys are still granted after one has
  // failed.
  for (const std::string& name : list.SubkeyNames()) granted = GrantKey(path + "\\" + name) && granted;
  return granted;
}

bool DeleteAccess::Restore() {
  bool restored = true;
  // Parents were saved before their subkeys, so going backwards turns A, A\B, A\B\C into A\B\C,
  // A\B, A. A key that fails keeps its record for RestoreRecordedAccess.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (PutBack(it->path, it->descriptor))
      ForgetList(it->path);
    else
      restored = false;
  }
  saved_.clear();
  return restored;
}

void DeleteAccess::Forget() {
  for (const SavedList& saved : saved_) ForgetList(saved.path);
  saved_.clear();
}

bool RestoreRecordedAccess() {
  MachineKey record;
  if (record.Open(kAccessRecordKey, KEY_QUERY_VALUE) != ERROR_SUCCESS) return true;
  bool restored = true;
  for (const std::string& path : record.ValueNames()) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(record.Handle(), path.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) continue;
    std::vector<BYTE> descriptor(size);
    // The bytes come from the registry, so their type and form are checked before they go onto a
    // key. An entry that fails a check stays recorded and makes the result false.
    if (type == REG_BINARY &&
        RegQueryValueExA(record.Handle(), path.c_str(), nullptr, nullptr, descriptor.data(), &size) == ERROR_SUCCESS &&
        IsValidSecurityDescriptor(descriptor.data()) && PutBack(path, descriptor))
      ForgetList(path);
    else
      restored = false;
  }
  return restored;
}
