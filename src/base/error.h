// Failures as they travel from the core to whoever reports them.
//
// A failure is an ErrorRecord: what went wrong (a Failure), the step that
// met it and what was involved. Callers decide on the kind alone; the words
// and numbers a user reads are put together only by the wording functions
// at the end of this header.
//
//   ErrorRecord{Failure::MissingTagEnd, "UpdateTags", "</nav>"}
//   // ErrorText: "Error:  Missing TagEnd: </nav> -2147221489"
#pragma once

#include <exception>
#include <string>

namespace wexpan {

// What went wrong, as far as any caller decides on it.
enum class Failure {
  Internal,         // a fault of ours; the detail says what
  InvalidArgument,  // a call the program should not have made ("/tag/tag/", an empty tag)
  NotAbsoluteFolder,
  OutOfMemory,
  // A file operation's conditions, from the platform's.
  BadFileName,
  FileNotFound,
  PathNotFound,
  DeviceIo,
  DiskFull,
  TooManyFiles,
  DeviceUnavailable,
  DiskNotReady,
  PermissionDenied,
  PathFileAccess,
  LockedByAnotherProgram,
  InputPastEnd,  // a tag file with fewer fields than it needs
  // A name that stands for nothing to read (missing, or no ordinary file).
  NoFile,
  // A start tag without its end tag behind it; the detail is the end tag.
  MissingTagEnd,
  // A file was written, removed or swapped for another between its check
  // and its rewrite.
  ChangedMeanwhile,
  // A listed page is the tag file the run's job came from.
  IsTagFile,
  // A page holds an interrupted write that could not be undone yet.
  InterruptedWrite,
  // A text whose links are to be fitted to each page could not be read as HTML.
  UnreadableHtml,
  // Blocks of two kinds overlap or nest in a page: one kind's block would be
  // lost if it were written.
  OverlappingBlocks,
  // A tag file or list file saved with a UTF-16 or UTF-32 byte-order mark.
  WideText,
  // A tag file's field after the fourth is no setting as this program writes them.
  TagFileSetting,
  // A master file could not be read or written; the detail names it and why.
  MasterFile,
  // A text cannot be converted to a page's charset; the detail names both.
  Charset,
  // A page an undo would put back is no longer as the run left it.
  ChangedSinceRun,
};

struct ErrorRecord {
  Failure kind = Failure::Internal;
  std::string source;  // the step that met it: "ReadTextFile", "UpdateTags", ...
  // What was involved, in the user's words: the end tag that is missing, a
  // whole sentence for kinds that have no words of their own. Empty when the
  // kind's own words say it all.
  std::string detail;
};

class WexpanError : public std::exception {
 public:
  explicit WexpanError(ErrorRecord record);
  const ErrorRecord& record() const noexcept { return record_; }
  Failure kind() const noexcept { return record_.kind; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  ErrorRecord record_;
  std::string description_;
};

// Throws a WexpanError of `kind` from `source`, with `detail` (see ErrorRecord).
[[noreturn]] void Raise(Failure kind, std::string source, std::string detail = {});

// Throws Failure::ChangedMeanwhile from `source`.
[[noreturn]] void RaiseChangedMeanwhile(std::string source);

// Throws the failure that a file operation named `source` met, for the
// errno value `err` (FileErrorRecord).
[[noreturn]] void RaiseFileError(int err, std::string source);

// The failure a file operation named `source` met, for the errno value
// `err`: ENOENT is FileNotFound, EACCES PermissionDenied, ENOSPC DiskFull,
// ...; any errno it does not name is PathFileAccess.
ErrorRecord FileErrorRecord(int err, std::string source);

// The failure being handled, as a record; call it only inside a catch
// block. A WexpanError gives its own record, a failed allocation
// OutOfMemory from `source`, any other exception Internal with its what().
ErrorRecord CurrentFailure(std::string source = {});

// True for the kinds that mean "the file is not there": a missing name, a
// device that is unavailable, a disk that is not ready, or NoFile.
bool IsNotFound(Failure kind);

// The wording of failures: the only place that knows their numbers.

// The words for `failure`: its kind's words, its detail, or both joined by
// ": " ("Missing TagEnd: </nav>").
std::string Description(const ErrorRecord& failure);

// "Error:  DESCRIPTION NUMBER": how an error box words a failure.
std::string ErrorText(const ErrorRecord& failure);

// "DESCRIPTION: NUMBER": how a plain box words a failure.
std::string PlainErrorText(const ErrorRecord& failure);

// "The file NAME can't be found: NUMBER", for a page that is not there
// (`kind` is one that IsNotFound); `shownName` is the name as notices show it.
std::string CantBeFoundText(const std::string& shownName, Failure kind);

// "Couldn't find file specified in command-line: NAMENUMBER", for a file
// named on the command line that is not there.
std::string NotInCommandLineText(const std::string& shownName, Failure kind);

}  // namespace wexpan
