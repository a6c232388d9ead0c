#include "engine/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engine/error.h"
#include "engine/unique_fd.h"

namespace wexpan {

namespace {

FileStamp StampFrom(const struct stat& st) {
  return FileStamp{FileIdentity{st.st_dev, st.st_ino}, static_cast<std::int64_t>(st.st_size),
                   st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                   st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
}

}  // namespace

void file_detail::CheckName(const std::string& name, const char* source) {
  if (name.find('\0') != std::string::npos) RaiseFileError(EINVAL, source);
}

bool FileExists(const std::string& name, FileIdentity* identity) {
  file_detail::CheckName(name, "FileExists");
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) {
    if (identity) *identity = FileIdentity{st.st_dev, st.st_ino};
    return S_ISREG(st.st_mode);
  }
  if (errno == ENOENT || errno == ENOTDIR) return false;
  RaiseFileError(errno, "FileExists");
}

FileStamp StampOf(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) RaiseFileError(errno, "WriteTextFile");
  return StampFrom(st);
}

void ReadTextFileInto(const std::string& name, std::string& buffer, FileStamp* stamp) {
  file_detail::CheckName(name, "ReadTextFile");
  // Reading a page should not dirty its inode with a new access time; only
  // the file's owner may ask for that, so others read it the plain way.
  // O_NONBLOCK: a name that has become a FIFO must not stop the run forever.
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  UniqueFd fd(::open(name.c_str(), kFlags | O_NOATIME));
  if (!fd && errno == EPERM) fd.reset(::open(name.c_str(), kFlags));
  if (!fd) RaiseFileError(errno, "ReadTextFile");
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) RaiseFileError(errno, "ReadTextFile");
  if (S_ISDIR(st.st_mode)) RaiseFileError(EISDIR, "ReadTextFile");
  if (!S_ISREG(st.st_mode)) Raise(ErrNoFile, "ReadTextFile", "No file");
  if (stamp) *stamp = StampFrom(st);
  // The size is a hint: a file that grows or shrinks while it is read is
  // read to its real end.
  buffer.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == buffer.size()) buffer.resize(std::max<std::size_t>(buffer.size() * 2, 4096));
    const ssize_t n = ::read(fd.get(), buffer.data() + have, buffer.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(errno, "ReadTextFile");
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  buffer.resize(have);
}

void ReadTextFile(const std::string& name, std::string& content) {
  std::string read;
  ReadTextFileInto(name, read);
  content.swap(read);
}

}  // namespace wexpan
