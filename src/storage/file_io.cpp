/*
 * Tests names and reads text files through the FileSystem interface, turning each error number
 * into a raised error tagged with a source name. ReadTextFile first locates the page with links
 * followed. ReadPage then opens the resolved path, and ReadOpened checks the entry's kind and
 * reads it whole. FileExists answers false only when nothing is at the name and raises for any
 * other failure.
 */
#include "storage/file_io.h"

#include <cerrno>

#include "base/error.h"
#include "storage/page_location.h"

namespace wexpan {

namespace {

// Reads the open file whole; anything but an ordinary file is not there.
void ReadOpened(FileSystem& fs, int fd, std::string& buffer, FileStamp* stamp) {
  FileFacts facts;
  // Kind, stamp and size all come from the opened descriptor, so they describe the very file that
  // is read.
  if (const int err = fs.FactsOf(fd, facts)) RaiseFileError(err, "ReadTextFile");
  if (facts.kind == EntryKind::Folder) RaiseFileError(EISDIR, "ReadTextFile");
  // A FIFO, device or socket is raised as NoFile rather than as an I/O error.
  if (facts.kind != EntryKind::File) Raise(Failure::NoFile, "ReadTextFile");
  if (stamp) *stamp = facts.Stamp();
  if (const int err = ReadWhole(fs, fd, buffer, facts.size)) RaiseFileError(err, "ReadTextFile");
}

}  // namespace

void file_detail::CheckName(const std::string& name, const char* source) {
  // A name with an embedded NUL would be cut short by the system call, so it is refused with
  // EINVAL before any lookup.
  if (name.find('\0') != std::string::npos) RaiseFileError(EINVAL, source);
}

bool FileExists(FileSystem& fs, const std::string& name, FileIdentity* identity) {
  file_detail::CheckName(name, "FileExists");
  FileFacts facts;
  const int err = fs.FactsOfPath(name, true, facts);
  if (err == 0) {
    if (identity) *identity = facts.identity;
    // A folder or other entry at the name gives false, but its identity is still stored when asked
    // for.
    return facts.kind == EntryKind::File;
  }
  // ENOTDIR, a non-folder on the way, counts as not there just like ENOENT.
  if (err == ENOENT || err == ENOTDIR) return false;
  RaiseFileError(err, "FileExists");
}

void ReadTextFile(FileSystem& fs, const std::string& name, std::string& content) {
  file_detail::CheckName(name, "ReadTextFile");
  // Links are followed here: a tag file or list file may well be one.
  const PageLocation where = LocatePage(fs, name);
  if (!where.exists) RaiseFileError(ENOENT, "ReadTextFile");
  // Reads into a local string and swaps it in only on success, so a raised error leaves content as
  // it was.
  std::string read;
  ReadPage(fs, where.path, read);
  content.swap(read);
}

void ReadFromStart(FileSystem& fs, int fd, std::int64_t size, std::string& buffer) {
  if (const int err = ReadWhole(fs, fd, buffer, size)) RaiseFileError(err, "ReadTextFile");
}

void ReadPage(FileSystem& fs, const std::string& path, std::string& buffer, FileStamp* stamp) {
  file_detail::CheckName(path, "ReadTextFile");
  UniqueFd fd;
  if (const int err = fs.OpenPath(path, FileSystem::Access::Read, fd)) {
    // ELOOP on open is raised as a change made meanwhile, not as an ordinary file error.
    if (err == ELOOP) RaiseChangedMeanwhile("ReadTextFile");
    RaiseFileError(err, "ReadTextFile");
  }
  ReadOpened(fs, fd.get(), buffer, stamp);
}

}  // namespace wexpan
