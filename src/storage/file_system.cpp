/*
 * The default descriptor limit, and three helpers that build a whole read, a bounded wait for a
 * lock and a whole write out of the narrow FileSystem calls. Each returns 0 or an errno value, as
 * those calls do, and never throws.
 */
#include "storage/file_system.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace wexpan {

std::uint64_t FileSystem::DescriptorLimit() {
  struct rlimit limit;
  // A failed query and an unlimited limit both count as no limit, shown as UINT64_MAX.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return UINT64_MAX;
  }
  return limit.rlim_cur;
}

int ReadWhole(FileSystem& fs, int fd, std::string& bytes, std::int64_t size) {
  if (size < 0) {
    FileFacts facts;
    if (const int err = fs.FactsOf(fd, facts)) return err;
    size = facts.size;
  }
  // The size is a hint: a file that grows or shrinks while it is read is
  // read to its real end.
  bytes.resize(static_cast<std::size_t>(size) + 1);
  std::size_t have = 0;
  for (;;) {
    // The buffer starts one byte past the hinted size, so a file that has not changed ends with a
    // read that returns 0 and needs no growth. With size 10 the buffer is 11: the first read gets
    // 10 and the second gets 0. A file that grew fills all 11 bytes and the buffer grows to
    // 11*2+4096.
    if (have == bytes.size()) bytes.resize(bytes.size() * 2 + 4096);
    std::size_t got = 0;
    if (const int err = fs.Read(fd, bytes.data() + have, bytes.size() - have,
                                static_cast<std::int64_t>(have), got)) {
      return err;
    }
    if (got == 0) break;
    have += got;
  }
  // Drops the unused tail, so `bytes` holds exactly what was read.
  bytes.resize(have);
  return 0;
}

int LockWithin(FileSystem& fs, int fd, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    const int err = fs.Lock(fd, false);
    // Success and any error other than a held lock end the wait at once.
    if (err != EWOULDBLOCK) return err;
    if (std::chrono::steady_clock::now() >= end) return EWOULDBLOCK;
    std::this_thread::sleep_for(pause);
    // The pause doubles from 100 µs and stops at 20 ms: 100, 200, 400, … 12800, then 20000.
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
}

int WriteWhole(FileSystem& fs, int fd, std::string_view bytes, std::int64_t offset) {
  while (!bytes.empty()) {
    std::size_t wrote = 0;
    if (const int err = fs.Write(fd, bytes.data(), bytes.size(), offset, wrote)) return err;
    // A write that takes nothing would loop forever.
    if (wrote == 0) return ENOSPC;
    bytes.remove_prefix(wrote);
    // A negative offset means the file position, which the system moves by itself.
    if (offset >= 0) offset += static_cast<std::int64_t>(wrote);
  }
  return 0;
}

}  // namespace wexpan
