#include "framework/platform/file_system.h"

#include <gtest/gtest.h>

#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/memory.h"
#include "framework/core/property_text.h"
#include "framework/core/property_tree.h"
#include "framework/core/system_services.h"
#include "framework/platform/directory.h"
#include "framework/platform/paths.h"
#include "framework/platform/save_failure.h"
#include "framework/platform/text_utils.h"
#include "framework/platform/tpath.h"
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
  std::string In(const char* name) const {
    char path[kQsaPathSize];
    QsaAppendPathComponent(path, folder_.c_str(), name);
    return path;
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
    EXPECT_FALSE(QsaFileExists((path + ".new").c_str())) << what;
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
  const std::string kept = In("kept.icc");
  ASSERT_EQ(QsaWriteTextFile(kept.c_str(), "old contents"), kQsaOk);
  char gone[kQsaPathSize];
  QsaAppendPathComponent(gone, In("gone").c_str(), "saved.icc");
#ifdef _WIN32
  const QsaStatus diskFull = -ERROR_DISK_FULL;
  const std::string systemFolder = "Z:\\proc\\saved.icc";  // no user makes a file there
#else
  const QsaStatus diskFull = -ENOSPC;
  const std::string systemFolder = "/proc/saved.icc";
#endif
  const struct {
    const char* what;
    std::string path;
    QsaStatus status;
    Cause cause;
  } cases[] = {
      {"a folder that is not there", gone, kQsaOpenFailed, Cause::kNoFolder},
      {"a folder that takes no new file", systemFolder, kQsaOpenFailed, Cause::kFolderNotWritable},
      {"the system's full disk", kept, diskFull, Cause::kDiskFull},
      {"a file cut short", In("new.icc"), kQsaShortWrite, Cause::kDiskFull},
      {"a place that takes the file", kept, kQsaOpenFailed, Cause::kUnknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QsaFindSaveFailureCause(c.path.c_str(), c.status), c.cause) << c.what;
    EXPECT_EQ(Contents(kept), "old contents") << c.what;
  }
  int32_t count = 0;
  char* names = nullptr;
  ASSERT_EQ(QsaListDirectory(folder_.c_str(), &count, &names), 0);
  QsaFreeMemory(names);
  EXPECT_EQ(count, 1) << "only the kept file";
}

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
