// The words and numbers each failure is shown with: users, their scripts
// and the end-to-end tests know failures by them, so every kind is pinned.
#include "base/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>

namespace wexpan {
namespace {

// Each case pairs a record with the exact text ErrorText gives: "Error:", two spaces, the
// description, a space and the kind's number. A detail follows a fixed wording after a colon
// (Internal with "the reader ended" gives "Internal error: the reader ended 51"), while for kinds
// such as InterruptedWrite or WideText the detail is the whole description. The source "x" shows
// in none of these texts, and two kinds may share a number, as PathFileAccess and
// LockedByAnotherProgram both give 75.
TEST(ErrorText, WordsEveryKindWithItsNumber) {
  struct {
    // The record under test: its kind, its source and an optional detail, where empty braces mean
    // no detail.
    ErrorRecord failure;
    const char* said;
  } cases[] = {
      {{Failure::Internal, "x", {}}, "Error:  Internal error 51"},
      {{Failure::Internal, "x", "the reader ended"}, "Error:  Internal error: the reader ended 51"},
      {{Failure::InvalidArgument, "x", {}}, "Error:  Invalid procedure call or argument 5"},
      {{Failure::NotAbsoluteFolder, "x", "site"}, "Error:  Not an absolute folder: site 5"},
      {{Failure::OutOfMemory, "x", {}}, "Error:  Out of memory 7"},
      {{Failure::BadFileName, "x", {}}, "Error:  Bad file name or number 52"},
      {{Failure::FileNotFound, "x", {}}, "Error:  File not found 53"},
      {{Failure::PathNotFound, "x", {}}, "Error:  Path not found 76"},
      {{Failure::DeviceIo, "x", {}}, "Error:  Device I/O error 57"},
      {{Failure::DiskFull, "x", {}}, "Error:  Disk full 61"},
      {{Failure::TooManyFiles, "x", {}}, "Error:  Too many files 67"},
      {{Failure::DeviceUnavailable, "x", {}}, "Error:  Device unavailable 68"},
      {{Failure::DiskNotReady, "x", {}}, "Error:  Disk not ready 71"},
      {{Failure::PermissionDenied, "x", {}}, "Error:  Permission denied 70"},
      {{Failure::PermissionDenied, "x", "no state folder"},
       "Error:  Permission denied: no state folder 70"},
      {{Failure::PathFileAccess, "x", {}}, "Error:  Path/File access error 75"},
      {{Failure::LockedByAnotherProgram, "x", {}}, "Error:  Locked by another program 75"},
      {{Failure::InputPastEnd, "x", {}}, "Error:  Input past end of file 62"},
      {{Failure::NoFile, "x", {}}, "Error:  No file -2147221488"},
      {{Failure::MissingTagEnd, "x", "</nav>"}, "Error:  Missing TagEnd: </nav> -2147221489"},
      {{Failure::ChangedMeanwhile, "x", {}},
       "Error:  File changed by another program during the run -2147221490"},
      {{Failure::IsTagFile, "x", {}}, "Error:  The tag file is not one of its pages -2147221491"},
      {{Failure::InterruptedWrite, "x", "Interrupted write not undone yet"},
       "Error:  Interrupted write not undone yet -2147221492"},
      {{Failure::UnreadableHtml, "x", {}},
       "Error:  The text between the tags could not be read as HTML to fit its links "
       "-2147221493"},
      {{Failure::OverlappingBlocks, "x", "The blocks overlap"},
       "Error:  The blocks overlap -2147221494"},
      {{Failure::WideText, "x", "Saved as UTF-16"}, "Error:  Saved as UTF-16 321"},
      {{Failure::TagFileSetting, "x", "Unknown setting"}, "Error:  Unknown setting 322"},
      {{Failure::MasterFile, "x", "Can't read"}, "Error:  Can't read 323"},
      {{Failure::Charset, "x", "Can't convert"}, "Error:  Can't convert 324"},
  };
  // EXPECT_EQ rather than ASSERT_EQ, so one wrong wording does not hide the cases after it.
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorText(c.failure), c.said);
  }
}

// The other wordings give the same description and number in their places.
TEST(ErrorText, KinWordingsShareTheDescriptionAndNumber) {
  // The source "UpdateTags" appears in none of the texts below; only the kind and the detail shape
  // them.
  const ErrorRecord missing{Failure::MissingTagEnd, "UpdateTags", "</nav>"};
  // Description is the wording with its detail but without the "Error:" prefix or the number;
  // WexpanError::what() gives the same text.
  EXPECT_EQ(Description(missing), "Missing TagEnd: </nav>");
  EXPECT_EQ(PlainErrorText(missing), "Missing TagEnd: </nav>: -2147221489");
  EXPECT_EQ(WexpanError(missing).what(), std::string("Missing TagEnd: </nav>"));
  // CantBeFoundText puts the name into its sentence and ends with a colon, a space and the number,
  // here 53 for FileNotFound.
  EXPECT_EQ(CantBeFoundText("a.html", Failure::FileNotFound), "The file a.html can't be found: 53");
  // Unlike the other wordings, the number follows the command-line argument with no separator:
  // "/tag/a.tag/tag/-2147221488".
  EXPECT_EQ(NotInCommandLineText("/tag/a.tag/tag/", Failure::NoFile),
            "Couldn't find file specified in command-line: /tag/a.tag/tag/-2147221488");
}

// Several platform conditions fold into one kind: EACCES and EROFS both become PermissionDenied,
// and ENOSPC and EFBIG both become DiskFull; EISDIR and EEXIST fall to PathFileAccess.
TEST(FileErrorRecord, TurnsThePlatformsConditionsIntoKinds) {
  struct {
    int err;
    Failure kind;
  } cases[] = {
      {ENOENT, Failure::FileNotFound},
      {ENOTDIR, Failure::PathNotFound},
      {EACCES, Failure::PermissionDenied},
      {EROFS, Failure::PermissionDenied},
      {ENOSPC, Failure::DiskFull},
      {EFBIG, Failure::DiskFull},
      {ENXIO, Failure::DeviceUnavailable},
      {ENOMEDIUM, Failure::DiskNotReady},
      {EIO, Failure::DeviceIo},
      {EMFILE, Failure::TooManyFiles},
      {ELOOP, Failure::BadFileName},
      {ENOMEM, Failure::OutOfMemory},
      // Anything the table does not name.
      {EISDIR, Failure::PathFileAccess},
      {EEXIST, Failure::PathFileAccess},
  };
  for (const auto& c : cases) {
    // The source passes through unchanged, so each record still names the step that failed.
    const ErrorRecord failure = FileErrorRecord(c.err, "Test");
    // The errno number in the message tells which case failed.
    EXPECT_EQ(failure.kind, c.kind) << "errno " << c.err;
    EXPECT_EQ(failure.source, "Test") << "errno " << c.err;
  }
}

// DeviceUnavailable and DiskNotReady count as not found here, but PathNotFound does not.
TEST(IsNotFound, OnlyTheKindsThatMeanTheFileIsNotThere) {
  for (const Failure kind : {Failure::NoFile, Failure::FileNotFound, Failure::DeviceUnavailable,
                             Failure::DiskNotReady}) {
    // ErrorText in the message names the kind whose check failed.
    EXPECT_TRUE(IsNotFound(kind)) << ErrorText({kind, "x", {}});
  }
  for (const Failure kind : {Failure::PathNotFound, Failure::PermissionDenied,
                             Failure::ChangedMeanwhile, Failure::MissingTagEnd}) {
    EXPECT_FALSE(IsNotFound(kind)) << ErrorText({kind, "x", {}});
  }
}

// Whatever a step throws comes out as a record to route.
TEST(CurrentFailure, GivesEveryExceptionAsARecord) {
  // The lambda throws its argument and calls CurrentFailure only inside catch (...), since
  // CurrentFailure reads the exception being handled.
  const auto failureOf = [](auto thrown) {
    try {
      throw thrown;
    } catch (...) {
      return ErrorText(CurrentFailure("Step"));
    }
  };
  // A WexpanError keeps its kind and bad_alloc becomes OutOfMemory. Any other std::exception
  // becomes Internal with its what() text as the detail, and a thrown non-exception value such as
  // 42 becomes Internal with no detail.
  EXPECT_EQ(failureOf(WexpanError({Failure::DiskFull, "Write", {}})), "Error:  Disk full 61");
  EXPECT_EQ(failureOf(std::bad_alloc()), "Error:  Out of memory 7");
  EXPECT_EQ(failureOf(std::runtime_error("odd")), "Error:  Internal error: odd 51");
  EXPECT_EQ(failureOf(42), "Error:  Internal error 51");
}

}  // namespace
}  // namespace wexpan
