/*
 * Gives each test its own folder. TempDir makes a unique folder under the system temp folder and
 * deletes it, with everything in it, when destroyed. InFolder switches the process's current
 * folder for one scope and switches back. ReadBytes returns a file's raw content.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace wexpan::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "wexpan-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, which is why it writes into the string's own
  // writable buffer. On success that buffer holds the new folder's name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave folders without write permission behind.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Adds owner read, write and execute to every entry so that remove_all can enter and empty
    // folders a test made read-only. All errors go to `ec`, so the destructor never throws.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::string TempDir::File(std::string_view name) const { return path_ + "/" + std::string(name); }

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string full = File(name);
  // Binary mode keeps CR LF exactly as given; trunc replaces any earlier file of that name.
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream's state after the write catches both a failed open and a failed write.
  if (!out) throw std::runtime_error("cannot write " + full);
  return full;
}

std::string TempDir::Listing() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& n : names) joined += n + "\n";
  return joined;
}

// The current folder is captured in the initializer list, before the constructor body changes it.
InFolder::InFolder(const std::string& folder) : before_(fs::current_path().string()) {
  fs::current_path(folder);
}

InFolder::~InFolder() {
  std::error_code ec;
  // The error_code overload lets the destructor go on quietly if the earlier folder is gone.
  fs::current_path(before_, ec);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace wexpan::test
