#include "framework/platform/file_system.h"

#include <gtest/gtest.h>

#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/memory.h"
#include "framework/core/platform_services.h"
#include "framework/core/property_text.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/platform/directory.h"
#include "framework/platform/paths.h"
#include "framework/platform/save_failure.h"
#include "framework/platform/text_utils.h"
#include "framework/platform/tpath.h"
#include "framework/platform/tests/unchangeable_file.h"
#ifndef _WIN32
#include <cerrno>

#include "framework/platform/tests/file_size_limit.h"
#endif

namespace {

std::string Contents(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

// Whether the file opens for writing, asked of the system directly.
bool OpensForWriting(const std::string& path) {
#ifdef _WIN32
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
#else
  const int file = open(path.c_str(), O_WRONLY);
  if (file < 0) return false;
  close(file);
#endif
  return true;
}

// The read-only mark as the user sets it: the attribute, or on POSIX the
// owner's write permission taken away.
void MarkReadOnly(const std::string& path) {
#ifdef _WIN32
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
#else
  chmod(path.c_str(), 0444);
#endif
}

bool IsMarkedReadOnly(const std::string& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
#else
  struct stat info;
  return stat(path.c_str(), &info) == 0 && !(info.st_mode & S_IWUSR);
#endif
}

// A file in a folder of the system where no user makes a file.
#ifdef _WIN32
const char* const kInSystemFolder = "Z:\\proc\\saved.icc";
const QsaStatus kTooLongStatus = -ERROR_FILENAME_EXCED_RANGE;  // the system's status of a path too long
#else
const char* const kInSystemFolder = "/proc/saved.icc";
const QsaStatus kTooLongStatus = -ENAMETOOLONG;
#endif

// A fresh folder in the temporary folder, removed with its files afterwards.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[kQsaPathSize];
    ASSERT_EQ(QsaMakeTempFilePath(temp), 0);
    QsaDeleteFile(temp);
    folder_ = std::string(temp) + ".d";
    ASSERT_EQ(QsaCreateDirectory(folder_.c_str()), 0);
  }
  void TearDown() override {
    int32_t count = 0;
    char* names = nullptr;
    if (QsaListDirectory(folder_.c_str(), &count, &names) == 0) {
      for (int32_t i = 0; i < count; ++i) QsaDeleteFile(names + i * kQsaPathSize);
      QsaFreeMemory(names);
    }
    rmdir(folder_.c_str());
  }
  static std::string In(const std::string& folder, const char* name) {
    char path[kQsaPathSize];
    QsaAppendPathComponent(path, folder.c_str(), name);
    return path;
  }
  std::string In(const char* name) const { return In(folder_, name); }
  // A file in a folder that is not there.
  std::string InMissingFolder() const { return In(In("gone"), "saved.icc"); }
  // The names of the files in the folder (by default the scratch folder).
  std::set<std::string> Listed(const char* folder = nullptr) const {
    int32_t count = 0;
    char* names = nullptr;
    std::set<std::string> listed;
    if (QsaListDirectory(folder ? folder : folder_.c_str(), &count, &names) != 0) return listed;
    for (int32_t i = 0; i < count; ++i) listed.insert(QsaGetFileName(names + i * kQsaPathSize));
    QsaFreeMemory(names);
    return listed;
  }
  std::string folder_;
};

TEST_F(ScratchFolder, CreateMoveDelete) {
  const std::string a = In("a.txt");
  const std::string b = In("b.txt");
  EXPECT_FALSE(QsaFileExists(a.c_str()));
  EXPECT_EQ(QsaCreateEmptyFile(a.c_str()), 0);
  EXPECT_TRUE(QsaFileExists(a.c_str()));
  EXPECT_TRUE(QsaFileExists(folder_.c_str()));
  EXPECT_EQ(QsaWriteTextFile(b.c_str(), "old"), 0);
  EXPECT_EQ(QsaMoveFile(a.c_str(), b.c_str()), 0);  // replaces the target
  EXPECT_FALSE(QsaFileExists(a.c_str()));
  EXPECT_TRUE(QsaFileExists(b.c_str()));
  EXPECT_EQ(QsaDeleteFile(b.c_str()), 0);
  EXPECT_LT(QsaDeleteFile(b.c_str()), 0);
  EXPECT_LT(QsaMoveFile(a.c_str(), b.c_str()), 0);
  EXPECT_EQ(QsaCreateEmptyFile(In("missing/x").c_str()), kQsaOpenFailed);
}

// A save that fails part-way (here the file-size limit, as a full disk
// would) leaves the old file whole and no new file beside it; one that
// succeeds replaces it.
#ifndef _WIN32
TEST_F(ScratchFolder, SavesThatFailKeepTheOldFile) {
  const std::string path = In("settings.txt");
  const std::string big(64 * 1024, 'n');
  QsaPropertyTree* tree = QsaNewPropertyTree();
  QsaSetStringProperty(tree, "Key", big.c_str());
  const std::vector<std::pair<const char*, std::function<QsaStatus()>>> saves = {
      {"text", [&] { return QsaWriteTextFile(path.c_str(), big.c_str()); }},
      {"settings", [&] { return QsaWritePropertyTreeToFile(tree, path.c_str()); }},
      {"bytes", [&] { return QsaSaveBytesWhole(path.c_str(), big.data(), big.size()); }},
      {"writer's failure", [&] {
         return QsaSaveFileWhole(path.c_str(), [](FILE* file) {
           std::fputs("half", file);
           return kQsaShortWrite;
         });
       }},
  };
  for (const auto& [what, save] : saves) {
    ASSERT_EQ(QsaWriteTextFile(path.c_str(), "old contents"), kQsaOk);
    {
      FileSizeLimit limit(std::string(what) == "writer's failure" ? 1 << 20 : 4096);
      EXPECT_NE(save(), kQsaOk) << what;
    }
    char text[64] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << what;
    std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    EXPECT_STREQ(text, "old contents") << what;
    EXPECT_EQ(Listed(), std::set<std::string>{"settings.txt"}) << what;
    EXPECT_EQ(save() == kQsaOk, std::string(what) != "writer's failure") << what;
  }
  QsaDisposePropertyTree(tree, true);
  EXPECT_EQ(QsaSaveBytesWhole(In("missing/x").c_str(), "x", 1), kQsaOpenFailed);
}
#endif

// Why a save failed, from its status and from the place as it is: each
// target as a user meets it.  Looking leaves no file behind.
TEST_F(ScratchFolder, SaveFailuresAreToldByTheirCause) {
  using Cause = QsaSaveFailureCause;
  const std::string kept = In("kept.icc"), readOnly = In("read-only.icc"), unchangeable = In("unchangeable.icc");
  for (const std::string& file : {kept, readOnly, unchangeable})
    ASSERT_EQ(QsaWriteTextFile(file.c_str(), "old contents"), kQsaOk);
  MarkReadOnly(readOnly);
  const UnchangeableFile marked(unchangeable);
  ASSERT_FALSE(OpensForWriting(unchangeable)) << "marking a file unchangeable needs root";
  ASSERT_TRUE(OpensForWriting(kept));
  // A folder that takes no change, nor does the file in it, as on a disk
  // that is read-only.
  const std::string closed = In("closed"), inClosed = In(closed, "kept there.icc");
  ASSERT_EQ(QsaCreateDirectory(closed.c_str()), kQsaOk);
  ASSERT_EQ(QsaWriteTextFile(inClosed.c_str(), "old contents"), kQsaOk);
  std::optional<UnchangeableFile> closedFile, closedFolder;
  closedFile.emplace(inClosed);
  closedFolder.emplace(closed);
  ASSERT_FALSE(OpensForWriting(inClosed));
  // A folder that takes new files but lets none be replaced or deleted, and
  // a save over the file in it: nothing of it is left where the system
  // tells such a folder beforehand; under Wine, which tells it only by
  // keeping the new file, that file alone.
  const std::string growing = In("growing"), inGrowing = In(growing, "kept there.icc");
  ASSERT_EQ(QsaCreateDirectory(growing.c_str()), kQsaOk);
  ASSERT_EQ(QsaWriteTextFile(inGrowing.c_str(), "old contents"), kQsaOk);
  std::optional<UnchangeableFile> growingFolder;
  growingFolder.emplace(growing, UnchangeableFile::kOnlyGrowing);
  const QsaStatus keptBack = QsaSaveBytesWhole(inGrowing.c_str(), "new", 3);
  EXPECT_EQ(keptBack, kQsaReplaceRefused);
  EXPECT_EQ(Contents(inGrowing), "old contents");
#ifdef _WIN32
  EXPECT_EQ(Listed(growing.c_str()).size(), 2u);
#else
  EXPECT_EQ(Listed(growing.c_str()), std::set<std::string>{"kept there.icc"});
#endif
  const std::set<std::string> leftBySave = Listed(growing.c_str());
  const std::string gone = InMissingFolder(), tooLong = In((std::string(300, 'n') + ".icc").c_str());
  // 145 characters of two bytes in UTF-8: more bytes than a name of the
  // disk holds (Wine's files lie on the host's disk).
  std::string twoByteName;
  for (int i = 0; i < 145; ++i) twoByteName += "\xD0\x96";
  const std::string tooManyBytes = In((twoByteName + ".icc").c_str());
#ifdef _WIN32
  const QsaStatus diskFull = -ERROR_DISK_FULL;
#else
  const QsaStatus diskFull = -ENOSPC;
#endif
  const struct {
    const char* what;
    std::string path;
    QsaStatus status;
    Cause cause;
  } cases[] = {
      {"a folder that is not there", gone, kQsaOpenFailed, Cause::kNoFolder},
      {"a folder that takes no new file", kInSystemFolder, kQsaOpenFailed, Cause::kFolderNotWritable},
      {"the system's full disk", kept, diskFull, Cause::kDiskFull},
      {"a file cut short", In("new.icc"), kQsaShortWrite, Cause::kDiskFull},
      {"a name longer than the system takes", tooLong, kQsaOpenFailed, Cause::kNameTooLong},
      {"a name of more bytes than the disk's names hold", tooManyBytes, kQsaOpenFailed, Cause::kNameTooLong},
      {"the system's path too long", kept, kTooLongStatus, Cause::kPathTooLong},
      {"a device's name", In("prn.icc"), kQsaOpenFailed, Cause::kDeviceName},
      {"a device's name with blanks and two extensions", In("Com3 .tar.gz"), kQsaOpenFailed, Cause::kDeviceName},
      {"a read-only file", readOnly, kQsaOpenFailed, Cause::kFileReadOnly},
      {"a file the system allows no change to, which no program holds", unchangeable, kQsaOpenFailed,
       Cause::kFileRefused},
      {"a file the system allows no change to, in a folder that takes no new file", inClosed, kQsaOpenFailed,
       Cause::kFolderNotWritable},
      {"a folder that takes new files but lets none be replaced, after a save", inGrowing, keptBack,
       Cause::kFolderKeepsFiles},
      {"a place that takes the file", kept, kQsaOpenFailed, Cause::kUnknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QsaFindSaveFailureCause(c.path.c_str(), c.status), c.cause) << c.what;
    EXPECT_EQ(Contents(kept), "old contents") << c.what;
  }
  EXPECT_EQ(Listed(growing.c_str()), leftBySave);
  QsaLoadStrings("English");
  const std::string told = QsaSaveFailureText(inGrowing.c_str(), keptBack);
  EXPECT_NE(told.find(QsaGetString(93512)), std::string::npos) << told;
  EXPECT_NE(told.find(QsaGetString(95016)), std::string::npos) << told;
  // The file the save left, where one is left, is named.
  EXPECT_EQ(told.find("\"kept there.ic~\", stays") != std::string::npos, leftBySave.size() == 2) << told;
  growingFolder.reset();
  for (const std::string& name : leftBySave) QsaDeleteFile(In(growing, name.c_str()).c_str());
  rmdir(growing.c_str());
  closedFolder.reset();
  closedFile.reset();
  QsaDeleteFile(inClosed.c_str());
  rmdir(closed.c_str());
  // A save under a device's name writes nothing, not even its side file
  // ("prn.ic~", the device's name as well).
  EXPECT_EQ(QsaSaveBytesWhole(In("prn.icc").c_str(), "x", 1), kQsaWriteFailed);
  EXPECT_EQ(Listed(), (std::set<std::string>{"kept.icc", "read-only.icc", "unchangeable.icc"}));
}

// Where the program chose the folder (the system's colour folder of an
// install), no cause's text advises choosing another folder; where the
// user chose it, every cause that lies in the folder or its disk does.
TEST_F(ScratchFolder, TextsOfAFolderTheUserDidNotChooseNeverAdviseAnother) {
  QsaLoadStrings("English");
  const struct {
    const char* what;
    std::string path;
    QsaStatus status;
    bool chosenAdvisesAnotherFolder;
  } cases[] = {
      {"a folder that is not there", InMissingFolder(), kQsaOpenFailed, true},
      {"a folder that takes no new file", kInSystemFolder, kQsaOpenFailed, true},
      {"a full disk", In("new.icc"), kQsaShortWrite, true},
      {"a name longer than the system takes", In((std::string(300, 'n') + ".icc").c_str()), kQsaOpenFailed, false},
      {"a path longer than the system takes", In((std::string(250, 'n') + ".icc").c_str()), kTooLongStatus,
       true},
      {"a device's name", In("nul.icc"), kQsaOpenFailed, false},
      {"a folder that lets no file be replaced", In("new.icc"), kQsaReplaceRefused, true},
      {"a place that takes the file", In("new.icc"), kQsaOpenFailed, true},
  };
  const auto advisesAnotherFolder = [](const std::string& text) {
    return text.find("another folder") != std::string::npos || text.find("another disk") != std::string::npos ||
           text.find("an existing folder") != std::string::npos || text.find("a folder with") != std::string::npos;
  };
  for (const auto& c : cases) {
    const std::string fixed = QsaSaveFailureCauseText(c.path.c_str(), c.status, QsaSavePlace::kFixedFolder);
    const std::string chosen = QsaSaveFailureCauseText(c.path.c_str(), c.status, QsaSavePlace::kChosen);
    EXPECT_FALSE(advisesAnotherFolder(fixed)) << c.what << ": " << fixed;
    EXPECT_EQ(fixed.find("Documents"), std::string::npos) << c.what << ": " << fixed;
    EXPECT_EQ(advisesAnotherFolder(chosen), c.chosenAdvisesAnotherFolder) << c.what << ": " << chosen;
  }
  EXPECT_TRUE(Listed().empty());
}

// A file the user marked read-only is neither moved over nor saved over,
// and keeps its mark and its bytes; nothing of the refused save is left.
TEST_F(ScratchFolder, AReadOnlyFileIsNeverReplaced) {
  const std::string target = In("read-only.icc"), source = In("new.icc");
  ASSERT_EQ(QsaWriteTextFile(target.c_str(), "old contents"), kQsaOk);
  ASSERT_EQ(QsaWriteTextFile(source.c_str(), "new contents"), kQsaOk);
  MarkReadOnly(target);
  EXPECT_NE(QsaMoveFile(source.c_str(), target.c_str()), kQsaOk);
  EXPECT_NE(QsaSaveBytesWhole(target.c_str(), "new", 3), kQsaOk);
  EXPECT_EQ(Contents(target), "old contents");
  EXPECT_TRUE(IsMarkedReadOnly(target));
  EXPECT_EQ(Listed(), (std::set<std::string>{"new.icc", "read-only.icc"}));
}

// A new file beside its target, or one set aside for it, has a name as
// long as the target's: its path fits wherever the target's fits.  The
// target's name with its last characters replaced by marks no name
// ends in otherwise, a name no file has.
TEST_F(ScratchFolder, SideFilesAreNamedAsLongAsTheirFile) {
  // Each name of one character and each "a" with one mark after it.
  std::vector<std::string> allMarks, allMarksAfterA;
  for (const char mark : std::string("~#$_-=+!0123456789")) {
    allMarks.push_back(std::string(1, mark));
    allMarksAfterA.push_back(std::string("a") + mark);
  }
  const struct {
    const char* name;
    std::vector<std::string> taken;
    const char* side;  // empty: none to be had
  } cases[] = {
      {"profile.icc", {}, "profile.ic~"},
      {"profile.icc", {"profile.ic~"}, "profile.ic#"},
      {"a", {}, "~"},
      {"ab~", {}, "ab#"},  // never the target itself
      {"\xD0\x96\xD0\x96", {}, "\xD0\x96~"},  // a whole character ("Zhe"), not one of its bytes
      {"a", allMarks, ""},
      {"ab", allMarksAfterA, "~~"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : c.taken) ASSERT_EQ(QsaCreateEmptyFile(In(name.c_str()).c_str()), kQsaOk);
    EXPECT_EQ(QsaSideFilePath(In(c.name).c_str()), *c.side ? In(c.side) : std::string());
    for (const std::string& name : c.taken) QsaDeleteFile(In(name.c_str()).c_str());
  }
  EXPECT_EQ(QsaSideFilePath((folder_ + QsaGetPathSeparator()).c_str()), "");
}

// A save that the program's end cut off leaves its side file; the next
// save of that file removes the side files such saves left (the names of
// one mark from the first on, "k.ic~", "k.ic#"), and takes the first name
// again.  Files of other names stay: the side file of another target, a
// name ending in a digit (a file of the user's own), a name after the
// first one missing, and one the user marked read-only.
TEST_F(ScratchFolder, ASaveRemovesTheSideFilesThatCutOffSavesOfItsFileLeft) {
  const struct {
    const char* target;
    std::vector<std::string> left;  // by earlier saves and the user
    std::set<std::string> after;
  } cases[] = {
      {"k.icc", {"k.icc", "k.ic~"}, {"k.icc"}},
      {"k.icc", {"k.ic~", "k.ic#", "k.ic$"}, {"k.icc"}},
      {"m.txt", {"m.tx~", "m.tx#", "m.tx0", "other.tx~"}, {"m.txt", "m.tx0", "other.tx~"}},
      {"m.txt", {"m.tx~", "m.tx$"}, {"m.txt", "m.tx$"}},  // "m.tx#" missing: "m.tx$" is none of them
      {"x.ic~", {"x.ic#"}, {"x.ic~"}},                   // never the target itself
  };
  // Written as the cut-off saves left them (a save of its own would remove
  // the side files of its name).
  const auto leave = [this](const char* name) {
    std::FILE* file = std::fopen(In(name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("left", file);
    std::fclose(file);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    for (const std::string& name : c.left) leave(name.c_str());
    EXPECT_EQ(QsaSaveBytesWhole(In(c.target).c_str(), "saved", 5), kQsaOk);
    EXPECT_EQ(Contents(In(c.target)), "saved");
    EXPECT_EQ(Listed(), c.after);
    for (const std::string& name : Listed()) QsaDeleteFile(In(name.c_str()).c_str());
  }
  // A side file the user marked read-only stays, with its mark.
  leave("k.ic~");
  MarkReadOnly(In("k.ic~"));
  EXPECT_EQ(QsaSaveBytesWhole(In("k.icc").c_str(), "saved", 5), kQsaOk);
  EXPECT_EQ(Listed(), (std::set<std::string>{"k.icc", "k.ic~"}));
  EXPECT_TRUE(IsMarkedReadOnly(In("k.ic~")));
}

// Saves of a file whose path is as long as the system takes succeed and
// leave only the file; one character more is refused as too long (the
// path's on Windows, the name's alone where the limit is the name's),
// before anything is written.
TEST_F(ScratchFolder, SavesAtThePathLimit) {
#ifdef _WIN32
  const size_t longestName = 259 - folder_.size() - 1;  // Windows' paths: 259 characters
  const QsaSaveFailureCause tooLong = QsaSaveFailureCause::kPathTooLong;
#else
  const size_t longestName = 255;  // POSIX names
  const QsaSaveFailureCause tooLong = QsaSaveFailureCause::kNameTooLong;
#endif
  const std::string source = In("source.icc");
  for (const size_t length : {longestName, longestName + 1}) {
    SCOPED_TRACE(length);
    const bool fits = length == longestName;
    const std::string name = std::string(length - 4, 'n') + ".icc", path = In(name.c_str());
    const QsaStatus status = QsaSaveBytesWhole(path.c_str(), "saved", 5);
    EXPECT_EQ(status == kQsaOk, fits) << status;
    if (fits) {
      EXPECT_EQ(Contents(path), "saved");
      ASSERT_EQ(QsaWriteTextFile(source.c_str(), "moved"), kQsaOk);
      EXPECT_EQ(QsaMoveFile(source.c_str(), path.c_str()), kQsaOk);
      EXPECT_EQ(Contents(path), "moved");
      EXPECT_EQ(Listed(), std::set<std::string>{name});
      QsaDeleteFile(path.c_str());
    } else {
      EXPECT_TRUE(QsaIsPathTooLongStatus(status)) << status;
      EXPECT_EQ(QsaFindSaveFailureCause(path.c_str(), status), tooLong);
      EXPECT_TRUE(Listed().empty());
    }
  }
}

#ifndef _WIN32
// A move across file systems (from the temporary folder's to /dev/shm's)
// that fails part-way, as on a full disk, leaves the target as it was and
// no part of the copy beside it; one that succeeds replaces it.
TEST_F(ScratchFolder, AMoveAcrossDisksThatFailsKeepsTheTarget) {
  char other[] = "/dev/shm/qsa_move.XXXXXX";
  ASSERT_NE(mkdtemp(other), nullptr);
  struct stat here{}, there{};
  ASSERT_EQ(stat(folder_.c_str(), &here), 0);
  ASSERT_EQ(stat(other, &there), 0);
  ASSERT_NE(here.st_dev, there.st_dev) << "the temporary folder and /dev/shm share a file system";
  const std::string target = std::string(other) + "/kept.icc", source = In("new.icc");
  const std::string big(64 * 1024, 'n');
  ASSERT_EQ(QsaWriteTextFile(target.c_str(), "old contents"), kQsaOk);
  ASSERT_EQ(QsaWriteTextFile(source.c_str(), big.c_str()), kQsaOk);
  {
    FileSizeLimit limit(4096);
    EXPECT_NE(QsaMoveFile(source.c_str(), target.c_str()), kQsaOk);
  }
  const std::string kept = Contents(target);
  EXPECT_TRUE(kept == "old contents") << kept.size() << " bytes";
  EXPECT_EQ(Listed(other).size(), 1u) << "only the kept file";
  EXPECT_EQ(QsaMoveFile(source.c_str(), target.c_str()), kQsaOk);
  EXPECT_TRUE(Contents(target) == big);
  EXPECT_FALSE(QsaFileExists(source.c_str()));
  QsaDeleteFile(target.c_str());
  rmdir(other);
}
#endif

#ifdef _WIN32
// A file another program holds open without letting others write is in use.
TEST_F(ScratchFolder, AFileHeldOpenIsInUse) {
  const std::string held = In("held.icc");
  ASSERT_EQ(QsaWriteTextFile(held.c_str(), "old contents"), kQsaOk);
  HANDLE file = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const QsaStatus status = QsaSaveBytesWhole(held.c_str(), "new", 3);
  EXPECT_NE(status, kQsaOk);
  EXPECT_EQ(QsaFindSaveFailureCause(held.c_str(), status), QsaSaveFailureCause::kFileInUse);
  CloseHandle(file);
  EXPECT_EQ(QsaFindSaveFailureCause(held.c_str(), kQsaOpenFailed), QsaSaveFailureCause::kUnknown);
}
#else
// A save that stops part-way, as on a full disk, is told as a full disk.
TEST_F(ScratchFolder, ASaveCutShortIsAFullDisk) {
  const std::string path = In("big.icc");
  const std::string big(64 * 1024, 'n');
  QsaStatus status = kQsaOk;
  {
    FileSizeLimit limit(4096);
    status = QsaSaveBytesWhole(path.c_str(), big.data(), big.size());
  }
  ASSERT_NE(status, kQsaOk);
  EXPECT_EQ(QsaFindSaveFailureCause(path.c_str(), status), QsaSaveFailureCause::kDiskFull);
}
#endif

TEST_F(ScratchFolder, WriteTestLeavesNoFileBehind) {
  const std::string probe = In("probe");
  EXPECT_TRUE(QsaCanWriteFile(probe.c_str()));
  EXPECT_FALSE(QsaFileExists(probe.c_str()));
  QsaWriteTextFile(probe.c_str(), "keep");
  EXPECT_TRUE(QsaCanWriteFile(probe.c_str()));
  EXPECT_TRUE(QsaFileExists(probe.c_str()));
  EXPECT_FALSE(QsaCanWriteFile(In("missing/x").c_str()));
  EXPECT_FALSE(QsaCanWriteFile(nullptr));
}

TEST_F(ScratchFolder, Listing) {
  char before[kQsaPathSize];
  ASSERT_EQ(QsaGetCurrentDirectory(before, sizeof before), 0);

  QsaDirIterator* it = nullptr;
  ASSERT_EQ(QsaOpenDirectory(folder_.c_str(), &it), 0);
  EXPECT_EQ(QsaNextDirectoryEntry(it, nullptr), kQsaNoMoreEntries);  // only "." and ".."
  QsaCloseDirectory(it);
  char after[kQsaPathSize];
  QsaGetCurrentDirectory(after, sizeof after);
  EXPECT_STREQ(after, before);

  for (const char* name : {"one", "two", "three"}) QsaCreateEmptyFile(In(name).c_str());
  ASSERT_EQ(QsaOpenDirectory(folder_.c_str(), &it), 0);
  char first[kQsaPathSize];
  ASSERT_EQ(QsaNextDirectoryEntry(it, first), 0);
  EXPECT_EQ(QsaCountDirectoryEntries(it), 2);
  char again[kQsaPathSize];
  ASSERT_EQ(QsaNextDirectoryEntry(it, again), 0);
  EXPECT_STREQ(again, first);  // counting starts the iteration again
  QsaCloseDirectory(it);

  int32_t count = 0;
  char* names = nullptr;
  ASSERT_EQ(QsaListDirectory(folder_.c_str(), &count, &names), 0);
  std::vector<std::string> listed;
  for (int32_t i = 0; i < count; ++i) listed.push_back(names + i * kQsaPathSize);
  QsaFreeMemory(names);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{In("one"), In("three"), In("two")}));

  EXPECT_LT(QsaOpenDirectory(In("missing").c_str(), &it), 0);
  EXPECT_EQ(it, nullptr);
  QsaGetCurrentDirectory(after, sizeof after);
  EXPECT_STREQ(after, before);
  EXPECT_EQ(QsaListDirectory(folder_.c_str(), nullptr, &names), kQsaBadArgument);
}

TEST_F(ScratchFolder, PathObject) {
  TPath path(folder_.c_str());
  EXPECT_TRUE(path.Exists());
  path.Append(KesaString::Utilities::String(""));
  EXPECT_STREQ(path.GetString().CStr(), folder_.c_str());
  path.Append(KesaString::Utilities::String("sub"));
  EXPECT_EQ(path.GetString(), KesaString::Utilities::String(In("sub").c_str()));
  EXPECT_FALSE(path.Exists());
  EXPECT_EQ(path.CreateDirectory(), 0);
  EXPECT_TRUE(path.Exists());
  rmdir(In("sub").c_str());

  TPath temp;
  EXPECT_EQ(temp.SetToTempFolder(), 0);
  EXPECT_TRUE(temp.Exists());
  TPath program;
  EXPECT_EQ(program.SetToProgramFolder(), 0);
  EXPECT_TRUE(program.Exists());
  TPath colors;
#ifdef _WIN32
  // The colour-management functions answer the system's driver folder.
  char system[1024] = {};
  ASSERT_GT(GetSystemDirectoryA(system, sizeof system), 0u);
  EXPECT_EQ(colors.SetToColorFolder(), 0);
  EXPECT_TRUE(QsaEqualStringsIgnoreCase(colors.GetString().CStr(), (std::string(system) + "\\spool\\drivers\\color").c_str()))
      << colors.GetString().CStr();
#else
  EXPECT_EQ(colors.SetToColorFolder(), kQsaNotImplemented);
#endif
}

}  // namespace
