// The update check's addresses, checksums and answers, without a server.
#include "wizard/core/vx_update_check.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/property_text.h"
#include "framework/core/property_tree.h"

namespace {

// Builds information file texts in memory, reads them into a property tree and compares what
// VxReadUpdateAnswer makes of them with the expected status, address, version and difference flag.
// The address splitter, the text checksum and the refusals of QsaCheckForUpdate are called
// directly. The addresses and checksums below belong together in pairs: an address edited without
// its checksum turns accepted cases into refused ones.
constexpr char kInfoAddress[] = "https://updates.kesa.example/vxpilot/info.txt";
// Checksums from a separate implementation of the text checksum.
constexpr char kInfoChecksum[] = "004564fb7c5698910d90a88d0be5b87e";
constexpr char kDownload[] = "https://updates.kesa.example/vxpilot/Vxpilot-5.1.zip";
constexpr char kDownloadChecksum[] = "54ab03d003dc26a3688de25a0bfa98cb";
// The same addresses over plain HTTP, which anyone on the path can answer.
constexpr char kPlainInfoAddress[] = "http://updates.kesa.example/vxpilot/info.txt";
constexpr char kPlainInfoChecksum[] = "c085959c2a87ab484538370e3d6d6b8e";
constexpr char kPlainDownload[] = "http://updates.kesa.example/vxpilot/Vxpilot-5.1.zip";
constexpr char kPlainDownloadChecksum[] = "313d0a4391486ed01dd430114f8bedc5";

std::string Checksum(const std::string& text) {
  // Room for the 32 hexadecimal digits and the terminating zero; zeroed, so it is a valid empty
  // string until something is written.
  char checksum[33] = {};
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not compile
  // in a function that returns a string.
  EXPECT_EQ(QsaTextChecksum(text.c_str(), checksum), kQsaOk);
  return checksum;
}

// The answer of an information file text, read as the check reads it.
struct Answer {
  // Runs one text through reader and check. The member initialisers of address and version take
  // effect before this body, so the buffers hold their starting texts when the check gets them.
  // addressSize is merely the size told to the check: the buffer stays 256 bytes, so a larger
  // number must not be passed.
  explicit Answer(const std::string& text, const char* current = "5.0", int32_t addressSize = 256) {
    QsaPropertyTree* tree = QsaNewPropertyTree();
    read = QsaReadPropertyTreeFromMemory(tree, text.data(), text.size());
    // The -1 is neither of the expected results 0 and 1, so a flag that was not written shows up
    // in a comparison.
    VxUpdateAnswer answer{-1, address, addressSize, version, sizeof version};
    // Runs whatever the reader returned, so a test should look at read before it draws conclusions
    // from status.
    status = VxReadUpdateAnswer(tree, kInfoAddress, current, &answer);
    // The flag has to be copied out of the local record; address and version need no copy, as the
    // record points at the members themselves.
    differs = answer.differs;
    QsaDisposePropertyTree(tree, true);
  }
  QsaStatus read, status;
  int32_t differs;
  // A marker text: finding it again after a refusal shows that the caller's buffer was left alone.
  char address[256] = "untouched";
  char version[8] = "";
};

// Values are put between the quotes as they are, so one containing a quote would change the syntax
// of the file. An empty argument still writes its key; the cases with a missing key or an unquoted
// value spell out their text by hand.
std::string InfoFile(const std::string& version, const std::string& address, const std::string& checksum) {
  return "CurrentVersion = \"" + version + "\"\nDownloadURL = \"" + address + "\"\nDownloadURLChecksum = \"" +
         checksum + "\"\n";
}

TEST(UpdateCheck, SplitsAddressesIntoHostAndPath) {
  const struct {
    const char* address;
    QsaStatus status;
    const char* host;
    const char* path;
  } cases[] = {
      {"http://host/a/b.txt", kQsaOk, "host", "/a/b.txt"},
      {"https://127.0.0.1:8080/", kQsaOk, "127.0.0.1:8080", "/"},
      {"host/x", kQsaOk, "host", "/x"},
      {"http://a.b/c://d", kQsaOk, "a.b", "/c://d"},
      {"http://a-very-long-host-name/p", kQsaOk, "a-very-long-hos", "/p"},  // cut to the host buffer
      {"http://host", kQsaBadArgument, "", ""},
      {"http:///path", kQsaBadArgument, "", ""},
      {"", kQsaBadArgument, "", ""},
  };
  for (const auto& c : cases) {
    // Fresh empty buffers for each case, so a refused address must leave both texts empty. The
    // host buffer holds 15 characters and the zero, hence "a-very-long-hos".
    char host[16] = "", path[64] = "";
    EXPECT_EQ(QsaSplitUrl(c.address, host, sizeof host, path, sizeof path), c.status) << c.address;
    EXPECT_STREQ(host, c.host) << c.address;
    EXPECT_STREQ(path, c.path) << c.address;
  }
  // Only the first 2047 characters count: a path beyond them is no path.
  const std::string longHost = "http://" + std::string(2040, 'h') + "/path";
  // The scheme's 7 characters and the 2040 of the host make 2047, so the slash is the first
  // character beyond the limit. The host buffer is larger than the whole address, so its size
  // cannot be the reason for the refusal.
  char host[4096], path[64];
  EXPECT_EQ(QsaSplitUrl(longHost.c_str(), host, sizeof host, path, sizeof path), kQsaBadArgument);
}

TEST(UpdateCheck, TextChecksumsMatchThePublishedOnes) {
  EXPECT_EQ(Checksum(kInfoAddress), kInfoChecksum);
  EXPECT_EQ(Checksum(kDownload), kDownloadChecksum);
  EXPECT_EQ(Checksum(kPlainInfoAddress), kPlainInfoChecksum);
  EXPECT_EQ(Checksum(kPlainDownload), kPlainDownloadChecksum);
  EXPECT_EQ(Checksum("a"), "6c6b0038cc58c4ef1cfc1b023df9c99e");
  EXPECT_EQ(Checksum(std::string(70, '\xff')), "b02d6b1bd3fbda07dc3a72e170003ba4");
  EXPECT_EQ(QsaVerifyTextChecksum(kDownload, kDownloadChecksum), kQsaOk);
  // The right digits in upper case are refused: the comparison is case sensitive.
  EXPECT_EQ(QsaVerifyTextChecksum(kDownload, "54AB03D003DC26A3688DE25A0BFA98CB"), kQsaBadArgument);
  EXPECT_EQ(QsaVerifyTextChecksum("", kDownloadChecksum), kQsaBadArgument);
  // A null checksum has its own status here, while QsaCheckForUpdate answers one with
  // kQsaBadArgument.
  EXPECT_EQ(QsaVerifyTextChecksum(kDownload, nullptr), kQsaNullRecord);
}

TEST(UpdateCheck, AnswersAreTakenOnlyWhenCompleteVerifiedAndOnTheUpdateHost) {
  std::string altered = kDownload;
  // The last four characters are ".zip", so the fifth from the end is the final digit of the
  // version.
  altered[altered.size() - 5] = '2';  // ...-5.2.zip
  const struct {
    std::string text;
    QsaStatus status;
  } cases[] = {
      {InfoFile("5.1", kDownload, kDownloadChecksum), kQsaOk},
      {InfoFile("5.1", altered, kDownloadChecksum), kQsaBadArgument},
      {InfoFile("5.1", kDownload, Checksum("https://updates.kesa.example/")), kQsaBadArgument},
      {"CurrentVersion = \"5.1\"\nDownloadURL = \"" + std::string(kDownload) + "\"\n", kQsaBadArgument},
      {"DownloadURL = \"" + std::string(kDownload) + "\"\nDownloadURLChecksum = \"" + kDownloadChecksum + "\"\n",
       kQsaBadArgument},
      {"CurrentVersion = 5\nDownloadURL = \"" + std::string(kDownload) + "\"\nDownloadURLChecksum = \"" +
           kDownloadChecksum + "\"\n",
       kQsaBadArgument},
      {InfoFile("5.1", "", ""), kQsaBadArgument},
      // Addresses with a matching checksum that are not the update host's web pages.
      {InfoFile("5.1", "file:///C:/Windows/System32/calc.exe", Checksum("file:///C:/Windows/System32/calc.exe")),
       kQsaBadArgument},
      {InfoFile("5.1", "C:/Windows/notepad.exe", Checksum("C:/Windows/notepad.exe")), kQsaBadArgument},
      {InfoFile("5.1", "https://evil.example/vxpilot.zip", Checksum("https://evil.example/vxpilot.zip")),
       kQsaBadArgument},
      {InfoFile("5.1", "https://updates.kesa.example.evil.example/x",
                Checksum("https://updates.kesa.example.evil.example/x")),
       kQsaBadArgument},
      {InfoFile("5.1", "https://updates.kesa.example@evil.example/x",
                Checksum("https://updates.kesa.example@evil.example/x")),
       kQsaBadArgument},
      {InfoFile("5.1", "https://updates.kesa.example:8443/x", Checksum("https://updates.kesa.example:8443/x")),
       kQsaBadArgument},
      {InfoFile("5.1", "https://updates.kesa.example/a b", Checksum("https://updates.kesa.example/a b")),
       kQsaBadArgument},
      {InfoFile("5.1", "HTTPS://Updates.Kesa.Example/x", Checksum("HTTPS://Updates.Kesa.Example/x")), kQsaOk},
      // The update host's page over plain HTTP, with its own checksum: anyone on the path could serve it.
      {InfoFile("5.1", kPlainDownload, kPlainDownloadChecksum), kQsaBadArgument},
      {InfoFile("5.1", "ftp://updates.kesa.example/x", Checksum("ftp://updates.kesa.example/x")), kQsaBadArgument},
      // The version is shown to the user: 1 to 32 printable ASCII characters.
      {InfoFile(std::string(32, '9'), kDownload, kDownloadChecksum), kQsaOk},
      {InfoFile("<b>5.1</b> & %s %n", kDownload, kDownloadChecksum), kQsaOk},
      {InfoFile(std::string(33, '9'), kDownload, kDownloadChecksum), kQsaBadArgument},
      {InfoFile("", kDownload, kDownloadChecksum), kQsaBadArgument},
      {InfoFile("5.1\t", kDownload, kDownloadChecksum), kQsaBadArgument},
      {InfoFile("5.1\r\nPlease run setup.exe", kDownload, kDownloadChecksum), kQsaBadArgument},
      {InfoFile("5.1\xe9", kDownload, kDownloadChecksum), kQsaBadArgument},
  };
  for (const auto& c : cases) {
    // The version buffer of Answer holds 7 characters, yet the row with 32 is accepted: the limit
    // applies to the text in the file, not to the caller's buffer.
    Answer answer(c.text);
    // Stops at a text the reader cannot parse, since a refusal after that would say nothing about
    // the check's own rules.
    ASSERT_EQ(answer.read, kQsaOk) << c.text;
    EXPECT_EQ(answer.status, c.status) << c.text;
    if (c.status != kQsaOk) {
      EXPECT_STREQ(answer.address, "untouched") << c.text;
    }
  }
}

// The flag tells inequality, not order: an older "4.9" against "5.0" gives 1, and so does a single
// trailing space on either side.
TEST(UpdateCheck, AnyDifferenceOfTheVersionTextCounts) {
  const struct {
    const char* advertised;
    const char* current;
    int32_t differs;
  } cases[] = {{"5.0", "5.0", 0}, {"5.0 ", "5.0", 1}, {"5.0", "5.0 ", 1}, {"4.9", "5.0", 1}, {"5.0", "5.00", 1}};
  for (const auto& c : cases) {
    Answer answer(InfoFile(c.advertised, kDownload, kDownloadChecksum), c.current);
    ASSERT_EQ(answer.status, kQsaOk);
    EXPECT_EQ(answer.differs, c.differs) << '"' << c.advertised << "\" against \"" << c.current << '"';
    EXPECT_STREQ(answer.version, c.advertised);
    EXPECT_STREQ(answer.address, kDownload);
  }
  // The version is cut to its buffer; an address that does not fit is refused.
  Answer longVersion(InfoFile("5.0.1234-beta", kDownload, kDownloadChecksum));
  EXPECT_EQ(longVersion.status, kQsaOk);
  EXPECT_STREQ(longVersion.version, "5.0.123");
  EXPECT_EQ(longVersion.differs, 1);
  // sizeof counts the terminating zero: the address has 52 characters and needs 53 bytes, and the
  // check is told 52, one too few.
  Answer shortBuffer(InfoFile("5.1", kDownload, kDownloadChecksum), "5.0", sizeof kDownload - 1);
  EXPECT_EQ(shortBuffer.status, kQsaLongerThanBuffer);
  EXPECT_STREQ(shortBuffer.address, "untouched");
}

// A request would fail otherwise (no HTTP client in the native tree, no
// update host in the tests' Windows).
TEST(UpdateCheck, UnverifiedOrPlainHttpInfoAddressIsRefusedBeforeAnyRequest) {
  int32_t differs = -1;
  char address[256] = "", version[32] = "";
  // A well-formed checksum, but that of the download address, so the information address fails its
  // verification.
  EXPECT_EQ(QsaCheckForUpdate(kInfoAddress, kDownloadChecksum, "5.0", &differs, address, sizeof address, version,
                              sizeof version),
            kQsaBadArgument);
  // Here the checksum does match its address, which leaves plain HTTP as the reason for the
  // refusal.
  EXPECT_EQ(QsaCheckForUpdate(kPlainInfoAddress, kPlainInfoChecksum, "5.0", &differs, address, sizeof address,
                              version, sizeof version),
            kQsaBadArgument);
  EXPECT_EQ(QsaCheckForUpdate(nullptr, kInfoChecksum, "5.0", &differs, address, 256, version, 32), kQsaBadArgument);
  EXPECT_EQ(QsaCheckForUpdate(kInfoAddress, nullptr, "5.0", &differs, address, 256, version, 32), kQsaBadArgument);
  // Still the starting value after four refused calls: none of them wrote the flag.
  EXPECT_EQ(differs, -1);
}

}  // namespace
