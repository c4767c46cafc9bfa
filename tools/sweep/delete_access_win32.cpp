#include "tools/sweep/delete_access_win32.h"

#include "tools/sweep/machine_key_win32.h"

namespace {

// What the administrators get on a key that is to be deleted: enough to
// walk and delete its tree and to put its old access list back.
constexpr DWORD kDeleteRights = DELETE | KEY_READ | WRITE_DAC;

bool ReadAccessList(HKEY key, std::vector<BYTE>* descriptor) {
  DWORD size = 0;
  if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size) != ERROR_INSUFFICIENT_BUFFER) return false;
  descriptor->assign(size, 0);
  return RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor->data(), &size) == ERROR_SUCCESS;
}

LONG WriteAccessList(HKEY key, PSECURITY_DESCRIPTOR descriptor) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
  if (GetSecurityDescriptorControl(descriptor, &control, &revision))
    what |= (control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION;
  return RegSetKeySecurity(key, what, descriptor);
}

// One allowing entry for BUILTIN\Administrators, not inherited by subkeys.
bool WriteAdministratorsList(HKEY key) {
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                0, 0, &administrators))
    return false;
  DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(administrators);
  std::vector<BYTE> aclBytes(aclSize);
  auto* acl = reinterpret_cast<ACL*>(aclBytes.data());
  SECURITY_DESCRIPTOR descriptor;
  bool written = InitializeAcl(acl, aclSize, ACL_REVISION) &&
                 AddAccessAllowedAce(acl, ACL_REVISION, kDeleteRights, administrators) &&
                 InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                 SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
                 SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) &&
                 WriteAccessList(key, &descriptor) == ERROR_SUCCESS;
  FreeSid(administrators);
  return written;
}

}  // namespace

bool DeleteAccess::Grant(const std::string& path) { return GrantKey(path); }

// The key first, so that a key that forbids listing its subkeys can be
// listed once it is granted; then its subkeys.
bool DeleteAccess::GrantKey(const std::string& path) {
  MachineKey key;
  if (key.Open(path, READ_CONTROL | WRITE_DAC) != ERROR_SUCCESS) return false;
  SavedList saved{path, {}};
  if (!ReadAccessList(key.Handle(), &saved.descriptor)) return false;
  if (!WriteAdministratorsList(key.Handle())) return false;
  saved_.push_back(std::move(saved));
  MachineKey list;
  if (list.Open(path, KEY_ENUMERATE_SUB_KEYS) != ERROR_SUCCESS) return false;
  bool granted = true;
  for (const std::string& name : list.SubkeyNames()) granted = GrantKey(path + "\\" + name) && granted;
  return granted;
}

bool DeleteAccess::Restore() {
  bool restored = true;
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    MachineKey key;
    LONG result = key.Open(it->path, WRITE_DAC);
    if (result == ERROR_FILE_NOT_FOUND) continue;
    restored = result == ERROR_SUCCESS && WriteAccessList(key.Handle(), it->descriptor.data()) == ERROR_SUCCESS &&
               restored;
  }
  saved_.clear();
  return restored;
}
