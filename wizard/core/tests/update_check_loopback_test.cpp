// The update check over HTTP against the test server on the loopback
// address (update_server.py, started by ctest before this program).
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/vx_http_download.h"
#include "wizard/core/vx_update_check.h"

namespace fs = std::filesystem;

namespace {

std::string g_opened;
QsaStatus RecordOpen(const char* address) {
  g_opened = address;
  return kQsaOk;
}

std::string ReadText(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

std::string Checksum(const std::string& text) {
  char checksum[33] = {};
  EXPECT_EQ(QsaTextChecksum(text.c_str(), checksum), kQsaOk);
  return checksum;
}

class UpdateCheckLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    site_ = UPDATE_SITE;
    host_ = "http://127.0.0.1:" + ReadText(site_ / "port");
    // A temporary folder of this test alone, so that what stays in it is ours.
    temp_ = fs::path(TEST_OUTPUT_DIR) / "update_temp";
    fs::remove_all(temp_);
    fs::create_directories(temp_);
    SetEnvironmentVariableA("TMP", (temp_.string() + "\\").c_str());
    SetEnvironmentVariableA("TEMP", (temp_.string() + "\\").c_str());
  }
  void TearDown() override { EXPECT_TRUE(fs::is_empty(temp_)) << "a temporary file remains"; }

  // Publishes an information file under name; its address on the server.
  std::string Publish(const std::string& name, const std::string& version, const std::string& address,
                      const std::string& checksum) {
    std::ofstream(site_ / name, std::ios::binary)
        << "CurrentVersion = \"" << version << "\"\nDownloadURL = \"" << address << "\"\nDownloadURLChecksum = \""
        << checksum << "\"\n";
    return host_ + "/" + name;
  }

  QsaStatus Check(const std::string& info, const std::string& current, const std::string& infoChecksum = "") {
    const std::string checksum = infoChecksum.empty() ? Checksum(info) : infoChecksum;
    return QsaCheckForUpdate(info.c_str(), checksum.c_str(), current.c_str(), &differs_, address_, sizeof address_,
                             version_, sizeof version_);
  }

  size_t Requests() {
    const std::string log = ReadText(site_ / "requests.log");
    size_t lines = 0;
    for (char c : log) lines += c == '\n';
    return lines;
  }

  fs::path site_, temp_;
  std::string host_;
  int32_t differs_ = -1;
  char address_[512] = "";
  char version_[32] = "";
};

TEST_F(UpdateCheckLoopback, ReportsTheAdvertisedVersionAndAddress) {
  const std::string download = host_ + "/Vxpilot-5.1.zip";
  const std::string info = Publish("info.txt", "5.0 ", download, Checksum(download));
  ASSERT_EQ(Check(info, "5.0"), kQsaOk);
  EXPECT_EQ(differs_, 1);  // "5.0 " is not "5.0"
  EXPECT_STREQ(address_, download.c_str());
  EXPECT_STREQ(version_, "5.0 ");
  ASSERT_EQ(Check(info, "5.0 "), kQsaOk);
  EXPECT_EQ(differs_, 0);
}

TEST_F(UpdateCheckLoopback, AlteredOrForeignAddressesAreRefused) {
  const std::string download = host_ + "/Vxpilot-5.1.zip";
  std::string altered = download;
  altered[altered.size() - 6] = '2';
  const std::string foreign = "file:///C:/Windows/System32/calc.exe";
  for (const auto& [name, address, checksum] :
       {std::tuple{"altered.txt", altered, Checksum(download)}, std::tuple{"foreign.txt", foreign, Checksum(foreign)}}) {
    ASSERT_EQ(Check(Publish(name, "5.1", address, checksum), "5.0"), kQsaBadArgument) << name;
    EXPECT_STREQ(address_, "") << name;
  }
}

TEST_F(UpdateCheckLoopback, BadInfoChecksumMakesNoRequest) {
  const std::string info = Publish("unverified.txt", "5.1", host_ + "/x", Checksum(host_ + "/x"));
  const size_t before = Requests();
  EXPECT_EQ(Check(info, "5.0", Checksum(info + "x")), kQsaBadArgument);
  EXPECT_EQ(Requests(), before);
}

TEST_F(UpdateCheckLoopback, ShortOrFailedAnswersAreFailures) {
  const std::string download = host_ + "/Vxpilot-5.1.zip";
  Publish("whole.txt", "5.1", download, Checksum(download));
  EXPECT_EQ(Check(host_ + "/truncated/whole.txt", "5.0"), kQsaInternetFailed);
  EXPECT_EQ(Check(host_ + "/missing.txt", "5.0"), kQsaInternetFailed);
  EXPECT_EQ(Check("http://127.0.0.1:1/info.txt", "5.0"), kQsaInternetFailed);
  EXPECT_EQ(Check("http://127.0.0.1", "5.0"), kQsaBadArgument);
}

TEST_F(UpdateCheckLoopback, DownloadsWholeBlocks) {
  // 4096 bytes: two whole blocks, then a read that gives nothing.
  std::string body(4096, 'x');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  std::ofstream(site_ / "blocks.bin", std::ios::binary) << body;
  const fs::path target = temp_ / "blocks.bin";
  ASSERT_EQ(QsaDownloadToFile((host_ + "/blocks.bin").c_str(), target.string().c_str(), 80), kQsaOk);
  EXPECT_EQ(ReadText(target), body);
  fs::remove(target);
}

TEST_F(UpdateCheckLoopback, OfferOpensTheCheckedAddressOnlyOnYes) {
  const std::string download = host_ + "/Vxpilot-5.1.zip";
  const std::string info = Publish("offer.txt", "5.1", download, Checksum(download));
  const std::string checksum = Checksum(info);
  for (int button : {IDNO, IDYES}) {
    g_opened.clear();
    wizard_test::BoxAnswerer answerer(button);
    EXPECT_EQ(VxOfferUpdate(info.c_str(), checksum.c_str(), "5.0", nullptr, RecordOpen), kQsaOk);
    EXPECT_EQ(g_opened, button == IDYES ? download : "");
    ASSERT_EQ(answerer.Texts().size(), 1u);
    EXPECT_NE(answerer.Texts()[0].find("Version 5.1 of Vxpilot"), std::string::npos) << answerer.Texts()[0];
  }
  // The same version: only the information box; a foreign address: no box, nothing opened.
  g_opened.clear();
  {
    wizard_test::BoxAnswerer answerer(IDOK);
    EXPECT_EQ(VxOfferUpdate(info.c_str(), checksum.c_str(), "5.1", nullptr, RecordOpen), kQsaOk);
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{"Vxpilot is up to date."});
  }
  const std::string local = "file:///C:/Windows/notepad.exe";
  const std::string forged = Publish("forged.txt", "9.9", local, Checksum(local));
  wizard_test::BoxAnswerer answerer(IDYES);
  EXPECT_EQ(VxOfferUpdate(forged.c_str(), Checksum(forged).c_str(), "5.0", nullptr, RecordOpen), kQsaBadArgument);
  EXPECT_TRUE(answerer.Texts().empty());
  EXPECT_EQ(g_opened, "");
}

}  // namespace
