/*
 * Turns platform errno values and caught exceptions into ErrorRecords, throws them as WexpanError,
 * and words them for users. A kind comes either from the errno table, through FileErrorRecord, or
 * from CurrentFailure's rethrow. The number and words shown come only from WordingOf, which
 * Description and every text builder share. A WexpanError builds its description once, so what()
 * can hand out a pointer that lives as long as the error.
 */
#include "base/error.h"

#include <cerrno>
#include <cstdint>
#include <new>

namespace wexpan {

namespace {

// One errno value and the kind it becomes; FileErrorRecord scans the rows in order, so the first
// row naming an errno decides it.
struct FileErrorRow {
  int err;
  Failure kind;
};

// The one table that turns the platform's conditions into our kinds.
// Anything it does not name is a general access error.
constexpr FileErrorRow kFileErrors[] = {
    {ENOENT, Failure::FileNotFound},
    {ENOTDIR, Failure::PathNotFound},
    {EACCES, Failure::PermissionDenied},
    {EPERM, Failure::PermissionDenied},
    {EROFS, Failure::PermissionDenied},
    {ETXTBSY, Failure::PermissionDenied},
    {ENOSPC, Failure::DiskFull},
    {EDQUOT, Failure::DiskFull},
    {EFBIG, Failure::DiskFull},
    {ENXIO, Failure::DeviceUnavailable},
    {ENODEV, Failure::DeviceUnavailable},
    {ENOMEDIUM, Failure::DiskNotReady},
    {EIO, Failure::DeviceIo},
    {EMFILE, Failure::TooManyFiles},
    {ENFILE, Failure::TooManyFiles},
    {ENAMETOOLONG, Failure::BadFileName},
    {ELOOP, Failure::BadFileName},
    {EINVAL, Failure::BadFileName},
    {ENOMEM, Failure::OutOfMemory},
};

// A kind's user-facing number and words; several kinds share a number, such as 5 for
// InvalidArgument and NotAbsoluteFolder, and differ only in their words.
struct Wording {
  std::int32_t number;
  // Empty for kinds whose detail is the whole of what is said.
  const char* words;
};

// The numbers and words users, their scripts and their habits know each
// failure by; the numbers are those the program has always shown.
Wording WordingOf(Failure kind) {
  switch (kind) {
    case Failure::Internal:
      return {51, "Internal error"};
    case Failure::InvalidArgument:
      return {5, "Invalid procedure call or argument"};
    case Failure::NotAbsoluteFolder:
      return {5, "Not an absolute folder"};
    case Failure::OutOfMemory:
      return {7, "Out of memory"};
    case Failure::BadFileName:
      return {52, "Bad file name or number"};
    case Failure::FileNotFound:
      return {53, "File not found"};
    case Failure::PathNotFound:
      return {76, "Path not found"};
    case Failure::DeviceIo:
      return {57, "Device I/O error"};
    case Failure::DiskFull:
      return {61, "Disk full"};
    case Failure::TooManyFiles:
      return {67, "Too many files"};
    case Failure::DeviceUnavailable:
      return {68, "Device unavailable"};
    case Failure::DiskNotReady:
      return {71, "Disk not ready"};
    case Failure::PermissionDenied:
      return {70, "Permission denied"};
    case Failure::PathFileAccess:
      return {75, "Path/File access error"};
    case Failure::LockedByAnotherProgram:
      return {75, "Locked by another program"};
    case Failure::InputPastEnd:
      return {62, "Input past end of file"};
    case Failure::NoFile:
      return {-2147221488, "No file"};
    case Failure::MissingTagEnd:
      return {-2147221489, "Missing TagEnd"};
    case Failure::ChangedMeanwhile:
      return {-2147221490, "File changed by another program during the run"};
    case Failure::IsTagFile:
      return {-2147221491, "The tag file is not one of its pages"};
    case Failure::InterruptedWrite:
      return {-2147221492, ""};
    case Failure::UnreadableHtml:
      return {-2147221493, "The text between the tags could not be read as HTML to fit its links"};
    case Failure::OverlappingBlocks:
      return {-2147221494, ""};
    case Failure::WideText:
      return {321, ""};
    case Failure::TagFileSetting:
      return {322, ""};
    case Failure::MasterFile:
      return {323, ""};
    case Failure::Charset:
      return {324, ""};
    case Failure::ChangedSinceRun:
      return {-2147221495, "Changed since the run that is undone; left as it is"};
  }
  // Reached only for a value outside the enumerators, since the cases above cover each one; such a
  // value is worded as Internal.
  return {51, "Internal error"};
}

std::string NumberText(Failure kind) { return std::to_string(WordingOf(kind).number); }

}  // namespace

// record_ is declared before description_, so record_ already holds the moved-in record when
// Description runs; the moved-from parameter is never read.
WexpanError::WexpanError(ErrorRecord record)
    : record_(std::move(record)), description_(Description(record_)) {}

void Raise(Failure kind, std::string source, std::string detail) {
  throw WexpanError(ErrorRecord{kind, std::move(source), std::move(detail)});
}

// Any errno value not in the table, including 0, gives PathFileAccess; the detail is always empty,
// so the kind's own words describe it.
ErrorRecord FileErrorRecord(int err, std::string source) {
  for (const auto& row : kFileErrors) {
    if (row.err == err) return ErrorRecord{row.kind, std::move(source), {}};
  }
  return ErrorRecord{Failure::PathFileAccess, std::move(source), {}};
}

void RaiseChangedMeanwhile(std::string source) {
  Raise(Failure::ChangedMeanwhile, std::move(source));
}

void RaiseFileError(int err, std::string source) {
  throw WexpanError(FileErrorRecord(err, std::move(source)));
}

// Rethrows the exception being handled to sort it by type; outside a catch block the bare throw
// calls std::terminate. A WexpanError keeps its own source, so `source` is used only for the other
// cases.
ErrorRecord CurrentFailure(std::string source) {
  try {
    throw;
  } catch (const WexpanError& e) {
    return e.record();
  } catch (const std::bad_alloc&) {
    return ErrorRecord{Failure::OutOfMemory, std::move(source), {}};
  } catch (const std::exception& e) {
    return ErrorRecord{Failure::Internal, std::move(source), e.what()};
  } catch (...) {
    return ErrorRecord{Failure::Internal, std::move(source), {}};
  }
}

bool IsNotFound(Failure kind) {
  return kind == Failure::NoFile || kind == Failure::FileNotFound ||
         kind == Failure::DeviceUnavailable || kind == Failure::DiskNotReady;
}

// With empty words only the detail is said, which may itself be empty; otherwise MissingTagEnd
// with detail "</nav>" gives "Missing TagEnd: </nav>", and DiskFull with no detail gives "Disk
// full".
std::string Description(const ErrorRecord& failure) {
  const std::string words = WordingOf(failure.kind).words;
  if (words.empty()) return failure.detail;
  if (failure.detail.empty()) return words;
  return words + ": " + failure.detail;
}

// Two spaces follow the colon; DiskFull with no detail gives "Error:  Disk full 61".
std::string ErrorText(const ErrorRecord& failure) {
  return "Error:  " + Description(failure) + " " + NumberText(failure.kind);
}

// DiskFull with no detail gives "Disk full: 61".
std::string PlainErrorText(const ErrorRecord& failure) {
  return Description(failure) + ": " + NumberText(failure.kind);
}

std::string CantBeFoundText(const std::string& shownName, Failure kind) {
  return "The file " + shownName + " can't be found: " + NumberText(kind);
}

// Nothing separates the name from the number: "a.html" with FileNotFound gives "...command-line:
// a.html53".
std::string NotInCommandLineText(const std::string& shownName, Failure kind) {
  return "Couldn't find file specified in command-line: " + shownName + NumberText(kind);
}

}  // namespace wexpan
