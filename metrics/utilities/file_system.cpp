/*
 * Implements the file and folder handles on top of std::filesystem. Directory and File forward
 * each call through their shared pointer to a DirectoryImpl or FileImpl, which fixes its path at
 * construction and asks the disk afresh whenever it needs more than the path. Folder paths and
 * completed relative file paths are stored with "\", then turned to "/" for the filesystem calls.
 * Folders and files found by one handle come back as new handles built by the public constructors,
 * so a folder handle made from a path is tested for existence, while a file handle is not.
 */
#include "metrics/utilities/file_system.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include "metrics/utilities/exceptions.h"
#include "metrics/utilities/split_string.h"
#include "metrics/utilities/system_folders.h"

namespace fs = std::filesystem;

namespace Norvane {
namespace Platform {
namespace Standard {

using Utilities::FileSystem::Directory;
using Utilities::FileSystem::DirectoryKind;
using Utilities::FileSystem::File;
namespace Exceptions = Utilities::Exceptions;

namespace {

std::string Replace(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}
std::string WithSlashes(const std::string& text) { return Replace(text, '\\', '/'); }
std::string WithBackslashes(const std::string& text) { return Replace(text, '/', '\\'); }

// Looks only at the first two characters: "/etc", "\data" and "C:\data" count as absolute, and so
// does "C:data", because a ":" in second place is enough.
bool IsAbsolute(const std::string& text) {
  return (!text.empty() && (text[0] == '/' || text[0] == '\\')) || (text.size() > 1 && text[1] == ':');
}

// The last non-empty part of a "/"-separated text; the whole text when it
// has none.
std::string LastPart(const std::string& text) {
  // SplitString drops empty tokens, so "C:/data/" gives "data", while "/" has no token at all and
  // comes back whole.
  Utilities::Tools::SplitString parts(text, '/');
  return parts.GetCount() == 0 ? text : parts.GetTokens().back();
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char may hold for non-ASCII bytes.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Wildcard match of a search pattern (* any run, ? one character), without
// regard to letter case, as the platform's folder search does.
bool Matches(const char* pattern, const char* name) {
  for (; *pattern; ++pattern, ++name) {
    if (*pattern == '*') {
      // The star tries every remaining tail of the name. For "*.txt" and "a.TXT" the tail "a.TXT"
      // fails, then ".TXT" matches. The end of the name is tested after the recursive call, so
      // that the empty tail is tried too and "a*" matches "a".
      for (const char* rest = name;; ++rest) {
        if (Matches(pattern + 1, rest)) return true;
        if (!*rest) return false;
      }
    }
    if (!*name || (*pattern != '?' && Lower(*pattern) != Lower(*name))) return false;
  }
  // Pattern and name must run out together: "a?" matches "ab" but neither "a" nor "abc".
  return *name == '\0';
}

// Folder path joined with an entry name, "\" separated.
std::string Join(const std::string& folder, const std::string& name) {
  // A root folder such as "\" already ends in the separator, so "\" and "etc" give "\etc" rather
  // than a doubled one.
  return !folder.empty() && folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

}  // namespace

// Holds nothing but an absolute path. Construction doesn't look for the file, so a handle may name
// one that is yet to be created or already gone, and each query reports that in its own way.
class FileImpl : public File::Impl {
 public:
  explicit FileImpl(const std::string& text)
      : path(IsAbsolute(text)
                 ? text
                 : WithBackslashes(Directory(Utilities::FileSystem::CurrentDirectory).GetPath() + "\\" + text)) {}

  std::string GetName() const override {
    NORVANE_BEGIN("Norvane::Platform::Standard::FileImpl::GetName")
    return LastPart(GetAbsoluteName());
    NORVANE_END
  }
  std::string GetAbsoluteName() const override {
    NORVANE_BEGIN("Norvane::Platform::Standard::FileImpl::GetAbsoluteName")
    return WithSlashes(path);
    NORVANE_END
  }
  std::string GetPath() const override { return WithBackslashes(path); }
  // The folder passes through the GivenPath constructor, which tests it, so this fails if the
  // file's folder doesn't exist.
  Directory GetDirectory() const override {
    NORVANE_BEGIN("Norvane::Platform::Standard::FileImpl::GetDirectory")
    return Directory(Utilities::FileSystem::GivenPath, GetDirectoryName());
    NORVANE_END
  }
  std::uint32_t GetSize() const override {
    NORVANE_BEGIN("Norvane::Platform::Standard::FileImpl::GetSize")
    std::error_code error;
    const std::uintmax_t size = fs::file_size(GetAbsoluteName(), error);
    if (error) {
      throw std::runtime_error(Exceptions::ReadableTypeName(typeid(*this)) + "::GetSize(): file '" + path +
                               "' doesn't exist");
    }
    // Keeps the low 32 bits only: a file of 4294967301 bytes reports 5.
    return static_cast<std::uint32_t>(size);
    NORVANE_END
  }
  Utilities::Tools::DateTime GetModificationDate() const override {
    NORVANE_BEGIN("Norvane::Platform::Standard::FileImpl::GetModificationDate")
    Utilities::Tools::DateTime result;
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(GetAbsoluteName(), error);
    if (error) return result;
    // The file clock may count from a different epoch than the system clock, so the file's age is
    // carried over instead of its raw value. A file written 60 seconds ago gives a difference of
    // -60 s, which is added to the system time of now.
    const auto system = std::chrono::system_clock::now() +
                        std::chrono::duration_cast<std::chrono::system_clock::duration>(
                            written - fs::file_time_type::clock::now());
    const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
    const std::tm* local = std::localtime(&seconds);
    if (!local) return result;
    std::ostringstream text;
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. setw holds for one output
    // only and must be repeated, while setfill stays in force. The result looks like
    // "2024-03-05/07:08:09".
    text << std::setfill('0') << std::setw(4) << local->tm_year + 1900 << "-" << std::setw(2)
         << local->tm_mon + 1 << "-" << std::setw(2) << local->tm_mday << "/" << std::setw(2)
         << local->tm_hour << ":" << std::setw(2) << local->tm_min << ":" << std::setw(2) << local->tm_sec;
    result.SetDateTime(text.str());
    return result;
    NORVANE_END
  }
  bool IsAccessible(bool forWriting) const override {
    // Opening the file is the test itself. "r+b" neither creates nor truncates, so asking for
    // write access leaves the contents alone, and a missing file gives false.
    std::FILE* file = std::fopen(GetAbsoluteName().c_str(), forWriting ? "r+b" : "rb");
    if (file) std::fclose(file);
    return file != nullptr;
  }
  bool IsOfType(const std::string& extension) const override {
    NORVANE_BEGIN("Norvane::Platform::Standard::FileImpl::IsOfType")
    const std::string::size_type dot = path.rfind('.');
    // Counting from the last dot, "\a\b.txt" has 8 - 4 = 4 characters left, the length of ".txt".
    // The lengths must agree before std::equal runs, since it reads as many characters from the
    // path as the extension has. For "a.tar.gz" only ".gz" can match.
    if (dot == std::string::npos || dot == 0 || path.size() - dot != extension.size()) return false;
    return std::equal(extension.begin(), extension.end(), path.begin() + static_cast<std::ptrdiff_t>(dot),
                      [](char a, char b) { return Lower(a) == Lower(b); });
    NORVANE_END
  }
  bool Remove() const override {
    std::error_code error;
    // True only if something was deleted; a missing file and a failed removal both give false,
    // without a throw.
    return fs::remove(GetAbsoluteName(), error);
  }

 private:
  std::string GetDirectoryName() const {
    NORVANE_BEGIN("Norvane::Platform::Standard::FileImpl::GetDirectoryName")
    const std::string absolute = GetAbsoluteName();
    // For "C:/a.txt" this leaves "C:", a bare drive, which the Directory constructor knows how to
    // test.
    const std::string::size_type slash = absolute.rfind('/');
    return slash == std::string::npos ? absolute : absolute.substr(0, slash);
    NORVANE_END
  }

  std::string path;
};

// Keeps the resolved path with "\" separators and without the trailing one a given path may carry,
// which GetParent and Join build on. The kind matters after construction only to tell a list of
// drives from a real folder.
class DirectoryImpl : public Directory::Impl {
 public:
  DirectoryImpl(DirectoryKind kind, const std::string& given) : kind(kind), path(Resolve(kind, given)) {}

  std::string GetName() const override { return LastPart(GetPath()); }
  std::string GetPath() const override { return WithSlashes(path); }
  // The root and a bare drive are their own parents: "/home" gives "/", "/" gives "/" again, and
  // "C:" has no slash and returns itself. A loop climbing upwards must therefore stop when the
  // path no longer changes.
  Directory GetParent() const override {
    const std::string own = GetPath();
    const std::string::size_type slash = own.rfind('/');
    if (slash == std::string::npos) return Directory(Utilities::FileSystem::GivenPath, own);
    return Directory(Utilities::FileSystem::GivenPath, slash == 0 ? "/" : own.substr(0, slash));
  }
  void CreateSubDirectory(const std::string& relativePath) const override {
    if (relativePath.empty() || IsAbsolute(relativePath))
      throw std::invalid_argument("invalid sub-directory name '" + relativePath + "'");
    std::string suffix;
    // The splitter needs a name of its own: GetTokens returns a reference into it, and a temporary
    // inside the loop header could be gone before the first pass.
    const Utilities::Tools::SplitString levels(WithSlashes(relativePath), '/');
    for (const std::string& level : levels.GetTokens()) {
      // The suffix grows by one level per pass, because create_directory makes a single level and
      // needs its parent. For "a/b" below "\data" the targets are "/data/a" and "/data/a/b". Its
      // leading "\" serves the error text and is cut off for Join, which adds its own.
      suffix += "\\" + level;
      const std::string target = WithSlashes(Join(path, suffix.substr(1)));
      std::error_code error;
      fs::create_directory(target, error);
      // Success is judged by the folder being there, not by the error code, so existing levels are
      // accepted. Levels made before a failure stay on disk.
      if (!fs::is_directory(target, error)) {
        throw Exceptions::ResourceNotAvailableException("failed to create subdir '" + path + suffix + "'", "");
      }
    }
  }
  std::vector<Directory> GetSubDirectories(const std::string& pattern) const override {
    std::vector<Directory> folders;
    // Drives are listed by the platform, and the pattern plays no part.
    if (kind == Utilities::FileSystem::Drives) {
      for (const std::string& drive : AvailableDrives())
        folders.emplace_back(Utilities::FileSystem::GivenPath, drive);
      return folders;
    }
    for (const std::string& name : Entries(pattern, true))
      folders.emplace_back(Utilities::FileSystem::GivenPath, WithSlashes(Join(path, name)));
    return folders;
  }
  std::vector<File> GetFiles(const std::string& pattern) const override {
    std::vector<File> files;
    for (const std::string& name : Entries(pattern, false)) files.emplace_back(WithSlashes(Join(path, name)));
    return files;
  }

 private:
  // Turns a kind into a stored path. The given text counts only for GivenPath; Drives lands in the
  // default case and gets the current drive. It's static because it runs while the object's
  // members are still being initialized.
  static std::string Resolve(DirectoryKind kind, const std::string& given) {
    std::string resolved;
    switch (kind) {
      case Utilities::FileSystem::CurrentDirectory:
        resolved = fs::current_path().string();
        break;
      case Utilities::FileSystem::ProgramDirectory: {
        const std::string program = WithBackslashes(ProgramFilePath());
        const std::string::size_type slash = program.rfind('\\');
        // Cuts off the program's name: "\opt\app\run" gives "\opt\app". An empty program path has
        // no separator and falls back to the current drive.
        resolved = slash == std::string::npos ? CurrentDrive() : program.substr(0, slash);
        break;
      }
      case Utilities::FileSystem::WindowsDirectory:
        resolved = SystemFolder();
        break;
      case Utilities::FileSystem::GivenPath:
        resolved = WithBackslashes(given);
        // Trims one trailing separator, so "C:\data\" becomes "C:\data"; the size test keeps the
        // lone root "\" from becoming empty.
        if (resolved.size() > 1 && resolved.back() == '\\') resolved.pop_back();
        break;
      default:
        resolved = CurrentDrive();
        break;
    }
    return WithBackslashes(resolved);
  }

  // Names of the entries matching the pattern, folders or files, in name
  // order.
  std::vector<std::string> Entries(const std::string& pattern, bool folders) const {
    std::vector<std::string> names;
    std::error_code error;
    // The error-code forms keep an unreadable folder from throwing: the list is then empty, or
    // ends with the names read so far.
    for (fs::directory_iterator it(GetPath(), error), end; !error && it != end; it.increment(error)) {
      // A separate code per entry, so that one entry whose type can't be read doesn't end the
      // whole loop. Such an entry counts as a file, and a link to a folder counts as a folder.
      std::error_code kindError;
      if (it->is_directory(kindError) != folders) continue;
      const std::string name = it->path().filename().string();
      if (Matches(pattern.c_str(), name.c_str())) names.push_back(name);
    }
    // The iterator's order is unspecified. Sorting compares bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
  }

  DirectoryKind kind;
  std::string path;
};

}  // namespace Standard
}  // namespace Platform

namespace Utilities {
namespace FileSystem {

// Only GivenPath is tested, and before anything is allocated; the other kinds ignore the path
// argument.
Directory::Directory(DirectoryKind kind, const std::string& path) {
  if (kind == GivenPath) {
    // A bare drive ("C:") is tested at its root.
    const std::string probe = Platform::Standard::WithSlashes(path.size() == 2 && path[1] == ':' ? path + "/" : path);
    std::error_code error;
    if (!std::filesystem::is_directory(probe, error)) {
      throw Exceptions::ResourceNotAvailableException("Error: Directory '" + path + "'does not exist", "");
    }
  }
  impl = Tools::SmartPointer<Impl>(new Platform::Standard::DirectoryImpl(kind, path));
}

// A constructor that returns has set impl, so these forwards have an object to call.
std::string Directory::GetPath() const { return impl->GetPath(); }
std::string Directory::GetName() const { return impl->GetName(); }
Directory Directory::GetParent() const { return impl->GetParent(); }
void Directory::CreateSubDirectory(const std::string& relativePath) const {
  impl->CreateSubDirectory(relativePath);
}
std::vector<Directory> Directory::GetSubDirectories(const std::string& pattern) const {
  return impl->GetSubDirectories(pattern);
}
std::vector<File> Directory::GetFiles(const std::string& pattern) const { return impl->GetFiles(pattern); }

File::File(const std::string& path) {
  // Without this test an empty name would count as relative and end up naming the current folder.
  if (path.empty()) throw std::invalid_argument("empty file name!!");
  impl = Tools::SmartPointer<Impl>(new Platform::Standard::FileImpl(path));
}

std::string File::GetName() const { return impl->GetName(); }
std::string File::GetAbsoluteName() const { return impl->GetAbsoluteName(); }
std::string File::GetPath() const { return impl->GetPath(); }
Directory File::GetDirectory() const { return impl->GetDirectory(); }
std::uint32_t File::GetSize() const { return impl->GetSize(); }
Tools::DateTime File::GetModificationDate() const { return impl->GetModificationDate(); }
bool File::IsAccessible(bool forWriting) const { return impl->IsAccessible(forWriting); }
bool File::IsOfType(const std::string& extension) const { return impl->IsOfType(extension); }
bool File::Remove() const { return impl->Remove(); }

}  // namespace FileSystem
}  // namespace Utilities
}  // namespace Norvane
