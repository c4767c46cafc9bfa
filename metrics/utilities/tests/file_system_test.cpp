/*
 * Exercises files and folders against a real scratch folder. SetUp builds that folder afresh for
 * each test, Write fills it and TearDown removes it, so no test depends on what another left
 * there. Paths come back in two spellings, GetAbsoluteName with forward slashes and GetPath
 * without any, which is why comparisons of GetPath go through Slashes. The current directory
 * belongs to the whole process, so it has to be the same after a test as before.
 */
#include "metrics/utilities/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "metrics/utilities/exceptions.h"

namespace {

namespace fs = std::filesystem;
using namespace Norvane::Utilities::FileSystem;
using Norvane::Utilities::Exceptions::ResourceNotAvailableException;
using Norvane::Utilities::Exceptions::RuntimeException;

std::string Slashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// A scratch folder, removed with everything below it.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's name, so different tests running side by side do not
    // delete each other's files.
    root = fs::temp_directory_path() /
           ("metrics-fs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted run may have left behind.
    fs::remove_all(root);
    fs::create_directories(root);
    rootText = Slashes(root.string());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  void Write(const std::string& name, const std::string& content) {
    // The temporary stream is closed at the end of the statement, so the file is complete on
    // return; binary mode keeps its size equal to content.size().
    std::ofstream(root / name, std::ios::binary) << content;
  }

  fs::path root;
  std::string rootText;
};

TEST_F(FileSystemTest, RelativeFilesLieBelowTheCurrentDirectory) {
  const fs::path previous = fs::current_path();
  fs::current_path(root);
  const File file("data.txt");
  // Going back before the checks shows that the path was fixed when the File was built, and lets
  // TearDown delete root, which Windows refuses for a current directory.
  fs::current_path(previous);
  EXPECT_EQ(file.GetAbsoluteName(), rootText + "/data.txt");
  EXPECT_EQ(file.GetName(), "data.txt");
  EXPECT_EQ(Slashes(file.GetPath()), file.GetAbsoluteName());
  EXPECT_EQ(file.GetPath().find('/'), std::string::npos);
  EXPECT_THROW(File(""), std::invalid_argument);
}

TEST_F(FileSystemTest, FilesAnswerQuestionsAboutThemselves) {
  Write("archive.tar.TXT", "12345");
  const File file(rootText + "/archive.tar.TXT");
  EXPECT_EQ(file.GetName(), "archive.tar.TXT");
  // The last extension is compared without regard to case but with its dot: .TXT matches ".txt"
  // and not "txt".
  EXPECT_TRUE(file.IsOfType(".txt"));
  EXPECT_FALSE(file.IsOfType("txt"));
  EXPECT_FALSE(File(rootText + "/noextension").IsOfType(".txt"));
  EXPECT_EQ(file.GetSize(), 5u);
  EXPECT_TRUE(file.IsAccessible(false));
  EXPECT_TRUE(file.IsAccessible(true));
  EXPECT_EQ(Slashes(file.GetDirectory().GetPath()), rootText);

  const std::int32_t modified = file.GetModificationDate().GetTime();
  const std::int32_t now = Norvane::Utilities::Tools::DateTime().GetTime();
  // 3600 seconds for the hour plus 100 of slack.
  EXPECT_LE(std::abs(now - modified), 3700);  // standard time: at most an hour of daylight saving

  EXPECT_TRUE(file.Remove());
  EXPECT_FALSE(file.IsAccessible(false));
  EXPECT_FALSE(file.Remove());
  try {
    file.GetSize();
    FAIL();
  } catch (const RuntimeException& e) {
    EXPECT_NE(std::string(e.what()).find("::GetSize(): file '"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("' doesn't exist"), std::string::npos);
  }
  EXPECT_THROW(File(rootText + "/missing/x.txt").GetDirectory(), ResourceNotAvailableException);
}

TEST_F(FileSystemTest, MissingFoldersAreReportedWithoutBeingCreated) {
  const std::string missing = rootText + "/absent";
  try {
    Directory folder(GivenPath, missing);
    FAIL();
  } catch (const ResourceNotAvailableException& e) {
    EXPECT_EQ(std::string(e.what()), "Error: Directory '" + missing + "'does not exist");
  }
  EXPECT_FALSE(fs::exists(root / "absent"));
}

TEST_F(FileSystemTest, GivenFoldersDropTheirTrailingSeparator) {
  fs::create_directory(root / "data");
  const Directory folder(GivenPath, rootText + "/data/");
  EXPECT_EQ(Slashes(folder.GetPath()), rootText + "/data");
  EXPECT_EQ(folder.GetName(), "data");
  EXPECT_EQ(Slashes(folder.GetParent().GetPath()), rootText);
}

TEST_F(FileSystemTest, SubFoldersAreCreatedLevelByLevel) {
  const Directory folder(GivenPath, rootText);
  folder.CreateSubDirectory("a/b");
  EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
  // The folders exist by now: asking again is no error, and a backslash separates levels as well.
  folder.CreateSubDirectory("a\\b");
  EXPECT_THROW(folder.CreateSubDirectory(""), std::invalid_argument);
  EXPECT_THROW(folder.CreateSubDirectory("/abs"), std::invalid_argument);
  Write("plain", "x");
  EXPECT_THROW(folder.CreateSubDirectory("plain/below"), ResourceNotAvailableException);
}

TEST_F(FileSystemTest, ListingsSeparateFilesAndFolders) {
  const Directory folder(GivenPath, rootText);
  EXPECT_TRUE(folder.GetFiles("*.icc").empty());
  Write("b.icc", "");
  Write("a.ICC", "");
  Write("c.txt", "");
  // Its name fits the pattern, so the file listing has to leave it out for being a folder.
  fs::create_directory(root / "sub.icc");
  const std::vector<File> profiles = folder.GetFiles("*.icc");
  ASSERT_EQ(profiles.size(), 2u);
  // a.ICC was written second but is expected first, so the test relies on listings in name order
  // as well as on matching that ignores case.
  EXPECT_EQ(profiles[0].GetName(), "a.ICC");
  EXPECT_EQ(profiles[1].GetAbsoluteName(), rootText + "/b.icc");
  EXPECT_EQ(folder.GetFiles("*").size(), 3u);
  EXPECT_EQ(folder.GetFiles("?.txt").size(), 1u);
  const std::vector<Directory> folders = folder.GetSubDirectories("*");
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].GetName(), "sub.icc");
}

TEST_F(FileSystemTest, WellKnownFoldersAndDrives) {
  EXPECT_EQ(Slashes(Directory(CurrentDirectory).GetPath()), Slashes(fs::current_path().string()));
  EXPECT_TRUE(fs::is_directory(Directory(ProgramDirectory).GetPath()));
  EXPECT_TRUE(fs::is_directory(Directory(WindowsDirectory).GetPath()));
  // Listing the drives must not leave the process in another directory.
  const fs::path before = fs::current_path();
  const std::vector<Directory> drives = Directory(Drives).GetSubDirectories("*");
  EXPECT_FALSE(drives.empty());
  EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
