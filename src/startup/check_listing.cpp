#include "startup/check_listing.h"

#include <cerrno>
#include <ostream>

namespace wexpan {

CheckListing::CheckListing(FileSystem& fs, const Terminal& terminal, bool diff, std::string tagFile)
    : terminal_(terminal), diff_(diff), names_(fs, std::move(tagFile)) {}

std::string CheckListing::PatchName(const FileOutcome& outcome, const RunJob& job) {
  const std::string name = names_.Name(job.files[outcome.listed], job);
  if (!outsideSaid_ && terminal_.status) {
    if (const std::optional<std::string> folder = names_.FolderOutside()) {
      *terminal_.status << "Wexpan: the pages lie outside this folder; apply the diff with patch "
                           "-p0 -d "
                        << ShownName(*folder) << '\n'
                        << std::flush;
      outsideSaid_ = true;
    }
  }
  return name;
}

void CheckListing::List(const FileOutcome& outcome, const RunJob& job, Notices& notices) {
  std::ostream& out = *terminal_.output;
  errno = 0;
  if (diff_) {
    try {
      out << PageDiff(job, outcome.listed, PatchName(outcome, job));
    } catch (const std::exception&) {
      notices.ShowError(ErrorText(CurrentFailure("Diff")) + " in file: " + ShownName(outcome.name));
      failed_ = true;
    }
  } else {
    out << ShownName(outcome.name) << '\n';
  }
  if (out.flush()) return;
  // A reader that went away (`| head`) has all it wanted: the check ends
  // without a word. Any other failure leaves the listing short, and a
  // script must not take it for complete.
  const int err = errno;
  if (err != 0 && err != EPIPE && err != EBADF) outputFailure_ = FileErrorRecord(err, "Check");
  closed_ = true;
}

}  // namespace wexpan
