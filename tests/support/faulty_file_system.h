// The real file system with faults put in where a test asks, so that what
// a real disk, another program or a hostile user does rarely happens on
// cue, for any user: a full disk at byte N, a refused rename, a short
// write, a page changed or swapped for a link between its read and its
// write.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "storage/real_file_system.h"

namespace wexpan::test {

class FaultyFileSystem : public FileSystem {
 public:
  enum class Call {
    FactsOfPath,
    ReadLink,
    OpenFolder,
    OpenPath,
    OpenToLock,
    OpenIn,
    CreateIn,
    FactsIn,
    MayWriteIn,
    RenameIn,
    RemoveIn,
    ListFolder,
    Read,
    Write,
    Reserve,
    Truncate,
    StartWriteback,
    SyncData,
    Sync,
    SetOwner,
    SetPermissions,
    SetAttribute,
    Lock,
    Close,
    CurrentFolder
  };
  struct Event {
    Call call;
    // The name the call is about: its last part, as opened or named (for
    // a rename, the new name; slashes at the end left off); for a call on
    // a descriptor, the name it was opened under.
    std::string name;
    std::int64_t offset = -1;   // Read, Write: where (-1: at the position)
    std::size_t size = 0;       // Read, Write: how many bytes asked
    std::uint64_t written = 0;  // Write: bytes written through this descriptor before
  };
  // Asked before each call: an errno fails the call, 0 lets it pass. A
  // Write may be cut short by setting `allowed` below the size asked.
  using Hook = std::function<int(const Event& event, std::size_t& allowed)>;

  // The hook is called as it is, on the thread of the call (a commit's
  // are others, several at once while a group's files are flushed); it
  // keeps its own state from call to call.
  explicit FaultyFileSystem(Hook hook = {}) : hook_(std::move(hook)) {}
  // Not while a run is using the file system.
  void SetHook(Hook hook);
  // Where the process's file-size limit would stop a write.
  std::uint64_t sizeLimit = UINT64_MAX;
  // How long a run waits in all for locks held by other programs.
  double lockWaitSeconds = 30;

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
  // Asked as a RenameIn of `a` to `b`: to a hook it is the rename that
  // puts a new text in place.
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
  double LockWaitSeconds() override { return lockWaitSeconds; }

 private:
  int Ask(Call call, const std::string& name, std::int64_t offset = -1, std::size_t size = 0,
          std::size_t* allowed = nullptr, std::uint64_t written = 0);
  int Ask(Call call, int fd, std::int64_t offset = -1, std::size_t size = 0,
          std::size_t* allowed = nullptr);
  void Opened(int fd, const std::string& name);

  RealFileSystem real_;
  std::mutex mutex_;  // for the names: commits run on a second thread
  Hook hook_;
  std::map<int, std::string> names_;
  std::map<int, std::uint64_t> written_;
};

}  // namespace wexpan::test
