#include "base/error.h"

#include <cerrno>
#include <new>

namespace wexpan {

namespace {

struct FileErrorRow {
  int err;
  std::int32_t number;
  const char* description;
};

// The one table that turns the platform's conditions into our numbers.
// Anything it does not name is a general access error (75).
constexpr FileErrorRow kFileErrors[] = {
    {ENOENT, ErrFileNotFound, "File not found"},
    {ENOTDIR, ErrPathNotFound, "Path not found"},
    {EACCES, ErrPermissionDenied, "Permission denied"},
    {EPERM, ErrPermissionDenied, "Permission denied"},
    {EROFS, ErrPermissionDenied, "Permission denied"},
    {ETXTBSY, ErrPermissionDenied, "Permission denied"},
    {ENOSPC, ErrDiskFull, "Disk full"},
    {EDQUOT, ErrDiskFull, "Disk full"},
    {EFBIG, ErrDiskFull, "Disk full"},
    {ENXIO, ErrDeviceUnavailable, "Device unavailable"},
    {ENODEV, ErrDeviceUnavailable, "Device unavailable"},
    {ENOMEDIUM, ErrDiskNotReady, "Disk not ready"},
    {EIO, ErrDeviceIo, "Device I/O error"},
    {EMFILE, ErrTooManyFiles, "Too many files"},
    {ENFILE, ErrTooManyFiles, "Too many files"},
    {ENAMETOOLONG, ErrBadFileName, "Bad file name or number"},
    {ELOOP, ErrBadFileName, "Bad file name or number"},
    {EINVAL, ErrBadFileName, "Bad file name or number"},
    {ENOMEM, ErrOutOfMemory, "Out of memory"},
};

}  // namespace

void Raise(std::int32_t number, std::string source, std::string description) {
  throw WexpanError(ErrorRecord{number, std::move(source), std::move(description)});
}

ErrorRecord FileErrorRecord(int err, std::string source) {
  for (const auto& row : kFileErrors) {
    if (row.err == err) return ErrorRecord{row.number, std::move(source), row.description};
  }
  return ErrorRecord{ErrPathFileAccess, std::move(source), "Path/File access error"};
}

void RaiseChangedMeanwhile(std::string source) {
  Raise(ErrChangedMeanwhile, std::move(source), "File changed by another program during the run");
}

void RaiseFileError(int err, std::string source) {
  throw WexpanError(FileErrorRecord(err, std::move(source)));
}

ErrorRecord CurrentFailure(std::string source) {
  try {
    throw;
  } catch (const WexpanError& e) {
    return e.record();
  } catch (const std::bad_alloc&) {
    return ErrorRecord{ErrOutOfMemory, std::move(source), "Out of memory"};
  } catch (const std::exception& e) {
    return ErrorRecord{ErrInternal, std::move(source), std::string("Internal error: ") + e.what()};
  } catch (...) {
    return ErrorRecord{ErrInternal, std::move(source), "Internal error"};
  }
}

std::string ErrorText(const ErrorRecord& record) {
  return "Error:  " + record.Description + " " + std::to_string(record.Number);
}

bool IsNotFoundNumber(std::int32_t number) {
  return number == ErrNoFile || number == ErrFileNotFound || number == ErrDeviceUnavailable ||
         number == ErrDiskNotReady;
}

}  // namespace wexpan
