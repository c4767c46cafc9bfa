// Platform-independent handles for files and folders.  A File names a file
// by an absolute path; a Directory names a folder, given or well known, and
// lists or creates what lies below it.  Each handle shares its
// implementation through a SmartPointer, so copies are cheap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "metrics/utilities/date_time.h"
#include "metrics/utilities/smart_pointer.h"

namespace Norvane {
namespace Utilities {
namespace FileSystem {

enum DirectoryKind : std::int32_t {
  CurrentDirectory = 0,
  ProgramDirectory = 1,
  WindowsDirectory = 2,
  GivenPath = 3,
  Drives = 4
};

class File;

class Directory {
 public:
  class Impl {
   public:
    virtual ~Impl() = default;
    virtual std::string GetName() const = 0;
    virtual std::string GetPath() const = 0;
    virtual Directory GetParent() const = 0;
    virtual void CreateSubDirectory(const std::string& relativePath) const = 0;
    virtual std::vector<Directory> GetSubDirectories(const std::string& pattern) const = 0;
    virtual std::vector<File> GetFiles(const std::string& pattern) const = 0;
  };

  // A GivenPath folder that does not exist throws
  // ResourceNotAvailableException.
  explicit Directory(DirectoryKind kind, const std::string& path = std::string());
  virtual ~Directory() = default;

  // The folder's path with "/" separators.
  std::string GetPath() const;
  std::string GetName() const;
  Directory GetParent() const;
  // Creates every missing level of a relative path below the folder.
  void CreateSubDirectory(const std::string& relativePath) const;
  // Sub-folders matching a pattern with * and ?; for Drives, the drives.
  std::vector<Directory> GetSubDirectories(const std::string& pattern) const;
  std::vector<File> GetFiles(const std::string& pattern) const;

 private:
  Tools::SmartPointer<Impl> impl;
};

class File {
 public:
  class Impl {
   public:
    virtual ~Impl() = default;
    virtual std::string GetName() const = 0;
    virtual std::string GetAbsoluteName() const = 0;
    virtual std::string GetPath() const = 0;
    virtual Directory GetDirectory() const = 0;
    virtual std::uint32_t GetSize() const = 0;
    virtual Tools::DateTime GetModificationDate() const = 0;
    virtual bool IsAccessible(bool forWriting) const = 0;
    virtual bool IsOfType(const std::string& extension) const = 0;
    virtual bool Remove() const = 0;
  };

  // An empty path throws std::invalid_argument "empty file name!!"; a
  // relative path is taken below the current directory.
  explicit File(const std::string& path);
  virtual ~File() = default;

  virtual std::string GetName() const;
  // The path with "/" separators.
  virtual std::string GetAbsoluteName() const;
  // The path with "\" separators.
  virtual std::string GetPath() const;
  virtual Directory GetDirectory() const;
  // The size in bytes (low 32 bits); RuntimeException when unreadable.
  virtual std::uint32_t GetSize() const;
  // The last-write time; the current time when it cannot be read.
  virtual Tools::DateTime GetModificationDate() const;
  virtual bool IsAccessible(bool forWriting) const;
  // Compares the extension, dot included, without regard to letter case.
  virtual bool IsOfType(const std::string& extension) const;
  virtual bool Remove() const;

 private:
  Tools::SmartPointer<Impl> impl;
};

}  // namespace FileSystem
}  // namespace Utilities
}  // namespace Norvane
