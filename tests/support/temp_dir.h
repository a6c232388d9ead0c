// A fresh folder per test, removed with everything in it afterwards.
#pragma once

#include <string>
#include <string_view>

namespace wexpan::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The full path of `name` inside the folder.
  std::string File(std::string_view name) const;
  // Writes `bytes` to `name` inside the folder and returns its full path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  // The names in the folder, sorted, hidden ones included.
  std::string Listing() const;

 private:
  std::string path_;
};

// Makes `folder` the current folder for as long as it lives, then the one
// before again, so that names from the current folder are known.
class InFolder {
 public:
  explicit InFolder(const std::string& folder);
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::string before_;
};

// The whole content of a file; throws std::runtime_error when it cannot be read.
std::string ReadBytes(const std::string& path);

}  // namespace wexpan::test
