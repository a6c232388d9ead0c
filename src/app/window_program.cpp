#include "app/window_program.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace wexpan {

namespace {

constexpr const char* kName = "wexpan-window";

bool IsProgram(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string WindowProgramPath() {
  std::string self(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
  if (n <= 0) return {};
  self.resize(static_cast<std::size_t>(n));
  const std::string folder = self.substr(0, self.rfind('/'));
  for (const std::string& candidate :
       {folder + "/" + kName, folder + "/" WEXPAN_WINDOW_FROM_BIN "/" + kName}) {
    if (IsProgram(candidate)) return candidate;
  }
  return {};
}

void StartWindowProgram(const std::string& path, char** argv) {
  std::vector<char*> args;
  args.push_back(const_cast<char*>(path.c_str()));
  for (char** arg = argv + 1; *arg; ++arg) args.push_back(*arg);
  args.push_back(nullptr);
  ::execv(path.c_str(), args.data());
}

}  // namespace wexpan
