// Throwaway minisign key pairs for the update tests, made with Debian's minisign in a
// temporary folder that goes away with the test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <glib.h>

namespace update_test {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline std::string base64(const std::string& text) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(text.data()), text.size());
  std::string out = encoded;
  g_free(encoded);
  return out;
}

/// A key pair whose secret key never leaves the test's folder.
class Signer {
public:
  explicit Signer(const std::filesystem::path& folder) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    run("minisign -G -W -p '" + (folder_ / "key.pub").string() + "' -s '" + (folder_ / "key.sec").string() + "' >/dev/null");
  }
  /// The public key as the manifest holds it.
  std::string public_key() const { return base64(read_file(folder_ / "key.pub")); }
  /// The signature file of the bytes, as base64, with the trusted comment given.
  std::string sign(const std::string& bytes, const std::string& comment, bool is_legacy = false) const {
    const auto file = folder_ / "package";
    std::ofstream(file, std::ios::binary) << bytes;
    run("minisign -S " + std::string(is_legacy ? "-l " : "") + "-s '" + (folder_ / "key.sec").string() + "' -m '" + file.string() +
        "' -t '" + comment + "' -x '" + (folder_ / "package.minisig").string() + "' </dev/null >/dev/null");
    return base64(read_file(folder_ / "package.minisig"));
  }

private:
  static void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  }
  std::filesystem::path folder_;
};

/// A folder of its own for one test, removed afterwards.
class TempFolder {
public:
  TempFolder() {
    gchar* made = g_dir_make_tmp("lumisoria-update-test-XXXXXX", nullptr);
    path_ = made;
    g_free(made);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace update_test
