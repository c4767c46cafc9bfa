// The update check's download over HTTP against the test server on the
// loopback address (update_server.py, started by ctest before this
// program), the check's refusal to ask over plain HTTP, and the offer of a
// checked answer through the program's message boxes.  The check itself
// asks only over HTTPS, which the loopback server does not serve.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/string_tables.h"
#include "wizard/core/tests/message_box_answerer.h"
#include "wizard/core/tests/screen_picture.h"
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

// A picture of the box showing this text, as the user sees it.
void PictureBox(const std::string& said, const char* name) {
  for (HWND box = FindWindowExA(nullptr, nullptr, "#32770", nullptr); box;
       box = FindWindowExA(nullptr, box, "#32770", nullptr)) {
    char text[1024] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    if (said != text) continue;
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wizard_test::SaveScreenPicture(box, std::string(TEST_OUTPUT_DIR) + "/" + name);
  }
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

  // Downloads the address with the bound into a file of the temporary
  // folder, which is removed again; what arrived goes to *body.
  QsaStatus Download(const std::string& address, int64_t maxBytes, std::string* body = nullptr) {
    const fs::path target = temp_ / "download.bin";
    const QsaStatus status = QsaDownloadToFile(address.c_str(), target.string().c_str(), 80, maxBytes);
    if (body) *body = ReadText(target);
    fs::remove(target);
    return status;
  }

  size_t Requests() {
    const std::string log = ReadText(site_ / "requests.log");
    size_t lines = 0;
    for (char c : log) lines += c == '\n';
    return lines;
  }

  fs::path site_, temp_;
  std::string host_;
};

constexpr char kDownload[] = "https://updates.kesa.example/vxpilot/Vxpilot-5.1.zip";

TEST_F(UpdateCheckLoopback, PlainHttpInfoAddressMakesNoRequest) {
  const std::string info = Publish("info.txt", "5.1", host_ + "/x", Checksum(host_ + "/x"));
  const size_t before = Requests();
  int32_t differs = -1;
  char address[512] = "", version[64] = "";
  for (const std::string& checksum : {Checksum(info), Checksum(info + "x")})
    EXPECT_EQ(QsaCheckForUpdate(info.c_str(), checksum.c_str(), "5.0", &differs, address, sizeof address, version,
                                sizeof version),
              kQsaBadArgument);
  // The offer says the address is not valid and opens nothing either.
  g_opened.clear();
  wizard_test::BoxAnswerer answerer(IDYES);
  EXPECT_EQ(VxOfferUpdate(info.c_str(), Checksum(info).c_str(), "5.0", nullptr, RecordOpen), kQsaCancelled);
  EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(kVxTextUpdateAddressInvalid)});
  EXPECT_EQ(g_opened, "");
  EXPECT_EQ(Requests(), before);
  EXPECT_EQ(differs, -1);
}

TEST_F(UpdateCheckLoopback, ShortLongOrFailedAnswersAreFailures) {
  const std::string download = host_ + "/Vxpilot-5.1.zip";
  const std::string info = Publish("whole.txt", "5.1", download, Checksum(download));
  std::string body;
  ASSERT_EQ(Download(info, kVxMaxAnswerBytes, &body), kQsaOk);
  EXPECT_EQ(body, ReadText(site_ / "whole.txt"));
  EXPECT_EQ(Download(info, int64_t(body.size()) - 1), kQsaInternetFailed);  // longer than the bound
  EXPECT_EQ(Download(host_ + "/truncated/whole.txt", kVxMaxAnswerBytes), kQsaInternetFailed);
  EXPECT_EQ(Download(host_ + "/missing.txt", kVxMaxAnswerBytes), kQsaInternetFailed);
  EXPECT_EQ(Download("http://127.0.0.1:1/info.txt", kVxMaxAnswerBytes), kQsaInternetFailed);
  EXPECT_EQ(Download("http://127.0.0.1", kVxMaxAnswerBytes), kQsaBadArgument);
}

TEST_F(UpdateCheckLoopback, DownloadsWholeBlocks) {
  // 4096 bytes: two whole blocks, then a read that gives nothing.
  std::string expected(4096, 'x');
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>('a' + i % 26);
  std::ofstream(site_ / "blocks.bin", std::ios::binary) << expected;
  std::string body;
  ASSERT_EQ(Download(host_ + "/blocks.bin", 4096, &body), kQsaOk);
  EXPECT_EQ(body, expected);
}

TEST_F(UpdateCheckLoopback, OfferOpensTheCheckedAddressOnlyOnYes) {
  for (int button : {IDNO, IDYES}) {
    g_opened.clear();
    wizard_test::BoxAnswerer answerer(button);
    EXPECT_EQ(VxOfferCheckedUpdate(1, "5.1 %s", kDownload, nullptr, RecordOpen), kQsaOk);
    EXPECT_EQ(g_opened, button == IDYES ? kDownload : "");
    ASSERT_EQ(answerer.Texts().size(), 1u);
    // The version goes in as text, its own "%s" included.
    EXPECT_NE(answerer.Texts()[0].find("Version 5.1 %s of Orvix Pilot"), std::string::npos) << answerer.Texts()[0];
  }
  // The same version: only the information box.
  g_opened.clear();
  wizard_test::BoxAnswerer answerer(IDOK);
  EXPECT_EQ(VxOfferCheckedUpdate(0, "5.1", kDownload, nullptr, RecordOpen), kQsaOk);
  EXPECT_EQ(answerer.Texts(), std::vector<std::string>{"Orvix Pilot is up to date."});
  EXPECT_EQ(g_opened, "");
}

// Every way the check can fail is said in a box of its own, what happened
// and what to do, never as a bare error number; the caller then says
// nothing more.
TEST_F(UpdateCheckLoopback, EveryFailureIsSaidWithWhatToDo) {
  const std::string refused = "https://127.0.0.1:1/vxpilot/info.txt";  // no server listens there
  const struct {
    std::string address, checksum;
    int32_t text;
  } offers[] = {
      {refused, Checksum(refused), kVxTextUpdateServerUnreached},
      {refused, Checksum(refused + "x"), kVxTextUpdateAddressInvalid},
      {host_ + "/info.txt", Checksum(host_ + "/info.txt"), kVxTextUpdateAddressInvalid},  // plain HTTP
  };
  for (const auto& offer : offers) {
    SCOPED_TRACE(offer.address);
    g_opened.clear();
    wizard_test::BoxAnswerer answerer({IDOK}, 1, [&offer](const std::string& said) {
      if (offer.text == kVxTextUpdateServerUnreached) PictureBox(said, "update_check_offline_box.jpg");
    });
    EXPECT_EQ(VxOfferUpdate(offer.address.c_str(), offer.checksum.c_str(), "5.0", nullptr, RecordOpen), kQsaCancelled);
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{QsaGetString(offer.text)});
    EXPECT_EQ(g_opened, "");
  }
  // The statuses of an answer that came but cannot be used, and of the
  // temporary file, each with its own text.
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  const struct {
    QsaStatus status;
    std::string text;
  } statuses[] = {
      {kQsaInternetFailed, QsaGetString(kVxTextUpdateServerUnreached)},
      {kQsaBadArgument, QsaGetString(kVxTextUpdateAnswerUnusable)},      // incomplete or unverified
      {kQsaEqualsMissing, QsaGetString(kVxTextUpdateAnswerUnusable)},    // no property text
      {kQsaLongerThanBuffer, QsaGetString(kVxTextUpdateAnswerUnusable)},
      {kQsaOutOfMemory, QsaGetString(kVxTextUpdateNoMemory)},
      {kQsaShortWrite, "The update information could not be stored in the temporary folder " + std::string(temp)},
  };
  const std::string good = "https://updates.kesa.example/vxpilot/info.txt";
  for (const auto& c : statuses) {
    const std::string text = VxUpdateFailureText(c.status, good.c_str(), Checksum(good).c_str());
    EXPECT_EQ(text.substr(0, c.text.size()), c.text) << c.status;
    EXPECT_EQ(text.find("rror"), std::string::npos) << text;
  }
}

// A download page that no browser opens: the box gives its address to
// open by hand.
TEST_F(UpdateCheckLoopback, ADownloadPageThatCannotBeOpenedIsGivenToOpenByHand) {
  wizard_test::BoxAnswerer answerer(IDYES);
  EXPECT_EQ(VxOfferCheckedUpdate(1, "5.1", kDownload, nullptr, [](const char*) { return QsaStatus(2); }), kQsaCancelled);
  ASSERT_EQ(answerer.Texts().size(), 2u);
  EXPECT_NE(answerer.Texts()[1].find(kDownload), std::string::npos) << answerer.Texts()[1];
  EXPECT_NE(answerer.Texts()[1].find("web browser"), std::string::npos) << answerer.Texts()[1];
}

}  // namespace
