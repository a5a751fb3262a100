// The player against a content server on HTTPS (127.0.0.1), with certificates from a test authority
// made here: the start reaches the game when the package's "ca.pem" trusts that authority, and is
// refused, with the certificate's fault in the log, when it does not, when the certificate names
// another host and when it has expired.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <thread>

#include "app/serve.h"
#include "app/sntp_serve.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

// A certificate authority and the server certificates it signs, made with the openssl tool.
class TestAuthority {
 public:
  TestAuthority(std::string folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {
    Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", Key(), "-out", Pem(), "-subj",
             "/CN=" + name_, "-days", "2"});
  }
  std::string Pem() const { return folder_ + "/" + name_ + ".pem"; }
  // A server certificate "<file>.pem" with its key "<file>.key" for the names given
  // ("DNS:localhost,IP:127.0.0.1"), valid for `days` from now (negative: expired that long ago).
  void Issue(const std::string& file, const std::string& altNames, int days) const {
    const std::string base = folder_ + "/" + file;
    Openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", base + ".key", "-out", base + ".csr", "-subj",
             "/CN=" + file});
    test::WriteFile(base + ".ext", "subjectAltName=" + altNames + "\n");
    Openssl({"x509", "-req", "-in", base + ".csr", "-CA", Pem(), "-CAkey", Key(), "-CAcreateserial", "-days", std::to_string(days), "-extfile",
             base + ".ext", "-out", base + ".pem"});
  }

 private:
  std::string Key() const { return folder_ + "/" + name_ + ".key"; }
  void Openssl(std::vector<std::string> args) const {
    args.insert(args.begin(), "/usr/bin/openssl");
    ASSERT_EQ(test::WaitExit(test::Spawn(args, folder_ + "/openssl.log")), 0) << test::ReadFile(folder_ + "/openssl.log");
  }
  std::string folder_, name_;
};

// The published content over HTTPS, as `gamehost serve` publishes it over HTTP.
class HttpsContentServer {
 public:
  HttpsContentServer(const std::string& root, const std::string& certificate) : server_((certificate + ".pem").c_str(), (certificate + ".key").c_str()) {
    server_.Get(R"(/.*)", [root](const httplib::Request& request, httplib::Response& response) {
      std::string relative = serve::VersionFileForPath(request.path);
      if (relative.empty()) relative = request.path.substr(1);
      const std::string file = root + "/" + relative;
      if (relative.find("..") != std::string::npos || !std::filesystem::is_regular_file(file)) {
        response.status = 404;
        return;
      }
      response.set_content(test::ReadFile(file), "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 5000 && port_ > 0 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~HttpsContentServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  bool valid() { return server_.is_valid() && port_ > 0; }
  int port() const { return port_; }

 private:
  httplib::SSLServer server_;
  int port_ = -1;
  std::thread thread_;
};

struct TlsCase {
  const char* name;
  const char* host;         // how the server list names the server
  const char* certificate;  // which one the server shows
  std::string logged;       // empty: the start reaches the game
  friend void PrintTo(const TlsCase& c, std::ostream* os) { *os << c.name; }
};

class HttpsStart : public ::testing::TestWithParam<TlsCase> {
 protected:
  test::TempFolder folder{"gh-https"};
  const std::string work = folder.path();
  sntp::Responder timeServer;
};

TEST_P(HttpsStart, ReachesTheGameOnlyWithAValidCertificateFromTheAuthorityThePackageTrusts) {
  const TlsCase& c = GetParam();
  TestAuthority authority(work, "authority"), stranger(work, "stranger");
  authority.Issue("server", "DNS:localhost,IP:127.0.0.1", 2);
  authority.Issue("elsewhere", "DNS:content.example", 2);
  authority.Issue("expired", "DNS:localhost,IP:127.0.0.1", -1);
  stranger.Issue("unknown", "DNS:localhost,IP:127.0.0.1", 2);
  ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "pack", std::string(GAMEHOST_SAMPLE_CONTENT_DIR), "--out", work + "/site"}, work + "/pack.log")), 0);
  HttpsContentServer server(work + "/site", work + "/" + c.certificate);
  ASSERT_TRUE(server.valid());
  const std::string url = std::string("https://") + c.host + ":" + std::to_string(server.port());
  std::filesystem::copy(std::string(GAMEHOST_SOURCE_DIR) + "/samples/package", work + "/package", std::filesystem::copy_options::recursive);
  ASSERT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "pack", std::string(GAMEHOST_SAMPLE_CONTENT_DIR), "--out", work + "/site", "--package",
                                        work + "/package", "--server", url},
                                       work + "/pack2.log")),
            0);
  std::filesystem::copy_file(authority.Pem(), work + "/package/ca.pem");  // the package trusts this authority only
  ASSERT_NE(timeServer.Start(), 0) << timeServer.error();
  EXPECT_EQ(test::WaitExit(test::Spawn({GAMEHOST_BINARY, "run", "--package", work + "/package", "--data", work + "/data", "--platform", "android",
                                        "--headless", "--frames", "240", "--time-servers", timeServer.endpoint() + "," + timeServer.endpoint()},
                                       work + "/run.log")),
            0);
  const std::string log = test::ReadFile(work + "/data/gamehost.log");
  EXPECT_NE(log.find("HTTPS trusts only the certificate authorities in " + work + "/package/ca.pem"), std::string::npos) << log;
  if (c.logged.empty()) {
    EXPECT_NE(log.find("Start-up reached the script runtime stage"), std::string::npos) << log;
    EXPECT_EQ(test::ReadFile(work + "/data/res/manifest_1.0.1.dat"), test::ReadFile(work + "/site/res/manifest_1.0.1.dat"));
    return;
  }
  EXPECT_NE(log.find("The version probe got no version from any server (" + url + ": "), std::string::npos) << log;
  EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(work + "/data/res/manifest_1.0.1.dat"));  // nothing of the server's was taken
}

INSTANTIATE_TEST_SUITE_P(Certificates, HttpsStart,
                         ::testing::Values(TlsCase{"Trusted", "127.0.0.1", "server", ""},
                                           TlsCase{"TrustedByHostName", "localhost", "server", ""},
                                           TlsCase{"UntrustedAuthority", "127.0.0.1", "unknown", "SSL certificate problem: unable to get local issuer certificate"},
                                           TlsCase{"WrongHostName", "127.0.0.1", "elsewhere", "no alternative certificate subject name matches target host name '127.0.0.1'"},
                                           TlsCase{"Expired", "127.0.0.1", "expired", "SSL certificate problem: certificate has expired"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
