// Failures as they travel from the core to whoever reports them.
//
// Every failure in Wexpan is an ErrorRecord (a number, a source and a
// description) thrown as a WexpanError. Handlers choose what to do by the
// number alone; the words are only put together where a notice shows them.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace wexpan {

struct ErrorRecord {
  std::int32_t Number = 0;
  std::string Source;
  std::string Description;
};

class WexpanError : public std::exception {
 public:
  explicit WexpanError(ErrorRecord record) : record_(std::move(record)) {}
  const ErrorRecord& record() const noexcept { return record_; }
  std::int32_t number() const noexcept { return record_.Number; }
  const char* what() const noexcept override { return record_.Description.c_str(); }

 private:
  ErrorRecord record_;
};

// Numbers the program itself tests or raises.
inline constexpr std::int32_t ErrInvalidArgument = 5;
inline constexpr std::int32_t ErrOutOfMemory = 7;
inline constexpr std::int32_t ErrInternal = 51;
inline constexpr std::int32_t ErrBadFileName = 52;
inline constexpr std::int32_t ErrFileNotFound = 53;
inline constexpr std::int32_t ErrDeviceIo = 57;
inline constexpr std::int32_t ErrDiskFull = 61;
inline constexpr std::int32_t ErrInputPastEnd = 62;
inline constexpr std::int32_t ErrTooManyFiles = 67;
inline constexpr std::int32_t ErrDeviceUnavailable = 68;
inline constexpr std::int32_t ErrPermissionDenied = 70;
inline constexpr std::int32_t ErrDiskNotReady = 71;
inline constexpr std::int32_t ErrPathFileAccess = 75;
inline constexpr std::int32_t ErrPathNotFound = 76;
inline constexpr std::int32_t ErrNoFile = -2147221488;
inline constexpr std::int32_t ErrMissingTagEnd = -2147221489;
// A file was written by another program between its read and its rewrite.
inline constexpr std::int32_t ErrChangedMeanwhile = -2147221490;
// A listed page is the tag file the run's job came from.
inline constexpr std::int32_t ErrIsTagFile = -2147221491;
// A page holds an interrupted write that could not be undone yet.
inline constexpr std::int32_t ErrInterruptedWrite = -2147221492;
// A text whose links are to be fitted to each page could not be read as HTML.
inline constexpr std::int32_t ErrUnreadableHtml = -2147221493;
// Blocks of two kinds overlap or nest in a page: one kind's block would be
// lost if it were written.
inline constexpr std::int32_t ErrOverlappingBlocks = -2147221494;

// Throws a WexpanError carrying the three parts.
[[noreturn]] void Raise(std::int32_t number, std::string source, std::string description);

// Throws ErrChangedMeanwhile: a file was written, removed or swapped for
// another between its check and its rewrite.
[[noreturn]] void RaiseChangedMeanwhile(std::string source);

// Throws the failure that a file operation named `source` met, for the
// errno value `err`. The number and description come from one table.
[[noreturn]] void RaiseFileError(int err, std::string source);

// The number and description that the file-error table gives `err`.
ErrorRecord FileErrorRecord(int err, std::string source);

// The failure being handled, as a record; call it only inside a catch
// block. A WexpanError gives its own record, a failed allocation "Out of
// memory" (7) from `source`, any other exception "Internal error" (51).
ErrorRecord CurrentFailure(std::string source = {});

// "Error:  DESCRIPTION NUMBER": how an error box words a failure.
std::string ErrorText(const ErrorRecord& record);

// True for the numbers that mean "the file is not there": a missing name,
// a device that is unavailable, a disk that is not ready, or ErrNoFile.
bool IsNotFoundNumber(std::int32_t number);

}  // namespace wexpan
