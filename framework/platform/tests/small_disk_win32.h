#pragma once
// Windows tree's tests: a disk of its own that a test fills up, other than
// the temporary folder's.  A small file system (the host's tmpfs, mounted
// by the host as the test's user, root in CI) in a new folder of the
// host's /tmp, reached through drive Z:, or over a folder of the test's
// own (whose files it hides meanwhile: only in a session of the test's
// own); unmounted (and a new folder removed) with the object.
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/platform/tests/host_commands_win32.h"
#include "framework/platform/tests/temp_names.h"

class SmallDisk {
 public:
  // over: the Windows path of an existing folder to mount the disk on
  // (empty: a new folder).
  explicit SmallDisk(uint64_t bytes, const std::string& over = "") : bytes_(bytes), over_(!over.empty()) {
    const std::string answer = temp_names::UniqueTempPath("small_disk.txt");
    DeleteFileA(answer.c_str());
    const std::string folder = over_ ? "d='" + host_commands::HostPath(over) + "'" : "d=$(mktemp -d /tmp/small-disk.XXXXXX)";
    host_commands::RunOnHost(folder + " && mount -t tmpfs -o size=" + std::to_string(bytes) +
                             " tmpfs \"$d\" && printf %s \"$d\" > '" + host_commands::HostPath(answer) + "'");
    std::ifstream in(answer, std::ios::binary);
    host_ = std::string((std::istreambuf_iterator<char>(in)), {});
    in.close();
    DeleteFileA(answer.c_str());
    if (!host_.empty()) folder_ = over_ ? over : host_commands::WindowsPath(host_);
    while (!folder_.empty() && (folder_.back() == '\\' || folder_.back() == '/')) folder_.pop_back();
  }
  ~SmallDisk() {
    if (!host_.empty()) host_commands::RunOnHost("umount '" + host_ + "'" + (over_ ? "" : " && rmdir '" + host_ + "'"));
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // True once the folder is the small file system (mounting needs root).
  bool IsMounted() const {
    ULARGE_INTEGER free{}, total{}, totalFree{};
    return !folder_.empty() && GetDiskFreeSpaceExA((folder_ + "\\").c_str(), &free, &total, &totalFree) &&
           total.QuadPart <= bytes_;
  }
  // The folder, with no separator at its end.
  const std::string& Folder() const { return folder_; }
  std::string In(const std::string& name) const { return folder_ + "\\" + name; }

  // A file "filler" that leaves `room` bytes (whole pages) free.
  bool FillUpTo(uint64_t room) const {
    ULARGE_INTEGER free{}, total{}, totalFree{};
    if (!GetDiskFreeSpaceExA((folder_ + "\\").c_str(), &free, &total, &totalFree) || free.QuadPart < room)
      return false;
    std::ofstream(In("filler"), std::ios::binary) << std::string(size_t(free.QuadPart - room), 'f');
    return GetDiskFreeSpaceExA((folder_ + "\\").c_str(), &free, &total, &totalFree) && free.QuadPart == room;
  }

 private:
  uint64_t bytes_;
  bool over_;
  std::string host_, folder_;
};
