// The file system as the system's calls make it, with nothing added.
//
// Every open takes O_CLOEXEC, O_NONBLOCK and O_NOCTTY: a FIFO never stops
// the caller, a terminal never becomes the program's, and no descriptor is
// passed on to programs started later. A read-only open asks for no access
// time update where the caller owns the file.
#pragma once

#include "storage/file_system.h"

namespace wexpan {

class RealFileSystem final : public FileSystem {
 public:
  int FactsOfPath(const std::string& path, bool followLinks, FileFacts& facts) override;
  int ReadLink(const std::string& path, std::string& target) override;
  int OpenFolder(const std::string& path, UniqueFd& folder) override;
  int CreateFolder(const std::string& path, mode_t mode) override;
  int OpenPath(const std::string& path, Access access, UniqueFd& file) override;
  int OpenToLock(const std::string& path, UniqueFd& file) override;
  int OpenIn(int folder, const std::string& name, Access access, UniqueFd& file) override;
  int CreateIn(int folder, const std::string& name, mode_t mode, UniqueFd& file) override;
  int FactsIn(int folder, const std::string& name, FileFacts& facts) override;
  int MayWriteIn(int folder, const std::string& name) override;
  int RenameIn(int folder, const std::string& from, const std::string& to) override;
  int ExchangeIn(int folder, const std::string& a, const std::string& b) override;
  int RemoveIn(int folder, const std::string& name) override;
  int ListFolder(int folder, std::vector<std::string>& names) override;
  int FactsOf(int fd, FileFacts& facts) override;
  int Read(int fd, char* data, std::size_t size, std::int64_t offset, std::size_t& got) override;
  int Write(int fd, const char* data, std::size_t size, std::int64_t offset,
            std::size_t& wrote) override;
  int Reserve(int fd, std::int64_t length) override;
  int Truncate(int fd, std::int64_t length) override;
  int StartWriteback(int fd) override;
  int SyncData(int fd) override;
  int Sync(int fd) override;
  int SetOwner(int fd, uid_t owner, gid_t group) override;
  int SetPermissions(int fd, mode_t permissions) override;
  int AttributeNames(int fd, std::vector<std::string>& names) override;
  int GetAttribute(int fd, const std::string& name, std::string& value) override;
  int SetAttribute(int fd, const std::string& name, std::string_view value) override;
  int RemoveAttribute(int fd, const std::string& name) override;
  int Lock(int fd, bool wait) override;
  int Duplicate(int fd, UniqueFd& copy) override;
  int Close(UniqueFd& fd) override;
  int CurrentFolder(std::string& path) override;
  std::uint64_t FileSizeLimit() override;
};

}  // namespace wexpan
