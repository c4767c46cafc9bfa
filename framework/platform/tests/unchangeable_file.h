#pragma once
// A file or folder that the system marks unchangeable (Linux's immutable
// flag: no program, the owner's included, may change, replace or delete
// it; a folder so marked takes no new file) for the life of the object.
// Marked only growing (the append-only flag), a folder takes new files but
// lets none be replaced, renamed or deleted.  Root only; under Wine the
// host marks it.
#include <string>

#ifdef _WIN32
#include "framework/platform/tests/host_commands_win32.h"
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

class UnchangeableFile {
 public:
  enum Kind { kUnchangeable, kOnlyGrowing };
  explicit UnchangeableFile(const std::string& path, Kind kind = kUnchangeable) : path_(path), kind_(kind) {
    Mark(true);
  }
  ~UnchangeableFile() { Mark(false); }
  UnchangeableFile(const UnchangeableFile&) = delete;
  UnchangeableFile& operator=(const UnchangeableFile&) = delete;

 private:
  void Mark(bool on) const {
#ifdef _WIN32
    const std::string flag = kind_ == kUnchangeable ? "i '" : "a '";
    host_commands::RunOnHost(std::string("chattr ") + (on ? "+" : "-") + flag + host_commands::HostPath(path_) + "'");
#else
    const int file = open(path_.c_str(), O_RDONLY);
    int flags = 0;
    if (file >= 0 && ioctl(file, FS_IOC_GETFLAGS, &flags) == 0) {
      const int flag = kind_ == kUnchangeable ? FS_IMMUTABLE_FL : FS_APPEND_FL;
      flags = on ? flags | flag : flags & ~flag;
      ioctl(file, FS_IOC_SETFLAGS, &flags);
    }
    if (file >= 0) close(file);
#endif
  }
  std::string path_;
  Kind kind_;
};
