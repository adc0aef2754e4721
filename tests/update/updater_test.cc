/*
 * Runs the updater against a loopback server with keys made for the test, up to an installer that
 * only records what it is given. In the UpdaterTest cases offer() publishes a manifest and a
 * package, and update_with() then checks, downloads and installs, stopping at the first error.
 * Refusals are told apart by their exact messages, so a case cannot pass for the wrong reason. The
 * last two tests read manifests and build installer commands without a server.
 */
#include "update/updater.hh"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "update/minisign.hh"
#include "support/http_server.hh"
#include "update/signing.hh"

namespace {

using test_support::Route;

// Keeps what it was asked to install: the file's bytes and its folder's permissions.
class FakeInstaller : public update::Installer {
public:
  // Reads the file during the call, because the updater removes it once the install is over; a
  // test that looked later would find nothing.
  error::Result<error::Done> install(const std::string& path) override {
    installed_bytes = update_test::read_file(path);
    struct stat folder {};
    ::stat(std::filesystem::path(path).parent_path().c_str(), &folder);
    // Keeps the permission bits and drops the file type, so the value compares directly with 0700.
    folder_mode = folder.st_mode & 0777;
    installed_path = path;
    return error::Done{};
  }
  std::string installed_bytes;
  std::string installed_path;
  unsigned folder_mode = 0;
};

// The members are built in the order declared: the signer makes its keys inside folder, and so has
// to come after it. SetUp needs the running server for its origin.
class UpdaterTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto made = update::http::Client::make("Lumisoria/1.0.0");
    ASSERT_TRUE(made);
    // The test server speaks plain http, so its origin is allowed here by name; the "http address"
    // case below shows another http address being refused.
    made.value()->allow_test_origin(server.origin());
    client = made.value();
  }

  // Serves a manifest naming the version and a package at /package.deb.
  void offer(const std::string& version, const std::string& package, const std::string& signature, const std::string& url = "") {
    // An empty url means the package on the test server. With another url the package is still
    // served, but the manifest points elsewhere.
    const std::string address = url.empty() ? server.origin() + "/package.deb" : url;
    server.route("/update",
                 {"200 OK", R"({"version":")" + version + R"(","notes":"","pub_date":"2026-12-01T00:00:00Z","platforms":{"linux-)" +
                                target.arch + R"(-deb":{"url":")" + address + R"(","signature":")" + signature + R"("}}})"});
    server.route("/package.deb", {"200 OK", package});
  }

  // The default limit is 1 GiB, far above the test packages; only the cap test passes a smaller
  // one.
  std::unique_ptr<update::Updater> updater(const std::string& key, std::size_t limit = std::size_t{1} << 30) {
    // 1.0.0 is the running version that each offered one is compared with.
    update::UpdaterParts parts{{key, true}, "1.0.0", target, client, installer, limit};
    auto made = update::Updater::make(server.origin() + "/update", std::move(parts));
    // EXPECT and a null return, because a fatal ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(made) << made.error().message;
    return made ? std::move(made.value()) : nullptr;
  }

  // The whole run as the update command makes it: check, download, install.
  error::Result<error::Done> update_with(const std::string& key, std::size_t limit = std::size_t{1} << 30) {
    auto made = updater(key, limit);
    if (!made) return error::Error("no updater");
    auto found = made->check();
    if (!found) return found.error();
    // A check can succeed and still hold nothing, when the offer is not newer. It becomes an error
    // here so that the cases can compare a message.
    if (!found.value()) return error::Error("no newer version");
    auto bytes = made->download(*found.value(), {});
    if (!bytes) return bytes.error();
    return made->install(*found.value(), bytes.value());
  }

  update_test::TempFolder folder;
  update_test::Signer signer{folder.path() / "vendor"};
  test_support::Server server;
  update::Target target = update::Target::of_build("deb");
  std::shared_ptr<update::http::Client> client;
  std::shared_ptr<FakeInstaller> installer = std::make_shared<FakeInstaller>();
};

TEST_F(UpdaterTest, AGoodPackageIsInstalledFromAPrivateFolderInBothSignatureForms) {
  for (const bool is_legacy : {false, true}) {
    // Other bytes on each pass, so the second cannot pass on what the first left in the installer.
    const std::string package = is_legacy ? "legacy package bytes" : "package bytes";
    // The trusted comment holds fields separated by tabs, and the version is found after the
    // timestamp.
    offer("1.0.1", package, signer.sign(package, "timestamp:1\tversion:1.0.1", is_legacy));
    auto done = update_with(signer.public_key());
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(installer->installed_bytes, package);
    // Only the owner may enter the folder, so no other account can swap the package between
    // download and install.
    EXPECT_EQ(installer->folder_mode, 0700u);
    EXPECT_EQ(std::filesystem::path(installer->installed_path).filename(), "lumisoria.deb");
    EXPECT_FALSE(std::filesystem::exists(installer->installed_path)) << "the package file is removed after installing";
  }
}

TEST_F(UpdaterTest, RefusesWhatIsNotTheVendorsNewerPackage) {
  update_test::Signer other(folder.path() / "other");
  const std::string package = "package bytes";
  // A valid signature for 1.0.1, shared by the cases that spoil something else.
  const std::string good = signer.sign(package, "version:1.0.1");
  // The trusted comment's line changed, the signature lines kept.
  auto signature_text = [](const std::string& base64) {
    gsize length = 0;
    guchar* raw = g_base64_decode(base64.c_str(), &length);
    std::string text(reinterpret_cast<char*>(raw), length);
    g_free(raw);
    return text;
  };
  std::string edited = signature_text(good);
  // The text replaced is 13 characters long. Minisign signs the trusted comment too, so the new
  // version no longer fits the signature kept below it.
  edited.replace(edited.find("version:1.0.1"), 13, "version:1.0.2");
  struct Case {
    const char* name;
    std::string version;
    std::string served;
    std::string signature;
    std::string url;
    std::string message;
  };
  // Most cases break one link only. The older package has a valid signature but names 0.9.0, so
  // offering it as 1.0.1 is refused by the version alone. The equal and older versions already end
  // at check(), before any download.
  const std::vector<Case> cases = {
      {"tampered bytes", "1.0.1", "package bytez", good, "", "the signature does not match the package"},
      {"tampered trusted comment", "1.0.2", package, update_test::base64(edited), "", "the signature's trusted comment was changed"},
      {"wrong key", "1.0.1", package, other.sign(package, "version:1.0.1"), "", "the signature was made with another key"},
      {"older package signed for its version", "1.0.1", package, signer.sign(package, "version:0.9.0"), "",
       "the signature is for version 0.9.0, not 1.0.1"},
      {"no signed version", "1.0.1", package, signer.sign(package, "timestamp:1"), "", "the signature does not name its version"},
      {"equal version", "1.0.0", package, signer.sign(package, "version:1.0.0"), "", "no newer version"},
      {"older version", "0.9.9", package, signer.sign(package, "version:0.9.9"), "", "no newer version"},
      {"http address", "1.0.1", package, good, "http://example.com/package.deb",
       "the package address is not an https address: http://example.com/package.deb"},
  };
  for (const auto& each : cases) {
    offer(each.version, each.served, each.signature, each.url);
    // Cleared so that bytes from an earlier case cannot be taken for this one's.
    installer->installed_bytes.clear();
    auto done = update_with(signer.public_key());
    ASSERT_FALSE(done) << each.name;
    EXPECT_EQ(done.error().message, each.message) << each.name;
    EXPECT_EQ(installer->installed_bytes, "") << each.name << " must not reach the installer";
  }
}

TEST_F(UpdaterTest, RefusesABodyOverTheCapAndAManifestWithARepeatedKey) {
  // The signature is good and 4096 bytes exceed the cap of 1024, so the size is the sole reason to
  // refuse.
  const std::string package(4096, 'x');
  offer("1.0.1", package, signer.sign(package, "version:1.0.1"));
  auto done = update_with(signer.public_key(), 1024);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message, update::http::too_large);

  // With a repeated key, which version counts would depend on the parser, so the whole manifest is
  // refused.
  server.route("/update", {"200 OK", R"({"version":"1.0.1","version":"9.9.9","url":"https://a/b","signature":"s"})"});
  auto found = updater(signer.public_key())->check();
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().message, "the update manifest is not a JSON object without repeated keys");
}

TEST(UpdateManifest, TakesThePackageKindsEntryThenThePlatformsAndTopLevelEntries) {
  update::Target target{"linux", "x86_64", "deb"};
  struct Case {
    std::string manifest;
    std::string url;
  };
  // The entry for linux-x86_64-deb wins over linux-x86_64, even when listed after it; the top
  // level serves when there are no platforms. The last manifest gives its version as the name
  // "v1.0.1", read without the v.
  const std::vector<Case> cases = {
      {R"({"version":"1.0.1","platforms":{"linux-x86_64":{"url":"https://a/general","signature":"s"},)"
       R"("linux-x86_64-deb":{"url":"https://a/deb","signature":"s"}}})",
       "https://a/deb"},
      {R"({"version":"1.0.1","platforms":{"linux-x86_64":{"url":"https://a/general","signature":"s"}}})", "https://a/general"},
      {R"({"name":"v1.0.1","url":"https://a/top","signature":"s"})", "https://a/top"},
  };
  for (const auto& each : cases) {
    auto read = update::read_manifest(each.manifest, target, "1.0.0");
    // Two checks: the manifest was read, and it holds a version newer than 1.0.0.
    ASSERT_TRUE(read && read.value()) << each.manifest;
    EXPECT_EQ(read.value()->url, each.url);
    EXPECT_EQ(read.value()->version, "1.0.1");
  }
  // Platforms without an entry for this machine are a failure, not the same as having no newer
  // version.
  EXPECT_FALSE(update::read_manifest(R"({"version":"1.0.1","platforms":{"linux-aarch64":{"url":"u","signature":"s"}}})", target, "1.0.0"));
}

TEST(PkexecInstaller, InstallsThroughAnArgumentVectorWithThePathAsOneWord) {
  // A shell would split this at the semicolon and run a second command. As one element of the
  // vector it stays one word, and the -- before it ends the options.
  const std::string path = "/tmp/x; rm -rf ~/lumisoria.deb";
  EXPECT_EQ(update::PkexecInstaller("deb").command(path), (std::vector<std::string>{"pkexec", "/usr/bin/dpkg", "--install", "--", path}));
  EXPECT_EQ(update::PkexecInstaller("rpm").command(path), (std::vector<std::string>{"pkexec", "/usr/bin/rpm", "--upgrade", "--", path}));
}

}  // namespace
